// The transmission-successful screen: Print a copy, Continue, or close.
#include "resources/resource.h"
#include "screens/screen_common.h"
#include "screens/simple_screens.h"

namespace {

INT_PTR CALLBACK SuccessProc(HWND screen, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // The record is needed only here, for the product name.
        CompleteProductText(screen, IDC_PRODUCT_TEXT, reinterpret_cast<const RegRecord*>(lParam));
        SetFocus(GetDlgItem(screen, ID_PRINT));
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
        EndDialog(screen, ID_REGISTER_LATER);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

int ShowSuccess(HWND owner, RegRecord* record) {
    return RunScreen(owner, record, DLG_SUCCESS, SuccessProc, reinterpret_cast<LPARAM>(record));
}
