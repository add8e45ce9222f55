// The reminder after a printed card: where to fax or mail it; Print another
// copy or Continue.
#include "resources/resource.h"
#include "screens/screen_common.h"
#include "screens/simple_screens.h"

namespace {

INT_PTR CALLBACK ReminderProc(HWND screen, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // The record is needed only here, for the product name.
        CompleteProductText(screen, IDC_PRODUCT_TEXT, reinterpret_cast<const RegRecord*>(lParam));
        SetFocus(GetDlgItem(screen, ID_CONTINUE));
        CenterOnDesktop(screen);
        return FALSE;  // the focus is set
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_PRINT:
        case ID_CONTINUE:
            EndDialog(screen, LOWORD(wParam));
            return TRUE;
        default:
            // IDOK and IDCANCEL included: the screen stays open.
            return FALSE;
        }
    case WM_CLOSE:
        // No Register Later here: the card is printed, so closing goes on.
        EndDialog(screen, ID_CONTINUE);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

int ShowReminder(HWND owner, RegRecord* record) {
    return RunScreen(owner, record, DLG_REMINDER, ReminderProc, reinterpret_cast<LPARAM>(record));
}
