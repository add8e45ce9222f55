// Binding the registration listeners the settings ask for.
#include "web_listeners.h"

#include "tls_credentials.h"

std::string UrlHost(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

WebListeners::WebListeners(const WebSettings& settings, const SessionPolicy& policy, RegistrationStore& store,
                           EventLog& log, asio::io_context& io)
    : settings_(settings), endpoint_(policy, store, log), server_(log, &io, 0, 4) {}

bool WebListeners::Bind(std::string* error) {
    if (!CheckWebSettings(settings_, error)) {
        return false;
    }
    if (settings_.https.enabled || settings_.consoleHttps.enabled) {
        tls_ = std::make_shared<TlsCredentials>();
        if (!tls_->Load(settings_.tlsCert, settings_.tlsKey, error)) {
            return false;
        }
    }
    struct Wanted {
        const WebListen& listen;
        bool tls;
        const char* what;
        const char* suffix;
    };
    const Wanted wanted[] = {{settings_.https, true, "registrations over HTTPS on https://", ".https"},
                             {settings_.http, false, "registrations over HTTP on http://", ".http"}};
    for (const Wanted& w : wanted) {
        if (!w.listen.enabled) {
            continue;
        }
        HttpListenerOptions options;
        options.host = w.listen.host;
        options.port = w.listen.port;
        if (w.tls) {
            options.tls = tls_;
        } else {
            options.trustedProxies = settings_.trustedProxies;
        }
        endpoint_.Attach(&options);
        int index = server_.Listen(options, error);
        if (index < 0) {
            return false;
        }
        unsigned short port = server_.Port(index);
        bound_.push_back(Bound{std::string(w.what) + UrlHost(w.listen.host) + ":" + std::to_string(port) +
                                   REGISTRATION_PATH,
                               w.suffix, port});
    }
    return true;
}
