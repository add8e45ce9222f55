// The problem screen that follows a failed transmission: the message that
// names the cause, its focus, default button and position, and how it ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "delivery/transmission.h"
#include "dialog_driver.h"
#include "resources/resource.h"
#include "screen_fixture.h"
#include "supportlib/dovirir.h"
#include "module_instance_override.h"

namespace {

// Opens the problem screen for a given error code, plays scripted input into it and checks what it
// shows and the value it returns. Drive wraps ShowProblem in a callable for RunDialogs, together
// with steps that receive the dialog's window, and the run's result is compared with a command id
// or -1. The message table goes through a parameterised fixture built on the same class, so those
// cases use Drive as well. Where the screen does open, the last step of the script has to end it.
class ProblemScreen : public testing::Test, public ScreenFixture {
protected:
    DialogRun Drive(LONG code, const std::vector<DialogStep>& steps) {
        return RunDialogs([&] { return static_cast<INT_PTR>(ShowProblem(owner, code, &record)); }, steps);
    }
};

struct MessageCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    LONG code;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MessageCase; without it a failing case would be shown as raw bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

// Codes 101 to 110 have a row each; 100 and 111 sit just outside that range and, like zero,
// negative and very large codes, expect the same text as 102.
const MessageCase Messages[] = {
    {"FileIo101", 101, "File I/O error."},
    {"Generic102", 102, "Generic error."},
    {"NoComPorts103", 103, "Cannot find COM ports."},
    {"NoModem104", 104, "Cannot find a modem."},
    {"Memory105", 105, "Memory allocation error."},
    {"Connect106", 106, "Can't connect to server."},
    {"LogOn107", 107, "Can't log on to server."},
    {"Transmit108", 108, "Can't transmit to server."},
    {"HangUp109", 109, "Can't hang up the phone."},
    {"UserAbort110", 110, "User Abort."},
    {"Below100", 100, "Generic error."},
    {"Above111", 111, "Generic error."},
    {"Zero", 0, "Generic error."},
    {"Negative", -1, "Generic error."},
    {"Large", 0x7FFFFFFF, "Generic error."},
};

class ProblemMessage : public ProblemScreen, public testing::WithParamInterface<MessageCase> {};

TEST_P(ProblemMessage, NamesTheCauseInItsMessageLine) {
    const MessageCase& c = GetParam();
    std::string shown;
    DialogRun run = Drive(c.code, {[&](HWND d) {
                              // The text is read before the click, because the click ends the
                              // dialog and its controls go with it.
                              shown = GetItemText(d, IDC_MESSAGE);
                              Click(d, ID_REGISTER_LATER);
                          }});
    EXPECT_EQ(shown, c.message);
    EXPECT_EQ(run.result, ID_REGISTER_LATER);
}

INSTANTIATE_TEST_SUITE_P(ProblemScreen, ProblemMessage, testing::ValuesIn(Messages),
                         [](const testing::TestParamInfo<MessageCase>& p) { return p.param.name; });

TEST_F(ProblemScreen, OpensCentredOverTheHostWithRetryFocusedAndDefault) {
    DialogRun run =
        Drive(DOVIRIR_ERR_CONNECT, {[&](HWND d) {
                  EXPECT_EQ(Caption(d), "Transmission Problem");
                  EXPECT_EQ(GetWindow(d, GW_OWNER), owner);
                  EXPECT_EQ(FocusId(d), ID_SEND);
                  // The reply packs two values: DC_HASDEFID in the high word if there is a default
                  // button, and that button's id in the low word.
                  LRESULT defId = SendMessageA(d, DM_GETDEFID, 0, 0);
                  EXPECT_EQ(HIWORD(defId), DC_HASDEFID);
                  EXPECT_EQ(LOWORD(defId), ID_SEND);

                  RECT desktop;
                  RECT window;
                  GetWindowRect(GetDesktopWindow(), &desktop);
                  GetWindowRect(d, &window);
                  // The centre is taken from the desktop, not the owner: a window 400 wide on a
                  // desktop 1000 wide must start at 300.
                  EXPECT_EQ(window.left, ((desktop.right - desktop.left) - (window.right - window.left)) / 2);
                  EXPECT_EQ(window.top, ((desktop.bottom - desktop.top) - (window.bottom - window.top)) / 2);
                  PressKey(d, VK_RETURN);
              }});
    EXPECT_EQ(run.result, ID_SEND) << "Enter takes Retry";
}

TEST_F(ProblemScreen, IgnoresEscapeAndTheStandardCommandsAndClosesWithRegisterLater) {
    HWND first = NULL;
    // Captures first by reference, so it sees the handle stored later by the first step; each
    // later step thereby proves that the previous input left the same dialog open.
    auto stillOpen = [&](HWND d) {
        EXPECT_EQ(d, first) << "another dialog took input";
        EXPECT_TRUE(IsWindowVisible(d));
    };
    DialogRun run = Drive(DOVIRIR_ERR_TRANSMIT, {
                                                    [&](HWND d) {
                                                        first = d;
                                                        PressKey(d, VK_ESCAPE);
                                                    },
                                                    [&](HWND d) {
                                                        stillOpen(d);
                                                        PressCommand(d, IDOK);
                                                    },
                                                    [&](HWND d) {
                                                        stillOpen(d);
                                                        PressCommand(d, IDCANCEL);
                                                    },
                                                    [&](HWND d) {
                                                        stillOpen(d);
                                                        // The only input here that may end the screen, so
                                                        // the result below comes from closing the window.
                                                        RequestClose(d);
                                                    },
                                                });
    EXPECT_EQ(run.result, ID_REGISTER_LATER);
    EXPECT_FALSE(run.timedOut);
}

TEST_F(ProblemScreen, RetryPrintAndRegisterLaterEndItWithThemselves) {
    for (int command : {ID_SEND, ID_PRINT, ID_REGISTER_LATER}) {
        SCOPED_TRACE(command);
        DialogRun run = Drive(DOVIRIR_ERR_HANG_UP, {[&](HWND d) { Click(d, command); }});
        EXPECT_EQ(run.result, command);
    }
}

TEST_F(ProblemScreen, PassesOnMinusOneWhenItCannotBeCreated) {
    // Must be a named object that lives until Drive returns, since the screen is created inside
    // that call.
    const ModuleInstanceOverride noTemplates(GetModuleHandleA("kernel32.dll"));  // holds no such template
    // No steps are given, as no dialog appears to receive them.
    DialogRun run = Drive(DOVIRIR_ERR_FILE_IO, {});
    EXPECT_EQ(run.result, -1);
}

}  // namespace
