// The welcome screen: Register Now or Register Later.
#include "resources/resource.h"
#include "screens/screen_common.h"
#include "screens/simple_screens.h"

namespace {

INT_PTR CALLBACK WelcomeProc(HWND screen, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        KeepRecord(screen, lParam);
        SetFocus(GetDlgItem(screen, ID_REGISTER_NOW));
        CenterOnDesktop(screen);
        return FALSE;  // the focus is set
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_REGISTER_NOW:
        case ID_REGISTER_LATER:
            EndDialog(screen, LOWORD(wParam));
            return TRUE;
        default:
            // Everything else, IDOK and IDCANCEL included, leaves the screen
            // open: Escape does nothing here.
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

int ShowWelcome(HWND owner, RegRecord* record) {
    return RunScreen(owner, record, DLG_WELCOME, WelcomeProc, reinterpret_cast<LPARAM>(record));
}
