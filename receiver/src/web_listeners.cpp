// Binding the registration listeners the settings ask for.
#include "web_listeners.h"

#include "tls_credentials.h"

// Turns the web settings into bound listeners. Bind checks the settings, loads the TLS pair if a
// listener needs it, then builds options for HTTPS and HTTP in turn, attaches the endpoint and has
// the server listen. The connection callbacks and the endpoint share one caller count. Each bound
// listener is recorded with its URL, for which an address containing a colon is put in brackets so
// that the port stays distinct.
std::string UrlHost(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

// The endpoint is given the address of callers, so callers has to be declared before it in the
// class. The settings are kept by reference and must outlive this object.
WebListeners::WebListeners(const WebSettings& webSettings, const SessionPolicy& policy, StoreWriter& writer,
                           EventLog& log, asio::io_context& io, int perAddressSessions)
    : settings(webSettings),
      callers(perAddressSessions),
      endpoint(policy, writer, log, &callers),
      server(log, &io, 0, 4) {}

bool WebListeners::Bind(std::string* error) {
    if (!CheckWebSettings(settings, error)) {
        return false;
    }
    // The console's listener is not bound here, but wanting it is enough to load the pair that
    // Tls() hands out.
    if (settings.https.enabled || settings.consoleHttps.enabled) {
        tls = std::make_shared<TlsCredentials>();
        if (!tls->Load(settings.tlsCert, settings.tlsKey, error)) {
            return false;
        }
    }
    struct Wanted {
        const WebListen& listen;
        bool tls;
        const char* what;
        const char* suffix;
    };
    const Wanted wanted[] = {{settings.https, true, "registrations over HTTPS on https://", ".https"},
                             {settings.http, false, "registrations over HTTP on http://", ".http"}};
    for (const Wanted& w : wanted) {
        if (!w.listen.enabled) {
            continue;
        }
        HttpListenerOptions options;
        options.host = w.listen.host;
        options.port = w.listen.port;
        if (w.tls) {
            options.tls = tls;
        } else {
            options.trustedProxies = settings.trustedProxies;
        }
        // Each connection is a session of its peer, except a trusted proxy's:
        // it speaks for many clients, and the endpoint counts the one it
        // names in each request instead.
        std::vector<std::string> proxies;
        for (const std::string& p : options.trustedProxies) {
            proxies.push_back(NormalAddressText(p));
        }
        auto counted = [proxies](const std::string& address) {
            for (const std::string& p : proxies) {
                if (p == NormalAddressText(address)) {
                    return false;
                }
            }
            return true;
        };
        // Both callbacks ask counted first, so an address let in without Enter never gets a Leave.
        // They hold this, so the object must stay in place while the server may call them.
        options.admit = [this, counted](const std::string& address) {
            return !counted(address) || callers.Enter(CallerOfAddress(address));
        };
        options.leave = [this, counted](const std::string& address) {
            if (counted(address)) {
                callers.Leave(CallerOfAddress(address));
            }
        };
        endpoint.Attach(&options);
        int index = server.Listen(options, error);
        if (index < 0) {
            return false;
        }
        // The port is asked of the server after listening, so the text carries what the server
        // reports, not the configured number.
        unsigned short port = server.Port(index);
        bound.push_back(Bound{
            std::string(w.what) + UrlHost(w.listen.host) + ":" + std::to_string(port) + REGISTRATION_PATH,
            w.suffix, port});
    }
    return true;
}
