#include "https_steps.h"

#include "supportlib/dovirir.h"
#include "tallyform_version.h"

namespace {

// The User-Agent: the library and its version, as its version resource
// states it.
const wchar_t UserAgent[] = L"DOVIRIR/" TALLYFORM_VERSION_TEXT;

// TLS 1.2 and 1.3; a system that knows no TLS 1.3 gets TLS 1.2 alone.
const DWORD ModernProtocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
const DWORD OldestAllowedProtocol = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;

int SetNumber(HttpsJob* job, HINTERNET handle, DWORD option, DWORD value) {
    return job->api.setOption(handle, option, &value, sizeof value);
}

// A header of the answer as ASCII text ("" when it is missing or does not
// fit).
void AnswerHeader(HttpsJob* job, const wchar_t* name, char* out, size_t bytes) {
    out[0] = '\0';
    wchar_t value[32];
    DWORD size = sizeof value;
    if (!job->api.queryHeaders(job->request, WINHTTP_QUERY_CUSTOM, name, value, &size,
                               WINHTTP_NO_HEADER_INDEX)) {
        return;
    }
    size_t length = size / sizeof(wchar_t);
    if (length >= bytes) {
        return;
    }
    for (size_t i = 0; i < length; ++i) {
        out[i] = value[i] < 128 ? static_cast<char>(value[i]) : '?';
    }
    out[length] = '\0';
}

}  // namespace

long OpenHttpsRequest(HttpsJob* job) {
    const HttpsApi& api = job->api;
    // In clear (only ever to this machine) the request never goes to a
    // proxy, which may stand on another machine.
    HINTERNET session;
    if (!job->secure) {
        session = api.open(UserAgent, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                           WINHTTP_NO_PROXY_BYPASS, 0);
    } else if (job->proxyNamed) {
        session =
            api.open(UserAgent, WINHTTP_ACCESS_TYPE_NAMED_PROXY, job->proxy, WINHTTP_NO_PROXY_BYPASS, 0);
    } else {
        session = api.open(UserAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                           WINHTTP_NO_PROXY_BYPASS, 0);
    }
    if (!KeepHttpsHandle(job, &job->session, session)) {
        return DOVIRIR_ERR_CONNECT;
    }
    if (!SetNumber(job, session, WINHTTP_OPTION_SECURE_PROTOCOLS, ModernProtocols) &&
        !SetNumber(job, session, WINHTTP_OPTION_SECURE_PROTOCOLS, OldestAllowedProtocol)) {
        return DOVIRIR_ERR_CONNECT;
    }
    // A redirect is an answer, never followed: the record goes to the URL
    // the maker set and nowhere else.
    if (!SetNumber(job, session, WINHTTP_OPTION_REDIRECT_POLICY, WINHTTP_OPTION_REDIRECT_POLICY_NEVER)) {
        return DOVIRIR_ERR_CONNECT;
    }
    int connectMs = static_cast<int>(job->connectMs);
    int replyMs = static_cast<int>(job->replyMs);
    // The wait for the answer's headers has a limit of its own.
    if (!api.setTimeouts(session, connectMs, connectMs, replyMs, replyMs) ||
        !SetNumber(job, session, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, job->replyMs)) {
        return DOVIRIR_ERR_CONNECT;
    }
    if (!KeepHttpsHandle(job, &job->connection, api.connect(session, job->host, job->port, 0))) {
        return DOVIRIR_ERR_CONNECT;
    }
    HINTERNET request = api.openRequest(job->connection, L"POST", job->path, NULL, WINHTTP_NO_REFERER,
                                        WINHTTP_DEFAULT_ACCEPT_TYPES, job->secure ? WINHTTP_FLAG_SECURE : 0);
    if (!KeepHttpsHandle(job, &job->request, request)) {
        return DOVIRIR_ERR_CONNECT;
    }
    // One request per connection: nothing of it stays open in the system's
    // pool once the delivery is over.
    if (!SetNumber(job, request, WINHTTP_OPTION_DISABLE_FEATURE,
                   WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION |
                       WINHTTP_DISABLE_KEEP_ALIVE)) {
        return DOVIRIR_ERR_CONNECT;
    }
    // With pins, the key decides (checked once the connection stands); the
    // system's verdict on the certificate's issuer, name and dates does not.
    if (job->secure && job->pinCount > 0 &&
        !SetNumber(job, request, WINHTTP_OPTION_SECURITY_FLAGS,
                   SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID |
                       SECURITY_FLAG_IGNORE_CERT_DATE_INVALID | SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE)) {
        return DOVIRIR_ERR_CONNECT;
    }
    if (job->secure && !job->proxyNamed) {
        ApplySystemProxy(job);
    }
    return 0;
}

long SendHttpsHeaders(HttpsJob* job) {
    if (!job->api.sendRequest(job->request, job->headers, static_cast<DWORD>(-1L), WINHTTP_NO_REQUEST_DATA, 0,
                              job->recordBytes, 0)) {
        return DOVIRIR_ERR_CONNECT;
    }
    if (job->secure && job->pinCount > 0 && !ServerKeyMatchesPin(job)) {
        return DOVIRIR_ERR_CONNECT;
    }
    return 0;
}

long WriteHttpsBody(HttpsJob* job) {
    DWORD sent = 0;
    while (sent < job->recordBytes) {
        DWORD written = 0;
        if (!job->api.writeData(job->request, job->record + sent, job->recordBytes - sent, &written) ||
            written == 0) {
            return DOVIRIR_ERR_TRANSMIT;
        }
        sent += written;
    }
    return 0;
}

long ReceiveHttpsAnswer(HttpsJob* job) {
    if (!job->api.receiveResponse(job->request, NULL)) {
        return DOVIRIR_ERR_TRANSMIT;
    }
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!job->api.queryHeaders(job->request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
        return DOVIRIR_ERR_TRANSMIT;
    }
    char receipt[16];
    char error[8];
    AnswerHeader(job, L"Tallyform-Receipt", receipt, sizeof receipt);
    AnswerHeader(job, L"Tallyform-Error", error, sizeof error);
    return HttpsAnswerResult(static_cast<long>(status), receipt, error);
}
