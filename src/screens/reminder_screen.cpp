// The reminder after a printed card: where to fax or mail it; Print another
// copy or Continue. It has no Register Later: the card is printed, so
// closing goes on.
#include "dialog/screen_common.h"
#include "resources/resource.h"
#include "screens/simple_screens.h"

namespace {

const ScreenDesc ReminderScreenDesc = {
    0, IDC_PRODUCT_TEXT, 0, ID_CONTINUE, {ID_PRINT, ID_CONTINUE, 0}, ID_CONTINUE, NULL, NULL,
};

INT_PTR CALLBACK ReminderProc(HWND screen, UINT message, WPARAM wParam, LPARAM lParam) {
    return RunScreenProc(&ReminderScreenDesc, screen, message, wParam, lParam);
}

}  // namespace

int ShowReminder(HWND owner, RegRecord* record) {
    return RunScreen(owner, record, DLG_REMINDER, ReminderProc, reinterpret_cast<LPARAM>(record));
}
