// The choice of delivery: Send by modem, Print, or Register Later.
#include "resources/resource.h"
#include "screens/screen_common.h"
#include "screens/simple_screens.h"

namespace {

INT_PTR CALLBACK MethodProc(HWND screen, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        KeepRecord(screen, lParam);
        CompleteProductText(screen, IDC_METHOD_TEXT, RecordOf(screen));
        // The template has no default push button, so Enter is to press the
        // button that has the focus: give Send the focus through the dialog
        // manager, which then treats the focused button as the default.
        SendMessageA(screen, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(screen, ID_SEND)), TRUE);
        CenterOnDesktop(screen);
        return FALSE;  // the focus is set
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_SEND:
        case ID_PRINT:
        case ID_REGISTER_LATER:
            EndDialog(screen, LOWORD(wParam));
            return TRUE;
        default:
            // IDOK and IDCANCEL included: the screen stays open.
            return FALSE;
        }
    case WM_CLOSE:
        EndDialog(screen, ID_REGISTER_LATER);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

int ShowMethod(HWND owner, RegRecord* record) {
    return RunScreen(owner, record, DLG_METHOD, MethodProc, reinterpret_cast<LPARAM>(record));
}
