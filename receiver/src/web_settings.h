// The receiver's HTTP(S) settings: the registration listeners, the TLS
// pair, the proxies believed, the console over TLS.
#ifndef TALLYFORM_RECEIVER_WEB_SETTINGS_H
#define TALLYFORM_RECEIVER_WEB_SETTINGS_H

#include <string>
#include <vector>

struct WebListen {
    bool enabled = false;
    std::string host = "127.0.0.1";
    unsigned short port = 0;
};

struct WebSettings {
    WebListen https;                          // registrations over TLS
    WebListen http;                           // registrations in clear, behind a proxy
    WebListen consoleHttps;                   // the console over TLS
    std::string tlsCert;                      // PEM certificate chain
    std::string tlsKey;                       // PEM key, readable by its owner only
    std::vector<std::string> trustedProxies;  // peers whose X-Forwarded-For is believed
};

// Applies one of the settings https, http, console-https (ADDR:PORT, or a
// port alone for the loopback address; "off"), tls-cert, tls-key and
// trusted-proxy (an IP address; each one adds to the list). handled is
// false for any other name; false with a reason for a bad value.
bool ApplyWebSetting(WebSettings* web, const std::string& name, const std::string& value, bool* handled,
                     std::string* error);

// What the web settings need of each other: a TLS listener needs both
// files. False with a reason.
bool CheckWebSettings(const WebSettings& web, std::string* error);

#endif
