// One HTTPS delivery and the thread that makes its blocking WinHTTP calls.
//
// WinHTTP is used synchronously, one step (a few calls) at a time on a
// thread of its own, while the caller's thread serves its window every
// SEND_PUMP_MS and watches for Cancel and the step's time limit. On either,
// the caller's thread closes the job's handles, which makes a pending call
// fail, and lets go of the job at once, so that Cancel ends the delivery
// within one pump. A step left running finishes on its own: the job is
// freed by whichever of the two threads lets go of it last, and the thread
// holds a reference to this library so that it is not unloaded beneath it.
// Everything a step reads lives in the job, never in the caller's memory.
#ifndef TALLYFORM_DOVIRIR_HTTPS_JOB_H
#define TALLYFORM_DOVIRIR_HTTPS_JOB_H

#include "https_api.h"
#include "https_link_text.h"
#include "send_link.h"

#include "protocol/tfrp_text.h"

struct HttpsJob {
    volatile LONG references;  // the caller and a running step
    CRITICAL_SECTION lock;     // guards the handles and abandoned
    HANDLE finished;           // set when a step has ended
    HMODULE stepModule;        // this library, held by the running step's thread
    HttpsApi api;
    HINTERNET session;
    HINTERNET connection;
    HINTERNET request;
    int abandoned;  // the caller let go; handles are closed

    // What the steps send and where.
    int secure;
    INTERNET_PORT port;
    int proxyNamed;  // 1: through proxy, else the system's settings
    DWORD connectMs;
    DWORD replyMs;
    int pinCount;
    unsigned char pins[HTTPS_PINS_MAX][HTTPS_PIN_BYTES];
    wchar_t host[HTTPS_HOST_BYTES];
    wchar_t path[HTTPS_PATH_BYTES];
    wchar_t url[HTTPS_URL_BYTES + 16];
    wchar_t proxy[HTTPS_HOST_BYTES + 8];
    wchar_t headers[HTTPS_HEADERS_BYTES];
    char record[TFRP_RECORD_MAX];
    DWORD recordBytes;

    long (*step)(HttpsJob* job);  // the step the thread runs
    long stepResult;              // what it returned
};

typedef long (*HttpsStep)(HttpsJob* job);

// A zero-filled job with WinHTTP and CRYPT32 loaded, held once by the
// caller. Returns DOVIRIR_ERR_MEMORY when there is no memory,
// DOVIRIR_ERR_CONNECT when the system lacks WinHTTP, else 0 with *out set.
long NewHttpsJob(HttpsJob** out);

// Runs step on a thread of its own, waiting at most milliseconds. Returns
// the step's result; or LINK_CANCELLED (a cancel) or LINK_TIMEOUT (the time
// is up, or no thread could be started), after which the job has been
// abandoned (AbandonHttpsJob) and must not be used again.
long RunHttpsStep(SendContext* context, HttpsJob* job, HttpsStep step, DWORD milliseconds);

// Stores a handle a step has just opened. Returns 0 (the handle is closed)
// when the caller has let go meanwhile, or when handle is NULL.
int KeepHttpsHandle(HttpsJob* job, HINTERNET* slot, HINTERNET handle);

// Closes the job's handles and lets go of the caller's hold on it.
void AbandonHttpsJob(HttpsJob* job);

#endif
