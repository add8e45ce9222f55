// The registration endpoint: the request's fields become a log-on, its body
// a RECORD, both fed to a session machine; its answers become the HTTP answer.
#include "registration_endpoint.h"

#include <cstdlib>
#include <memory>

#include "caller_count.h"
#include "event_log.h"
#include "protocol/tfrp_text.h"
#include "receiver_metrics.h"
#include "registration_store.h"
#include "store_writer.h"

const char REGISTRATION_PATH[] = "/v1/registrations";

namespace {

// Retry-After, in seconds, of the answers that invite a later try.
const char BusyRetry[] = "5";
const char StorageRetry[] = "30";

// The answer lines a session wrote, one at a time.
bool NextAnswer(const std::string& out, size_t* at, TfrpMessage* message, std::string* line) {
    size_t end = out.find("\r\n", *at);
    if (end == std::string::npos) {
        return false;
    }
    *line = out.substr(*at, end + 2 - *at);
    *at = end + 2;
    TfrpParseLine(line->data(), line->size(), message);
    return true;
}

// A whole decimal number from 1 to 99.
bool ParseVersion(const std::string& text, long* version) {
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    *version = std::strtol(text.c_str(), nullptr, 10);
    return *version >= 1;
}

// A caller over its limit counts as a session refused, as over TFRP.
void CountBusy() {
    ProcessMetrics().ErrorAnswered(TFRP_ERR_BUSY);
    ProcessMetrics().SessionEnded(SESSION_REFUSED);
}

}  // namespace

int HttpStatusOfTfrpError(int code) {
    switch (code) {
        case TFRP_ERR_PRODUCT:
            return 403;
        case TFRP_ERR_LENGTH:
            return 413;
        case TFRP_ERR_RECORD:
        case TFRP_ERR_RECORD_PRODUCT:
            return 422;
        case TFRP_ERR_TIMEOUT:
            return 408;
        case TFRP_ERR_BUSY:
            return 429;
        case TFRP_ERR_STORAGE:
            return 503;
        default:
            return 400;  // syntax, version, checksum
    }
}

RegistrationEndpoint::RegistrationEndpoint(const SessionPolicy& sessionPolicy, StoreWriter& storeWriter,
                                           EventLog& eventLog, CallerCount* callerCount)
    : policy(sessionPolicy), writer(storeWriter), log(eventLog), callers(callerCount) {}

void RegistrationEndpoint::Attach(HttpListenerOptions* options) {
    options->bodyMax = TFRP_RECORD_MAX;
    options->handleLater = [this](const HttpRequest& request, asio::any_io_executor executor,
                                  HttpReply reply) {
        Handle(request, std::move(executor), std::move(reply));
    };
    options->refuse = [this](int status, const std::string& reason, const std::string& client,
                             HttpResponse* response) { Refuse(status, reason, client, response); };
}

void RegistrationEndpoint::Log(const std::string& client, const std::string& product,
                               const std::string& text) {
    log.Write(client + " " + (product.empty() ? "-" : product) + " " + text);
}

void RegistrationEndpoint::Error(int status, int code, const std::string& text, long version,
                                 HttpResponse* response) {
    char line[TFRP_LINE_MAX + 1];
    size_t n = TfrpComposeError(line, sizeof line, code, text.c_str());
    response->status = status;
    response->body.assign(line, n);
    response->Set("Content-Type", "text/plain; charset=us-ascii");
    response->Set("Tallyform-Protocol", std::to_string(version));
    response->Set("Tallyform-Error", std::to_string(code));
    if (status == 429) {
        response->Set("Retry-After", BusyRetry);
    } else if (status == 503) {
        response->Set("Retry-After", StorageRetry);
    }
    response->close = true;
}

void RegistrationEndpoint::Refuse(int status, const std::string& reason, const std::string& client,
                                  HttpResponse* response) {
    int code = TFRP_ERR_SYNTAX;
    std::string text = reason;
    if (status == 408) {
        code = TFRP_ERR_TIMEOUT;
        text = "peer silent or too slow";
    } else if (status == 411 || status == 413) {
        code = TFRP_ERR_LENGTH;
        text = status == 411 ? "no Content-Length" : "record length must be 1 to 4096";
    } else if (status == 429) {
        code = TFRP_ERR_BUSY;
        CountBusy();
    }
    Error(status, code, text, policy.versionMax, response);
    Log(client, "", "refused HTTP " + std::to_string(status) + " ERR " + std::to_string(code) + " " + reason);
}

namespace {

// One request's session, kept while its record is stored: the session
// machine, its answers so far and what the answer is built from.
struct EndpointSession {
    EndpointSession(const SessionPolicy& policy, EventLog& log, const std::string& client,
                    const std::string& caller)
        : machine(policy, log, client, caller) {}
    SessionMachine machine;
    std::string out;
    size_t at = 0;
    long used = 0;
    CallerCount* counted = nullptr;  // the forwarded client's session, left at the end
    std::string countedCaller;
    HttpReply reply;

    // The client's session ends with its answer (before the answer is sent,
    // so that a sender that tries again at once finds its slot free).
    void Leave() {
        if (counted != nullptr) {
            counted->Leave(countedCaller);
            counted = nullptr;
        }
    }
    ~EndpointSession() { Leave(); }
};

}  // namespace

void RegistrationEndpoint::Handle(const HttpRequest& request, asio::any_io_executor executor,
                                  HttpReply reply) {
    const std::string client = request.ClientText();
    const HttpHead& head = request.head;
    HttpResponse refusal;
    auto refuse = [&](int status, int code, const std::string& text, const std::string& product) {
        Error(status, code, text, policy.versionMax, &refusal);
        Log(client, product,
            "refused HTTP " + std::to_string(status) + " ERR " + std::to_string(code) + " " + text);
        reply(refusal);
    };
    if (head.path != REGISTRATION_PATH) {
        refuse(404, TFRP_ERR_SYNTAX, "no such path, registrations go to " + std::string(REGISTRATION_PATH),
               "");
        return;
    }
    if (head.method != "POST") {
        refusal.Set("Allow", "POST");
        refuse(405, TFRP_ERR_SYNTAX, "registrations are sent with POST", "");
        return;
    }
    const std::string* versionText = request.Field("Tallyform-Protocol");
    const std::string* product = request.Field("Tallyform-Product");
    const std::string* disclosure = request.Field("Tallyform-Disclosure");
    long version = 0;
    if (versionText == nullptr || !ParseVersion(*versionText, &version)) {
        refuse(400, TFRP_ERR_SYNTAX, "Tallyform-Protocol must be a version number", "");
        return;
    }
    if (product == nullptr || !TfrpIsProductId(product->c_str())) {
        refuse(400, TFRP_ERR_SYNTAX, "Tallyform-Product must be a product identifier", "");
        return;
    }
    if (disclosure != nullptr && ((*disclosure != "yes" && *disclosure != "no") || version < 2)) {
        refuse(400, TFRP_ERR_SYNTAX, "Tallyform-Disclosure is yes or no, with protocol 2 or later", *product);
        return;
    }
    if (request.body.empty()) {
        refuse(400, TFRP_ERR_LENGTH, "record length must be 1 to 4096", *product);
        return;
    }

    // Behind a trusted proxy the connection is the proxy's: the client it
    // names holds the session, against the same per-address limit.
    const std::string caller = CallerOfAddress(request.clientAddress);
    bool counted = false;
    if (request.forwarded && callers != nullptr) {
        if (!callers->Enter(caller)) {
            CountBusy();
            refuse(429, TFRP_ERR_BUSY, "too many sessions from your address", *product);
            return;
        }
        counted = true;
    }

    // The same session a TFRP sender would hold: log on, the answer, the record.
    std::shared_ptr<EndpointSession> session = std::make_shared<EndpointSession>(policy, log, client, caller);
    if (counted) {
        session->counted = callers;
        session->countedCaller = caller;
    }
    session->reply = std::move(reply);
    session->used = policy.versionMax;
    // Answers with the session's last answer line.
    auto respond = [](EndpointSession& s) {
        TfrpMessage answer;
        std::string answerLine;
        if (!NextAnswer(s.out, &s.at, &answer, &answerLine)) {
            answer.kind = TFRP_MSG_INVALID;
            answerLine = "ERR 400 no answer\r\n";
        }
        HttpResponse response;
        if (answer.kind == TFRP_MSG_ACK) {
            response.status = s.machine.LastStoreResult() == STORE_DUPLICATE ? 200 : 201;
            response.Set("Tallyform-Receipt", std::to_string(answer.receipt));
        } else {
            response.status = answer.kind == TFRP_MSG_ERR ? HttpStatusOfTfrpError(answer.code) : 500;
            response.Set("Tallyform-Error", std::to_string(answer.kind == TFRP_MSG_ERR ? answer.code : 0));
            response.close = true;
            if (response.status == 503) {
                response.Set("Retry-After", StorageRetry);
            }
        }
        response.body = answerLine;
        response.Set("Content-Type", "text/plain; charset=us-ascii");
        response.Set("Tallyform-Protocol", std::to_string(s.used));
        s.Leave();
        s.reply(response);
    };
    // Whether the next answer line is an OK (then taken: the log-on's, with
    // its version, or a plain one); otherwise it stays for respond.
    auto nextIsOk = [](EndpointSession& s) {
        size_t at = s.at;
        TfrpMessage answer;
        std::string line;
        if (!NextAnswer(s.out, &at, &answer, &line) || (line != "OK\r\n" && answer.kind != TFRP_MSG_OK)) {
            return false;
        }
        s.at = at;
        if (line != "OK\r\n") {
            s.used = answer.version;  // the log-on's answer: the version spoken
        }
        return true;
    };
    char line[TFRP_LINE_MAX + 1];
    size_t n = TfrpComposeHello(line, sizeof line, version, product->c_str());
    session->machine.Feed(line, n, &session->out);
    if (!nextIsOk(*session)) {
        respond(*session);
        return;
    }
    if (disclosure != nullptr && session->used >= 2) {
        // A session of version 2 carries the answer on its own line.
        std::string disclose = "DISCLOSE " + *disclosure + "\r\n";
        session->machine.Feed(disclose.data(), disclose.size(), &session->out);
        if (!nextIsOk(*session)) {
            respond(*session);
            return;
        }
    }
    n = TfrpComposeRecord(line, sizeof line, static_cast<uint32_t>(request.body.size()),
                          TfrpCrc32(0, request.body.data(), request.body.size()));
    session->machine.Feed(line, n, &session->out);
    session->machine.Feed(request.body.data(), request.body.size(), &session->out);
    if (!session->machine.Storing()) {
        respond(*session);  // refused before the store
        return;
    }
    // The writer copies the record; its outcome comes back on executor.
    writer.Submit(session->machine.Pending(), caller, executor,
                  [session, respond](const StoreOutcome& outcome) {
                      session->machine.Stored(outcome, &session->out);
                      respond(*session);
                  });
}
