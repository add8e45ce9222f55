// The HTTP(S) side of "serve": the registration listeners over TLS and in
// clear, on the TFRP server's event loop, and the TLS pair they share with
// the console.
#ifndef TALLYFORM_RECEIVER_WEB_LISTENERS_H
#define TALLYFORM_RECEIVER_WEB_LISTENERS_H

#include <memory>
#include <string>
#include <vector>

#include "caller_count.h"
#include "http_server.h"
#include "registration_endpoint.h"
#include "web_settings.h"

class TlsCredentials;

class WebListeners {
public:
    // perAddressSessions: requests of one caller (peer_address.h) served at
    // once, as for TFRP sessions; 0: no limit.
    WebListeners(const WebSettings& webSettings, const SessionPolicy& policy, StoreWriter& writer,
                 EventLog& log, asio::io_context& io, int perAddressSessions = 0);
    // Loads the TLS pair when a TLS listener is asked for, binds the
    // registration listeners. False with a reason.
    bool Bind(std::string* error);
    // The server the console's listeners join, and the TLS pair.
    HttpServer& Server() { return server; }
    std::shared_ptr<TlsCredentials> Tls() const { return tls; }
    // "registrations over HTTPS on https://127.0.0.1:8443/v1/registrations"
    // and the like, one per listener; with the port file's suffix and the port.
    struct Bound {
        std::string text;
        std::string portSuffix;
        unsigned short port;
    };
    const std::vector<Bound>& Listening() const { return bound; }

private:
    const WebSettings& settings;
    CallerCount callers;
    RegistrationEndpoint endpoint;
    HttpServer server;
    std::shared_ptr<TlsCredentials> tls;
    std::vector<Bound> bound;
};

// "host" for an IPv4 address or a name, "[host]" for IPv6.
std::string UrlHost(const std::string& host);

#endif
