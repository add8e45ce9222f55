// The maker's web console: the registrations list, one record, the overview
// and the CSV exports, behind a password, on an address of its own.
#ifndef TALLYFORM_RECEIVER_CONSOLE_SERVER_H
#define TALLYFORM_RECEIVER_CONSOLE_SERVER_H

#include <memory>
#include <string>

#include "console_auth.h"
#include "login_limiter.h"

class EventLog;
class HttpServer;
class RegistrationStore;
class TlsCredentials;

struct ConsoleOptions {
    std::string host = "127.0.0.1";
    unsigned short port = 7532;  // 0: any free port
    std::string passwordFile;    // the hash set-password wrote
    std::string chartJs = "/usr/share/javascript/chart.js/chart.min.js";
    LoginLimits loginLimits;
    SessionLimits sessionLimits;
    bool plain = true;  // served in clear on host:port
    // Also served over TLS on httpsHost:httpsPort with these credentials
    // (its cookie then Secure); null: not.
    std::shared_ptr<TlsCredentials> tls;
    std::string httpsHost = "127.0.0.1";
    unsigned short httpsPort = 0;  // 0: any free port
    // The server the listeners join (the receiver's, on the TFRP event
    // loop); null: one of the console's own.
    HttpServer* server = nullptr;
};

class ConsoleServer {
public:
    ConsoleServer(const ConsoleOptions& options, RegistrationStore& store, EventLog& log);
    ~ConsoleServer();  // stops and waits

    // Reads the password file and the chart script, binds and serves.
    // False with a reason.
    bool Start(std::string* error);
    unsigned short Port() const;       // in clear
    unsigned short HttpsPort() const;  // over TLS; 0: none
    // Stops a server of its own; the receiver's stops with the receiver.
    void Stop();

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

#endif
