// The HTTPS transport: the record as the body of one POST to the URL the
// settings name (docs/protocol.md, "Registration over HTTPS"), through the
// system's WinHTTP. Nothing of the record leaves before the connection
// stands and the server's key has passed the pins: the headers go first
// with the body's length, the body only after the check.
//
// Stages reported: connecting (3) while the request is prepared and the
// proxy chosen, logging on (4) while the connection, the TLS handshake and
// the headers are made, sending (5) with the body, waiting (6) for the
// answer, received (8) on success, hanging up (7) when the handles close.
#include "send_transport.h"

#include <string.h>

#include "https_steps.h"
#include "send_session.h"
#include "send_status.h"
#include "supportlib/dovirir.h"
#include "text/append_text.h"

namespace {

// A step may take its own time limit and this much more before the caller
// gives up on it: WinHTTP's limits end most of them first.
enum { HTTPS_STEP_SLACK_MS = 2000 };

// Copies ASCII text into a wide buffer; 0 when it does not fit.
int Widen(const char* text, wchar_t* out, size_t count) {
    size_t i = 0;
    for (; text[i] != '\0'; ++i) {
        if (i + 1 >= count) {
            out[0] = L'\0';
            return 0;
        }
        out[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    }
    out[i] = L'\0';
    return 1;
}

// "https://host:port/path", which the automatic proxy configuration is
// asked about.
int ComposeUrl(const HttpsTarget* target, wchar_t* out, size_t count) {
    char text[HTTPS_URL_BYTES + 16];
    BoundedText url;
    TextStart(&url, text, sizeof text);
    TextAppend(&url, target->secure ? "https://" : "http://");
    TextAppend(&url, target->host);
    TextAppendChar(&url, ':');
    TextAppendSigned(&url, target->port, 0);
    TextAppend(&url, target->path);
    return TextIsWhole(&url) && Widen(text, out, count);
}

// Fills the job from the settings and the caller's arguments. 0 when the
// settings give nothing that can be sent to.
int Prepare(HttpsJob* job, const SendArguments* arguments, const SendSettings* settings) {
    const HttpsTarget& target = settings->url;
    job->secure = target.secure;
    job->port = static_cast<INTERNET_PORT>(target.port);
    job->proxyNamed = settings->proxyState == SEND_PROXY_NAMED;
    job->pinCount = settings->pinCount;
    for (int i = 0; i < settings->pinCount && i < HTTPS_PINS_MAX; ++i) {
        for (int b = 0; b < HTTPS_PIN_BYTES; ++b) {
            job->pins[i][b] = settings->pins[i][b];
        }
    }
    long seconds = arguments->connectSeconds < 1 ? 1L : arguments->connectSeconds;
    job->connectMs = static_cast<DWORD>(seconds) * 1000u;
    job->replyMs = static_cast<DWORD>(settings->replySeconds) * 1000u;
    char headers[HTTPS_HEADERS_BYTES];
    return Widen(target.host, job->host, HTTPS_HOST_BYTES) &&
           Widen(target.path, job->path, HTTPS_PATH_BYTES) &&
           ComposeUrl(&target, job->url, sizeof job->url / sizeof job->url[0]) &&
           (!job->proxyNamed ||
            Widen(settings->proxy, job->proxy, sizeof job->proxy / sizeof job->proxy[0])) &&
           ComposeHttpsHeaders(headers, sizeof headers, job->recordBytes, OfferedVersion(arguments),
                               arguments->productId, DiscloseOf(arguments)) != 0 &&
           Widen(headers, job->headers, HTTPS_HEADERS_BYTES);
}

// A step's outcome as a result code: failure for a step that ran out of
// time (the job is then abandoned, as after a cancel).
long StepOutcome(long stepped, long failure, SendLink* link) {
    if (stepped == LINK_CANCELLED || stepped == LINK_TIMEOUT) {
        link->state = NULL;
        return stepped == LINK_CANCELLED ? static_cast<long>(DOVIRIR_ERR_USER_ABORT) : failure;
    }
    return stepped;
}

}  // namespace

long HttpsConnect(SendContext* context, const SendArguments* arguments, const SendSettings* settings,
                  const char* record, size_t recordBytes, SendLink* link) {
    link->state = NULL;
    link->write = NULL;
    link->read = NULL;
    if (SendPump(context, DV_STATUS_CONNECTING)) {
        return DOVIRIR_ERR_USER_ABORT;
    }
    // No URL, a proxy that cannot be reached, pins that cannot be read or
    // pins for a connection without TLS: nothing can be delivered safely.
    if (!settings->urlValid || settings->proxyState == SEND_PROXY_INVALID || settings->pinCount < 0 ||
        (settings->pinCount > 0 && !settings->url.secure) || recordBytes == 0 ||
        recordBytes > TFRP_RECORD_MAX) {
        return DOVIRIR_ERR_CONNECT;
    }
    HttpsJob* job = NULL;
    long made = NewHttpsJob(&job);
    if (made != 0) {
        return made;
    }
    memcpy(job->record, record, recordBytes);
    job->recordBytes = static_cast<DWORD>(recordBytes);
    if (!Prepare(job, arguments, settings)) {
        AbandonHttpsJob(job);
        return DOVIRIR_ERR_CONNECT;
    }
    link->state = job;
    long result =
        StepOutcome(RunHttpsStep(context, job, OpenHttpsRequest, job->connectMs + HTTPS_STEP_SLACK_MS),
                    DOVIRIR_ERR_CONNECT, link);
    if (result == 0) {
        result = SendPump(context, DV_STATUS_LOGGING_ON) ? DOVIRIR_ERR_USER_ABORT : 0;
    }
    if (result == 0) {
        result = StepOutcome(
            RunHttpsStep(context, job, SendHttpsHeaders, job->connectMs + job->replyMs + HTTPS_STEP_SLACK_MS),
            DOVIRIR_ERR_CONNECT, link);
    }
    if (result != 0 && link->state != NULL) {
        AbandonHttpsJob(job);
        link->state = NULL;
    }
    return result;
}

long HttpsExchange(SendContext* context, const SendArguments*, const SendSettings*, SendLink* link,
                   const char*, size_t) {
    HttpsJob* job = static_cast<HttpsJob*>(link->state);
    if (SendPump(context, DV_STATUS_SENDING)) {
        return DOVIRIR_ERR_USER_ABORT;
    }
    long result = StepOutcome(RunHttpsStep(context, job, WriteHttpsBody, job->replyMs + HTTPS_STEP_SLACK_MS),
                              DOVIRIR_ERR_TRANSMIT, link);
    if (result != 0) {
        return result;
    }
    if (SendPump(context, DV_STATUS_WAITING_ACK)) {
        return DOVIRIR_ERR_USER_ABORT;
    }
    result = StepOutcome(RunHttpsStep(context, job, ReceiveHttpsAnswer, job->replyMs + HTTPS_STEP_SLACK_MS),
                         DOVIRIR_ERR_TRANSMIT, link);
    if (result == 0) {
        // Acknowledged: a cancel now changes nothing.
        SendPump(context, DV_STATUS_RECEIVED);
    }
    return result;
}

long HttpsDisconnect(SendContext* context, const SendSettings*, SendLink* link) {
    // Reported whatever the state; a cancel changes nothing here.
    SendPump(context, DV_STATUS_HANGING_UP);
    HttpsJob* job = static_cast<HttpsJob*>(link->state);
    if (job != NULL) {
        AbandonHttpsJob(job);
        link->state = NULL;
    }
    return 0;
}
