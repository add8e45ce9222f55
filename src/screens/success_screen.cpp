// The transmission-successful screen: Print a copy, Continue, or close. The
// record is needed only on opening, for the product name.
#include "dialog/screen_common.h"
#include "resources/resource.h"
#include "screens/simple_screens.h"

namespace {

const ScreenDesc SuccessScreenDesc = {
    0, IDC_PRODUCT_TEXT, 0, ID_PRINT, {ID_PRINT, ID_CONTINUE, 0}, ID_REGISTER_LATER, NULL, NULL,
};

INT_PTR CALLBACK SuccessProc(HWND screen, UINT message, WPARAM wParam, LPARAM lParam) {
    return RunScreenProc(&SuccessScreenDesc, screen, message, wParam, lParam);
}

}  // namespace

int ShowSuccess(HWND owner, RegRecord* record) {
    return RunScreen(owner, record, DLG_SUCCESS, SuccessProc, reinterpret_cast<LPARAM>(record));
}
