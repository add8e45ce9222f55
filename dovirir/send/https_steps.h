// The blocking steps of one HTTPS delivery, each run on the job's thread
// (https_job.h) and each returning a result code.
#ifndef TALLYFORM_DOVIRIR_HTTPS_STEPS_H
#define TALLYFORM_DOVIRIR_HTTPS_STEPS_H

#include "https_job.h"

// Opens the session (TLS 1.2 or later, no redirects, the time limits), the
// connection and the request, with the proxy chosen. 0, or
// DOVIRIR_ERR_CONNECT.
long OpenHttpsRequest(HttpsJob* job);

// Connects, makes the TLS handshake and sends the request's headers with
// the body's length but no body byte, then checks the server's key against
// the pins. 0, or DOVIRIR_ERR_CONNECT (no connection, proxy or TLS failure,
// certificate refused by the system or matching no pin).
long SendHttpsHeaders(HttpsJob* job);

// Writes the record as the request's body. 0, or DOVIRIR_ERR_TRANSMIT.
long WriteHttpsBody(HttpsJob* job);

// Waits for the answer and tells what it means (HttpsAnswerResult); no
// answer within the reply time is DOVIRIR_ERR_TRANSMIT.
long ReceiveHttpsAnswer(HttpsJob* job);

// --- Parts of the steps, each in a file of its own ---------------------------

// Sets the proxy the system's settings give for the job's URL on its
// request: WinHTTP's own default configuration when it names a proxy (the
// session already uses it), else the user's Internet settings, with
// automatic detection or a configuration script where they ask for it, and
// their fixed proxy when that gives none.
void ApplySystemProxy(HttpsJob* job);

// Whether the public key of the server certificate on the job's request
// matches one of the job's pins (SHA-256 of its SubjectPublicKeyInfo).
int ServerKeyMatchesPin(HttpsJob* job);

#endif
