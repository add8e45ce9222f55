// The choice of delivery: Send by modem, Print, or Register Later. The
// template has no default push button: Enter presses the focused button.
#include "dialog/screen_common.h"
#include "resources/resource.h"
#include "screens/simple_screens.h"

namespace {

const ScreenDesc MethodScreenDesc = {
    1, IDC_METHOD_TEXT, 0, ID_SEND, {ID_SEND, ID_PRINT, ID_REGISTER_LATER}, ID_REGISTER_LATER, NULL, NULL,
};

INT_PTR CALLBACK MethodProc(HWND screen, UINT message, WPARAM wParam, LPARAM lParam) {
    return RunScreenProc(&MethodScreenDesc, screen, message, wParam, lParam);
}

}  // namespace

int ShowMethod(HWND owner, RegRecord* record) {
    return RunScreen(owner, record, DLG_METHOD, MethodProc, reinterpret_cast<LPARAM>(record));
}
