// Registrations over HTTP(S): POST /v1/registrations, the record file's
// bytes as the body and the log-on in Tallyform-* header fields. Each
// request runs as one session of the registration protocol, so the checks,
// the store, the once-only rule, the receipts and the log are those of a
// TFRP session; the answer carries the session's answer line.
#ifndef TALLYFORM_RECEIVER_REGISTRATION_ENDPOINT_H
#define TALLYFORM_RECEIVER_REGISTRATION_ENDPOINT_H

#include <string>

#include "http_server.h"
#include "session_machine.h"

class EventLog;
class RegistrationStore;

// The one path served.
extern const char REGISTRATION_PATH[];

class RegistrationEndpoint {
public:
    RegistrationEndpoint(const SessionPolicy& policy, RegistrationStore& store, EventLog& log);

    // Sets the listener's handler and refusal, and the limits of a
    // registration (body at most one record).
    void Attach(HttpListenerOptions* options);

    void Handle(const HttpRequest& request, HttpResponse* response);
    void Refuse(int status, const std::string& reason, const std::string& client, HttpResponse* response);

private:
    // Answers with the TFRP answer line "ERR code text".
    void Error(int status, int code, const std::string& text, long version, HttpResponse* response);
    void Log(const std::string& client, const std::string& product, const std::string& text);

    const SessionPolicy& policy_;
    RegistrationStore& store_;
    EventLog& log_;
};

// The HTTP status that carries a TFRP error code.
int HttpStatusOfTfrpError(int code);

#endif
