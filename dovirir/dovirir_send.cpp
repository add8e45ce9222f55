// Modem transmission. This library drives no modem yet: TalySendFile checks
// that the record file can be read, reports that it is looking for a modem
// and ends with 104 (no modem), or with 110 when the caller cancelled from
// the progress callback. It never reports a transmission that did not
// happen.
//
// Status codes passed to the progress callback, worded by TalyStatusText:
//   1  "Looking for a modem..."
//   2  "No modem was found."
//   3  "Transmission cancelled."
// Any other code is worded "Status <n>".
#include "dovirir_internal.h"
#include "dovirir_text.h"
#include "supportlib/dovirir.h"

namespace {

// Set by TalyCancelSend while a transmission runs; cleared when one starts.
// Everything runs on the caller's thread, so a plain flag is enough.
LONG cancelRequested = 0;

int RecordFileReadable(const char* path) {
    if (path == NULL || path[0] == '\0') {
        return 0;
    }
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    CloseHandle(file);
    return 1;
}

}  // namespace

extern "C" {

// Readies a transmission (mode 1 is the only one); forgets an earlier
// cancel. Returns 0.
LONG WINAPI TalyPrepareSend(LONG) {
    cancelRequested = 0;
    return 0;
}

// Asks the running transmission to stop. Returns 0.
LONG WINAPI TalyCancelSend(void) {
    cancelRequested = 1;
    return 0;
}

// The status line for a status code, at most 87 characters and a
// terminator in the caller's 88-byte buffer. Returns its length.
LONG WINAPI TalyStatusText(LONG code, char* buffer) {
    return ComposeStatusText(buffer, DOVIRIR_STATUS_TEXT_BYTES, code);
}

// Transmits the record file. The dialling and line settings (dial string,
// product identifier and the numeric arguments) are not used while there is
// no modem. Results: 101 the record file cannot be read, 110 cancelled
// through TalyCancelSend from the progress callback, 104 otherwise (no
// modem). The callback, when given, is called once.
LONG WINAPI TalySendFile(HINSTANCE, HWND, TalyProgressProc progress, LONG,
                         const char* recordFilePath, const char*, const char*, LONG, LONG, LONG,
                         LONG, LONG, LONG, LONG) {
    cancelRequested = 0;
    if (!RecordFileReadable(recordFilePath)) {
        return DOVIRIR_ERR_FILE_IO;
    }
    if (progress != NULL) {
        progress(DV_STATUS_LOOKING_FOR_MODEM);
    }
    if (cancelRequested) {
        cancelRequested = 0;
        return DOVIRIR_ERR_USER_ABORT;
    }
    return DOVIRIR_ERR_NO_MODEM;
}

}  // extern "C"
