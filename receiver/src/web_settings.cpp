// Parsing of the HTTP(S) settings.
#include "web_settings.h"

#include <arpa/inet.h>

#include "settings.h"

namespace {

// Fills WebSettings from one name and value at a time: listeners go through ParseWebListen, file
// names are stored without being opened, and proxies are appended. CheckWebSettings then looks
// across the settings, which makes sense only once all have been applied, since a listener may be
// set before its files.
bool ParseWebListen(const std::string& name, const std::string& value, WebListen* listen,
                    std::string* error) {
    // Turning a listener off leaves its host and port as they were, so enabled has to be read
    // first.
    if (value == "off" || value.empty()) {
        listen->enabled = false;
        return true;
    }
    std::string text = value.find(':') == std::string::npos ? "127.0.0.1:" + value : value;
    if (!ParseListenAddress(text, &listen->host, &listen->port, error)) {
        *error = name + ": " + *error;
        return false;
    }
    listen->enabled = true;
    return true;
}

// Sixteen bytes hold the larger of the two, an IPv6 address. Host names fail, as inet_pton looks
// nothing up.
bool IsIpAddress(const std::string& text) {
    unsigned char bytes[16];
    return ::inet_pton(AF_INET, text.c_str(), bytes) == 1 || ::inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

}  // namespace

bool ApplyWebSetting(WebSettings* web, const std::string& name, const std::string& value, bool* handled,
                     std::string* error) {
    *handled = true;
    if (name == "https") {
        return ParseWebListen(name, value, &web->https, error);
    }
    if (name == "http") {
        return ParseWebListen(name, value, &web->http, error);
    }
    if (name == "console-https") {
        return ParseWebListen(name, value, &web->consoleHttps, error);
    }
    if (name == "tls-cert" || name == "tls-key") {
        if (value.empty()) {
            *error = name + " needs a file name";
            return false;
        }
        (name == "tls-cert" ? web->tlsCert : web->tlsKey) = value;
        return true;
    }
    if (name == "trusted-proxy") {
        if (!IsIpAddress(value)) {
            *error = "trusted-proxy must be an IP address, e.g. 127.0.0.1";
            return false;
        }
        web->trustedProxies.push_back(value);
        return true;
    }
    *handled = false;
    // No reason is written for an unknown name, so a caller has to look at handled before it
    // reports error.
    return false;
}

bool CheckWebSettings(const WebSettings& web, std::string* error) {
    bool tls = web.https.enabled || web.consoleHttps.enabled;
    if (tls && (web.tlsCert.empty() || web.tlsKey.empty())) {
        *error = "--https and --console-https need --tls-cert and --tls-key";
        return false;
    }
    return true;
}
