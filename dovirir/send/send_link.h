// What one transmission is made of inside the support library: the caller's
// fixed arguments and the settings, the context that keeps the caller's
// window alive and sees a cancel, and the byte stream to the receiver that
// either transport (TCP or a modem's data connection) provides. The session
// protocol runs over a SendLink and knows nothing of the transport.
#ifndef TALLYFORM_DOVIRIR_SEND_LINK_H
#define TALLYFORM_DOVIRIR_SEND_LINK_H

#include <windows.h>

#include <stddef.h>

#include "https_link_text.h"
#include "transport_list.h"
#include "supportlib/dovirir.h"

// The caller's fixed arguments of TalySendFile, by meaning; the values
// TALYFRM2 passes are the DOVIRIR_SEND_* of supportlib/dovirir_values.h
// (docs/settings.md tells what each does).
struct SendArguments {
    long connectAttempts;    // argument 4: dial or connect attempts before giving up
    long pauseSeconds;       // argument 8: seconds between two attempts
    long connectSeconds;     // argument 9: seconds to wait for a carrier or a TCP connection
    long protocolVersion;    // argument 10: highest session protocol version spoken
    long lineSpeed;          // argument 11: COM port speed in bits per second
    long recordAttempts;     // argument 12: sends of the record within one session
    long maxRecordBytes;     // argument 13: largest record file sent; also the write block
    long options;            // argument 14: option bits, SEND_OPTION_*
    const char* dialString;  // argument 6
    const char* productId;   // argument 7
    long disclosure;         // the player's answer given by TalySetDisclosure before the
                             // call: DOVIRIR_DISCLOSURE_YES or _NO, else none
};

enum { SEND_OPTION_PULSE_DIAL = 0x1 };

// The sending part of dovirir.ini, with the defaults applied.
struct SendSettings {
    int transport;                     // SEND_TRANSPORT_* (transport_list.h)
    char host[128];                    // TCP: receiver's host name or address
    long port;                         // TCP: receiver's port
    char comPort[16];                  // modem: "COM1" to "COM9" (or \\.\COMnn)
    long lineSpeed;                    // modem: bits per second; 0 takes the caller's argument
    char initString[64];               // modem: sent after ATZ (empty sends none)
    long commandSeconds;               // modem: seconds a command may take to be answered
    long guardMs;                      // modem: guard time around the escape sequence
    long replySeconds;                 // all: seconds to wait for each answer of the receiver
    int urlValid;                      // https: 1 when the URL setting was taken
    HttpsTarget url;                   // https: where the registration goes
    int proxyState;                    // https: SEND_PROXY_*
    char proxy[HTTPS_HOST_BYTES + 8];  // https: "host:port" of the Proxy setting
    int pinCount;                      // https: pins of the Certificate Pin setting; -1 unreadable
    unsigned char pins[HTTPS_PINS_MAX][HTTPS_PIN_BYTES];
};

// Where the Proxy setting sends HTTPS: the system's proxy settings (no
// Proxy key, or an empty one), the proxy it names, or nowhere when it names
// none that can be reached.
enum { SEND_PROXY_SYSTEM = 0, SEND_PROXY_NAMED = 1, SEND_PROXY_INVALID = 2 };

// One transmission's link to the caller: its progress callback and the
// cancel request that TalyCancelSend sets from inside that callback.
struct SendContext {
    TalyProgressProc progress;  // may be null
    volatile LONG* cancel;      // nonzero once TalyCancelSend was called
    DWORD lastPump;             // tick of the last pump
};

// Reports status (0: no news) through the progress callback and dispatches
// the calling thread's pending window messages, so that the status window
// repaints and its Cancel button works. Returns 1 when a cancel has been
// requested (also when a WM_QUIT arrived, which is posted again), else 0.
int SendPump(SendContext* context, long status);

// Waits milliseconds, pumping at least every SEND_PUMP_MS. Returns 1 as soon
// as a cancel is requested, else 0 when the time is up.
int SendWait(SendContext* context, DWORD milliseconds);

enum { SEND_PUMP_MS = 50 };

// Results of SendLink reads.
enum {
    LINK_LOST = -1,      // the connection is gone (closed, no carrier, error)
    LINK_TIMEOUT = -2,   // nothing arrived in the time given
    LINK_CANCELLED = -3  // the user cancelled while waiting
};

// The byte stream of an established connection. Every call returns within
// its time limit and pumps the context meanwhile.
struct SendLink {
    void* state;
    // Writes all bytes within milliseconds. Returns 0, or LINK_LOST,
    // LINK_TIMEOUT or LINK_CANCELLED.
    int (*write)(SendLink* link, SendContext* context, const void* data, size_t bytes, DWORD milliseconds);
    // Reads at least one and at most bytes within milliseconds. Returns the
    // count read, or LINK_LOST, LINK_TIMEOUT or LINK_CANCELLED.
    int (*read)(SendLink* link, SendContext* context, void* data, size_t bytes, DWORD milliseconds);
};

#endif
