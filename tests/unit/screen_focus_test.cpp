// What every screen does on initialisation about the focus, seen in the
// messages its dialog is sent: a screen that focuses a control itself
// (SetFocus, or WM_NEXTDLGCTL so that a focused push button is also the one
// Enter presses) reports it by returning FALSE from WM_INITDIALOG, which
// keeps the dialog manager from moving the focus to the first tab stop; a
// screen that returns TRUE leaves the focus to the dialog manager. Either
// way the control named here has the focus when the screen takes input.
#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>

#include "state/module_state.h"
#include "delivery/transmission.h"
#include "dialog_driver.h"
#include "fixed_text.h"
#include "message_log.h"
#include "record/reg_record.h"
#include "required_fields.h"
#include "resources/resource.h"
#include "screen_fixture.h"
#include "screen_shows.h"
#include "screens/forms.h"
#include "screens/simple_screens.h"
#include "survey/hardware_screen.h"

namespace {

struct FocusContract {
    const char* name;
    int (*show)(HWND owner, RegRecord* record);
    int focus;           // the control focused when the screen opens
    bool focusesItself;  // the screen sets it (WM_INITDIALOG returns FALSE)
    int ending;          // the command that ends the screen
};

void PrintTo(const FocusContract& c, std::ostream* os) { *os << c.name; }

const FocusContract Contracts[] = {
    {"Welcome", ShowWelcome, ID_REGISTER_NOW, true, ID_REGISTER_LATER},
    {"Details", ShowDetails, IDC_INTERNET, true, ID_REGISTER_NOW},
    {"Required", ShowRequired, IDC_FIRST_NAME, true, ID_REGISTER_NOW},
    {"Hardware", ShowHardware, IDOK, true, IDOK},
    {"Method", ShowMethod, ID_SEND, true, ID_REGISTER_LATER},
    {"OutsideLine", ShowOutsideLine, IDC_PREFIX, true, ID_CONTINUE},
    {"Problem", ShowProblemOfNoModem, ID_SEND, false, ID_REGISTER_LATER},
    {"Success", ShowSuccess, ID_PRINT, true, ID_CONTINUE},
    {"Reminder", ShowReminder, ID_CONTINUE, true, ID_CONTINUE},
};

// The control that has the focus while the screen is the active window
// (another program's window may hold the foreground for a moment).
int FocusWhenActive(HWND screen) {
    int focus = 0;
    for (int attempt = 0; attempt < 50 && focus == 0; ++attempt) {
        SetForegroundWindow(screen);
        focus = FocusId(screen);
    }
    return focus;
}

class ScreenFocus : public testing::TestWithParam<FocusContract>, public ScreenFixture {
protected:
    ScreenFocus() {
        // The required fields hold text, so both forms end on Register Now.
        FillRequiredFields(&record);
        memset(record.configCode, 'X', CONFIG_CODE_CHARS);
    }
};

TEST_P(ScreenFocus, InitialisationFocusesTheControlAndReportsWhoSetIt) {
    const FocusContract& contract = GetParam();
    HWND screen = NULL;
    int focusWhenOpen = 0;
    int firstTabStop = 0;  // of the dialog manager: what WM_INITDIALOG's wParam names
    MessageLog log;
    ASSERT_TRUE(log.Ok());
    DialogRun run =
        RunDialogs([&] { return static_cast<INT_PTR>(contract.show(owner, &record)); }, {[&](HWND d) {
                       screen = d;
                       focusWhenOpen = FocusWhenActive(d);
                       const LoggedMessage* init = log.First(d, WM_INITDIALOG);
                       if (init != nullptr) {
                           firstTabStop = GetDlgCtrlID(reinterpret_cast<HWND>(init->wParam));
                       }
                       PressCommand(d, contract.ending);
                   }});
    EXPECT_FALSE(run.timedOut);
    ASSERT_NE(screen, (HWND)NULL);
    EXPECT_EQ(focusWhenOpen, contract.focus);

    const LoggedMessage* init = log.First(screen, WM_INITDIALOG);
    ASSERT_NE(init, nullptr) << "WM_INITDIALOG is not in the log";
    ASSERT_TRUE(init->returned);
    if (contract.focusesItself) {
        EXPECT_EQ(init->result, FALSE) << "a screen that sets the focus must say so";
        ASSERT_NE(init->focusAfter, (HWND)NULL) << "no focus when WM_INITDIALOG returned";
        EXPECT_EQ(init->focusAfterId, contract.focus) << "focused on initialisation";
        EXPECT_EQ(init->focusAfterRoot, screen);
    } else {
        EXPECT_EQ(init->result, TRUE) << "the dialog manager is to set the focus";
        EXPECT_EQ(firstTabStop, contract.focus) << "the control the dialog manager focuses";
        EXPECT_TRUE(log.SentDuring(*init, screen, WM_SETFOCUS).empty())
            << "the screen moved the focus itself";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenFocus, testing::ValuesIn(Contracts),
                         [](const testing::TestParamInfo<FocusContract>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
