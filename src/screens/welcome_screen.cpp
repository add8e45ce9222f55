// The welcome screen: Register Now or Register Later.
#include "dialog/screen_common.h"
#include "resources/resource.h"
#include "screens/simple_screens.h"

namespace {

const ScreenDesc WelcomeScreenDesc = {
    1, 0, 0, ID_REGISTER_NOW, {ID_REGISTER_NOW, ID_REGISTER_LATER, 0}, ID_REGISTER_LATER, NULL, NULL,
};

INT_PTR CALLBACK WelcomeProc(HWND screen, UINT message, WPARAM wParam, LPARAM lParam) {
    return RunScreenProc(&WelcomeScreenDesc, screen, message, wParam, lParam);
}

}  // namespace

int ShowWelcome(HWND owner, RegRecord* record) {
    // The record reaches WelcomeProc as the lParam of WM_INITDIALOG. RunScreen returns only once
    // the dialog has ended, so the record need only live as long as this call.
    return RunScreen(owner, record, DLG_WELCOME, WelcomeProc, reinterpret_cast<LPARAM>(record));
}
