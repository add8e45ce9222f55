// Transmission of a registration: TalySendFile reads the record file,
// connects by the transport the settings choose (a modem on a COM port, TCP
// to a receiver, or HTTPS), delivers the record over the connection (by the
// session protocol, or as one HTTPS request) and always ends the connection
// again. It reports 0 only when the
// receiver acknowledged the record.
//
// The player's disclosure answer, given by TalySetDisclosure just before,
// goes beside the record when the receiver speaks a version that carries it;
// the record's bytes are the file's whatever the answer.
//
// Result codes: 101 the record file is missing, unreadable, empty or larger
// than argument 13; 103 no COM port; 104 no modem answering; 105 no memory;
// 106 no connection after every attempt; 107 the log-on failed; 108 the
// disclosure answer was not taken or the record was not acknowledged; 109 the modem did not hang up; 110 cancelled.
#include "dovirir/module/dovirir_internal.h"
#include "dovirir/module/dovirir_state.h"
#include "dovirir_send_text.h"
#include "send_session.h"
#include "send_settings.h"
#include "send_status.h"
#include "send_transport.h"
#include "supportlib/dovirir.h"

#include "protocol/tfrp_text.h"

namespace {

// Reads the whole record file into buffer, which holds maxBytes + 1 bytes:
// 1 to maxBytes bytes. Returns the count, or 0 when the file is missing,
// unreadable, empty or larger.
size_t ReadRecordFile(const char* path, char* buffer, size_t maxBytes) {
    if (path == NULL || path[0] == '\0') {
        return 0;
    }
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    // Read one byte more than allowed: a file that fills it is too large,
    // whatever size the file system reported.
    size_t total = 0;
    int ok = 1;
    while (total <= maxBytes) {
        DWORD got = 0;
        if (!ReadFile(file, buffer + total, static_cast<DWORD>(maxBytes + 1 - total), &got, NULL)) {
            ok = 0;
            break;
        }
        if (got == 0) {
            break;
        }
        total += got;
    }
    CloseHandle(file);
    if (!ok || total == 0 || total > maxBytes) {
        return 0;
    }
    return total;
}

// Connects, trying again after a pause only when no connection could be
// made (106); every other failure ends the attempts at once.
long ConnectWithRetries(const SendTransport* transport, SendContext* context, const SendArguments* arguments,
                        const SendSettings* settings, const char* record, size_t recordBytes,
                        SendLink* link) {
    long attempts = arguments->connectAttempts < 1 ? 1 : arguments->connectAttempts;
    long pauseSeconds = arguments->pauseSeconds < 0 ? 0 : arguments->pauseSeconds;
    for (long attempt = 1;; ++attempt) {
        long result = transport->connect(context, arguments, settings, record, recordBytes, link);
        if (result != DOVIRIR_ERR_CONNECT || attempt >= attempts) {
            return result;
        }
        if (SendPump(context, DV_STATUS_RETRY_WAIT) ||
            SendWait(context, static_cast<DWORD>(pauseSeconds) * 1000u)) {
            return DOVIRIR_ERR_USER_ABORT;
        }
    }
}

long Transmit(TalyProgressProc progress, const SendArguments* arguments, const char* recordFilePath) {
    SendContext context;
    context.progress = progress;
    context.cancel = &sendState.cancelRequested;
    context.lastPump = GetTickCount();

    // The record: a few hundred bytes, never more than argument 13 or what
    // the protocol carries, in a buffer of fixed size (with the one byte
    // more that tells a file too large).
    char record[TFRP_RECORD_MAX + 1];
    size_t limit = arguments->maxRecordBytes < 1 ? 0 : static_cast<size_t>(arguments->maxRecordBytes);
    if (limit > TFRP_RECORD_MAX) {
        limit = TFRP_RECORD_MAX;
    }
    size_t recordBytes = limit == 0 ? 0 : ReadRecordFile(recordFilePath, record, limit);
    if (recordBytes == 0) {
        return DOVIRIR_ERR_FILE_IO;
    }
    // A product identifier or version that no receiver can accept is a
    // failed log-on; nothing is dialled for it.
    if (!TfrpIsProductId(arguments->productId) || OfferedVersion(arguments) == 0) {
        return DOVIRIR_ERR_LOGON;
    }

    SendSettings settings;
    ReadSendSettings(&settings);

    SendLink link;
    link.state = NULL;
    link.write = NULL;
    link.read = NULL;
    const SendTransport* transport = TransportOf(settings.transport);
    long result = ConnectWithRetries(transport, &context, arguments, &settings, record, recordBytes, &link);
    if (result == 0) {
        result = transport->exchange(&context, arguments, &settings, &link, record, recordBytes);
        long ended = transport->disconnect(&context, &settings, &link);
        // An acknowledged record stays acknowledged; a line that stays open
        // is reported over it. Any other failure keeps its own code.
        if (result == 0 && ended != 0) {
            result = ended;
        }
    }
    if (result == DOVIRIR_ERR_USER_ABORT) {
        SendPump(&context, DV_STATUS_CANCELLED);
    }
    return result;
}

}  // namespace

extern "C" {

// Readies a transmission. Mode 1, the only one, starts afresh: a cancel of
// an earlier transmission is forgotten. Returns 0, or 102 for another mode.
LONG WINAPI TalyPrepareSend(LONG mode) {
    if (mode != DOVIRIR_PREPARE_SEND_MODE) {
        return DOVIRIR_ERR_GENERIC;
    }
    sendState.cancelRequested = 0;
    return 0;
}

// Asks the running transmission to end; outside a transmission it does
// nothing. Returns 0.
LONG WINAPI TalyCancelSend(void) {
    if (sendState.sending) {
        sendState.cancelRequested = 1;
    }
    return 0;
}

// The status line for a status code, at most 87 characters and a
// terminator in the caller's 88-byte buffer. Returns its length.
LONG WINAPI TalyStatusText(LONG code, char* buffer) {
    return ComposeStatusText(buffer, DOVIRIR_STATUS_TEXT_BYTES, code);
}

// Holds the player's disclosure answer for the next TalySendFile.
void WINAPI TalySetDisclosure(LONG answer) {
    if (answer == DOVIRIR_DISCLOSURE_YES || answer == DOVIRIR_DISCLOSURE_NO) {
        pendingDisclosure = answer;
    } else {
        pendingDisclosure = DOVIRIR_DISCLOSURE_NONE;
    }
}

// Transmits the record file (docs/settings.md tells what each fixed argument
// means). Returns 0 once the receiver acknowledged it, or a result code
// listed at the top of this file; 102 when called again from inside its own
// progress callback.
LONG WINAPI TalySendFile(HINSTANCE, HWND, TalyProgressProc progress, LONG connectAttempts,
                         const char* recordFilePath, const char* dialString, const char* productId,
                         LONG pauseSeconds, LONG connectSeconds, LONG protocolVersion, LONG lineSpeed,
                         LONG recordAttempts, LONG maxRecordBytes, LONG options) {
    if (sendState.sending) {
        return DOVIRIR_ERR_GENERIC;
    }
    // The answer belongs to this call alone, whatever becomes of it.
    const LONG disclosure = pendingDisclosure;
    pendingDisclosure = DOVIRIR_DISCLOSURE_NONE;
    SendArguments arguments;
    arguments.connectAttempts = connectAttempts;
    arguments.pauseSeconds = pauseSeconds;
    arguments.connectSeconds = connectSeconds;
    arguments.protocolVersion = protocolVersion;
    arguments.lineSpeed = lineSpeed;
    arguments.recordAttempts = recordAttempts;
    arguments.maxRecordBytes = maxRecordBytes;
    arguments.options = options;
    arguments.dialString = dialString != NULL ? dialString : "";
    arguments.productId = productId;
    arguments.disclosure = disclosure;

    sendState.sending = 1;
    long result = Transmit(progress, &arguments, recordFilePath);
    sendState.sending = 0;
    // A cancel belongs to the transmission it was asked for.
    sendState.cancelRequested = 0;
    return result;
}

}  // extern "C"
