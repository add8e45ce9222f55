// The registration endpoint: the request's fields become a log-on, its body
// a RECORD, both fed to a session machine; its answers become the HTTP answer.
#include "registration_endpoint.h"

#include <cstdlib>

#include "event_log.h"
#include "protocol/tfrp_text.h"
#include "registration_store.h"

const char REGISTRATION_PATH[] = "/v1/registrations";

namespace {

const int ENDPOINT_ERR_BUSY = 429;   // too many sessions from one address

// Retry-After, in seconds, of the answers that invite a later try.
const char kBusyRetry[] = "5";
const char kStorageRetry[] = "30";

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

}  // namespace

int HttpStatusOfTfrpError(int code) {
    switch (code) {
    case TFRP_ERR_PRODUCT: return 403;
    case TFRP_ERR_LENGTH: return 413;
    case TFRP_ERR_RECORD:
    case TFRP_ERR_RECORD_PRODUCT: return 422;
    case TFRP_ERR_TIMEOUT: return 408;
    case ENDPOINT_ERR_BUSY: return 429;
    case TFRP_ERR_STORAGE: return 503;
    default: return 400;   // syntax, version, checksum
    }
}

RegistrationEndpoint::RegistrationEndpoint(const SessionPolicy& policy, RegistrationStore& store, EventLog& log)
    : policy_(policy), store_(store), log_(log) {}

void RegistrationEndpoint::Attach(HttpListenerOptions* options) {
    options->bodyMax = TFRP_RECORD_MAX;
    options->handle = [this](const HttpRequest& request, HttpResponse* response) { Handle(request, response); };
    options->refuse = [this](int status, const std::string& reason, const std::string& client,
                             HttpResponse* response) { Refuse(status, reason, client, response); };
}

void RegistrationEndpoint::Log(const std::string& client, const std::string& product, const std::string& text) {
    log_.Write(client + " " + (product.empty() ? "-" : product) + " " + text);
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
        response->Set("Retry-After", kBusyRetry);
    } else if (status == 503) {
        response->Set("Retry-After", kStorageRetry);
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
        code = ENDPOINT_ERR_BUSY;
    }
    Error(status, code, text, policy_.versionMax, response);
    Log(client, "", "refused HTTP " + std::to_string(status) + " ERR " + std::to_string(code) + " " + reason);
}

void RegistrationEndpoint::Handle(const HttpRequest& request, HttpResponse* response) {
    const std::string client = request.ClientText();
    const HttpHead& head = request.head;
    auto refuse = [&](int status, int code, const std::string& text, const std::string& product) {
        Error(status, code, text, policy_.versionMax, response);
        Log(client, product, "refused HTTP " + std::to_string(status) + " ERR " + std::to_string(code) + " " + text);
    };
    if (head.path != REGISTRATION_PATH) {
        refuse(404, TFRP_ERR_SYNTAX, "no such path, registrations go to " + std::string(REGISTRATION_PATH), "");
        return;
    }
    if (head.method != "POST") {
        refuse(405, TFRP_ERR_SYNTAX, "registrations are sent with POST", "");
        response->Set("Allow", "POST");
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

    // The same session a TFRP sender would hold: log on, the answer, the record.
    SessionMachine session(policy_, store_, log_, client);
    std::string out;
    char line[TFRP_LINE_MAX + 1];
    size_t n = TfrpComposeHello(line, sizeof line, version, product->c_str());
    session.Feed(line, n, &out);
    size_t at = 0;
    TfrpMessage answer;
    std::string answerLine;
    long used = policy_.versionMax;
    auto respond = [&](long spoken) {
        if (answer.kind == TFRP_MSG_ACK) {
            response->status = session.LastStoreResult() == STORE_DUPLICATE ? 200 : 201;
            response->Set("Tallyform-Receipt", std::to_string(answer.receipt));
        } else {
            response->status = answer.kind == TFRP_MSG_ERR ? HttpStatusOfTfrpError(answer.code) : 500;
            response->Set("Tallyform-Error", std::to_string(answer.kind == TFRP_MSG_ERR ? answer.code : 0));
            response->close = true;
            if (response->status == 503) {
                response->Set("Retry-After", kStorageRetry);
            }
        }
        response->body = answerLine;
        response->Set("Content-Type", "text/plain; charset=us-ascii");
        response->Set("Tallyform-Protocol", std::to_string(spoken));
    };
    if (!NextAnswer(out, &at, &answer, &answerLine) || answer.kind != TFRP_MSG_OK) {
        respond(used);
        return;
    }
    used = answer.version;
    if (disclosure != nullptr && used >= 2) {
        // A session of version 2 carries the answer on its own line.
        std::string disclose = "DISCLOSE " + *disclosure + "\r\n";
        session.Feed(disclose.data(), disclose.size(), &out);
        if (!NextAnswer(out, &at, &answer, &answerLine) || (answerLine != "OK\r\n" && answer.kind != TFRP_MSG_OK)) {
            respond(used);
            return;
        }
    }
    n = TfrpComposeRecord(line, sizeof line, static_cast<uint32_t>(request.body.size()),
                          TfrpCrc32(0, request.body.data(), request.body.size()));
    session.Feed(line, n, &out);
    session.Feed(request.body.data(), request.body.size(), &out);
    if (!NextAnswer(out, &at, &answer, &answerLine)) {
        answer.kind = TFRP_MSG_INVALID;
        answerLine = "ERR 400 no answer\r\n";
    }
    respond(used);
}
