// The modem transmission: writes the record file, opens the modeless status
// window, lets the support library dial and transmit, shows its progress
// texts, passes the user's Cancel on (and the player's disclosure answer to a
// library that takes it), then closes the window and deletes the
// record file.
#include "delivery/transmission.h"

#include "delivery/disclosure_answer.h"
#include "delivery/modem_file.h"
#include "delivery/transmission_procs.h"
#include "delivery/work_file.h"
#include "dialog/keyboard_access.h"
#include "dialog/screen_common.h"
#include "resources/resource.h"
#include "state/module_state.h"
#include "supportlib/dovirir.h"

INT_PTR CALLBACK StatusWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
        case WM_INITDIALOG:
            SetFocus(GetDlgItem(window, IDCANCEL));
            CenterOnDesktop(window);
            return FALSE;  // the focus is set
        case WM_COMMAND:
            // Enter on the focused Cancel arrives as IDOK: the focus was set
            // directly, not by the dialog manager, so Cancel is not the button
            // Enter presses (PressedCommand makes it so).
            if (PressedCommand(window, LOWORD(wParam), 1) == IDCANCEL) {
                // Passed to the library at its next progress call. The button
                // is disabled so that one transmission asks to cancel once; a
                // command 2 that still arrives once it is disabled (Escape in a
                // loop that calls IsDialogMessage, a click sent to the button)
                // changes nothing.
                HWND cancel = GetDlgItem(window, IDCANCEL);
                if (cancel == NULL || IsWindowEnabled(cancel)) {
                    cancelRequested = 1;
                    EnableWindow(cancel, FALSE);
                }
                return TRUE;
            }
            return FALSE;
        case WM_CLOSE:
            // Closing yields ID_REGISTER_LATER like every screen, but nobody
            // waits for the result of this modeless window: it only goes away,
            // and the transmission goes on, not cancelled. Handled here so that
            // the dialog manager does not turn the close into a Cancel.
            DestroyWindow(window);
            return TRUE;
        case WM_NCDESTROY:
            // From here on progress texts go nowhere and TransmitRegistration
            // has no window left to destroy.
            if (statusWindow == window) {
                statusWindow = NULL;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

void CALLBACK SendProgress(LONG code) {
    if (code != 0) {
        // The library is given no capacity, so the buffer has the size the
        // library writes.
        char statusText[DOVIRIR_STATUS_TEXT_BYTES] = {0};
        TalyStatusText(code, statusText);
        statusText[sizeof statusText - 1] = '\0';
        if (statusWindow != NULL) {
            SetDlgItemTextA(statusWindow, IDC_MESSAGE, statusText);
        }
    }
    if (cancelRequested == 1) {
        TalyCancelSend();
        cancelRequested = 0;
    }
}

LONG TransmitRegistration(HWND owner, RegRecord* record) {
    // The flow has written the file just before; written again here so that
    // what goes out is the record as it stands now. Should that fail, a
    // partial or stale record would go out: nothing is sent, and the user
    // hears of it as the file problem it is. A file whose write failed stays.
    if (WriteModemFile(record) != 0) {
        return DOVIRIR_ERR_FILE_IO;
    }

    // The host window takes no input while the library transmits, as under
    // the modal screens; it is enabled again afterwards however the
    // transmission ends, and only if it was enabled before.
    const BOOL ownerWasEnabled = owner != NULL && IsWindowEnabled(owner);
    if (ownerWasEnabled) {
        EnableWindow(owner, FALSE);
    }

    // Without a status window the transmission runs all the same.
    statusWindow =
        CreateScreen(owner, record, DLG_STATUS, StatusWindowProc, reinterpret_cast<LPARAM>(record));
    TalyPrepareSend(DOVIRIR_PREPARE_SEND_MODE);
    cancelRequested = 0;

    // The answer holds for the one call that follows.
    PassDisclosureAnswer();
    const LONG result =
        TalySendFile(moduleInstance, owner, SendProgress, DOVIRIR_SEND_CONNECT_ATTEMPTS,
                     record->modemFilePath, record->dialString, record->productId, DOVIRIR_SEND_PAUSE_SECONDS,
                     DOVIRIR_SEND_CONNECT_SECONDS, DOVIRIR_SEND_PROTOCOL_VERSION, DOVIRIR_SEND_LINE_SPEED,
                     DOVIRIR_SEND_RECORD_ATTEMPTS, DOVIRIR_SEND_MAX_RECORD_BYTES, DOVIRIR_SEND_OPTIONS);

    // The owner first, so that activation returns to it when the status
    // window goes, as when a modal screen ends.
    if (ownerWasEnabled && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
    }
    if (statusWindow != NULL) {
        DestroyWindow(statusWindow);
    }
    statusWindow = NULL;
    // Deleted after every attempt; a Retry writes it anew.
    DeleteWorkFile(record->modemFilePath);
    return result;
}
