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

class CallerCount;
class EventLog;
class StoreWriter;

// The one path served.
extern const char REGISTRATION_PATH[];

class RegistrationEndpoint {
public:
    // Records are stored through storeWriter. callerCount, when not null,
    // limits the requests a trusted proxy forwards for one client at once
    // (the listeners count direct peers themselves).
    RegistrationEndpoint(const SessionPolicy& sessionPolicy, StoreWriter& storeWriter, EventLog& eventLog,
                         CallerCount* callerCount = nullptr);

    // Sets the listener's handler and refusal, and the limits of a
    // registration (body at most one record).
    void Attach(HttpListenerOptions* options);

    // Answers at once when the request is refused, or once its record is
    // committed (on executor, through reply); never waits on the store.
    void Handle(const HttpRequest& request, asio::any_io_executor executor, HttpReply reply);
    void Refuse(int status, const std::string& reason, const std::string& client, HttpResponse* response);

private:
    // Answers with the TFRP answer line "ERR code text".
    void Error(int status, int code, const std::string& text, long version, HttpResponse* response);
    void Log(const std::string& client, const std::string& product, const std::string& text);

    const SessionPolicy& policy;
    StoreWriter& writer;
    EventLog& log;
    CallerCount* callers;
};

// The HTTP status that carries a TFRP error code.
int HttpStatusOfTfrpError(int code);

#endif
