// The dialog driver itself, on a small in-memory dialog and on real
// screens: it must act inside the modal loop, see nested dialogs, run a step
// addressed to a screen only on that screen, hold Shift for its own key
// only, and never leave a test hanging.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <string.h>

#include <vector>

#include "state/module_state.h"
#include "dialog_driver.h"
#include "record/reg_record.h"
#include "resources/resource.h"
#include "screen_fixture.h"
#include "screens/forms.h"
#include "screens/simple_screens.h"

namespace {

// An in-memory template with one edit (id 10) and two buttons (ids 11, 12).
class TemplateBuilder {
public:
    void Word(WORD w) { words.push_back(w); }
    void Dword(DWORD d) {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void Text(const char* text) {
        for (const char* p = text; *p; ++p)
            Word(static_cast<WORD>(*p));
        Word(0);
    }
    void Align() {
        if (words.size() % 2)
            Word(0);
    }
    void Item(WORD id, WORD atom, DWORD style, short x, const char* text) {
        Align();
        Dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP | style);
        Dword(0);
        Word(static_cast<WORD>(x));
        Word(10);
        Word(40);
        Word(14);
        Word(id);
        Word(0xFFFF);
        Word(atom);
        Text(text);
        Word(0);
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words.data()); }

private:
    std::vector<WORD> words;
};

const DLGTEMPLATE* MakeTemplate() {
    static TemplateBuilder b;
    static bool made = false;
    if (!made) {
        made = true;
        b.Dword(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME);
        b.Dword(0);
        b.Word(3);
        b.Word(0);
        b.Word(0);
        b.Word(200);
        b.Word(60);
        b.Word(0);  // no menu
        b.Word(0);  // standard class
        b.Text("Trivial");
        b.Item(10, 0x0081, WS_BORDER | ES_AUTOHSCROLL, 5, "");
        b.Item(11, 0x0080, BS_PUSHBUTTON, 60, "OK");
        b.Item(12, 0x0080, BS_PUSHBUTTON, 110, "Nest");
    }
    return b.Get();
}

INT_PTR CALLBACK TrivialProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (message == WM_COMMAND) {
        WORD id = LOWORD(wParam);
        if (id == 11) {
            EndDialog(dialog, 1000 + GetWindowTextLengthA(GetDlgItem(dialog, 10)));
        } else if (id == 12) {
            MessageBoxA(dialog, "nested", "Nested", MB_OK);
        }
        return TRUE;
    }
    if (message == WM_CLOSE) {
        EndDialog(dialog, 77);
        return TRUE;
    }
    return FALSE;
}

INT_PTR ShowTrivial() {
    return DialogBoxIndirectParamA(GetModuleHandleA(NULL), MakeTemplate(), NULL, TrivialProc, 0);
}

TEST(DialogDriver, TypesAndClicksInsideTheModalLoop) {
    DialogRun run = RunDialogs(ShowTrivial, {
                                                [](HWND d) { TypeChars(GetDlgItem(d, 10), "hello"); },
                                                [](HWND d) {
                                                    EXPECT_EQ(GetItemText(d, 10), "hello");
                                                    Click(d, 11);
                                                },
                                            });
    EXPECT_EQ(run.result, 1005);
    ASSERT_EQ(run.screens.size(), 1u);
    EXPECT_EQ(run.screens[0], "Trivial");
}

TEST(DialogDriver, ActsOnANestedMessageBoxThenTheDialog) {
    DialogRun run = RunDialogs(ShowTrivial, {
                                                [](HWND d) { PressCommand(d, 12); },
                                                [](HWND box) {
                                                    EXPECT_EQ(Caption(box), "Nested");
                                                    PressCommand(box, IDOK);
                                                },
                                                [](HWND d) { RequestClose(d); },
                                            });
    EXPECT_EQ(run.result, 77);
    ASSERT_EQ(run.screens.size(), 3u);
    EXPECT_EQ(run.screens[1], "Nested");
    EXPECT_EQ(run.screens[2], "Trivial");
}

TEST(DialogDriver, EscapeGoesThroughTheDialogManager) {
    // IDCANCEL from Escape reaches the procedure, which ignores it; the
    // dialog stays open until the close request.
    DialogRun run = RunDialogs(ShowTrivial, {
                                                [](HWND d) { PressKey(d, VK_ESCAPE); },
                                                [](HWND d) {
                                                    EXPECT_TRUE(IsWindowVisible(d));
                                                    RequestClose(d);
                                                },
                                            });
    EXPECT_EQ(run.result, 77);
}

// The control that has the focus while the dialog is the active window
// (another program's window may hold the foreground for a moment).
int FocusWhenActive(HWND dialog) {
    int focus = 0;
    for (int attempt = 0; attempt < 50 && focus == 0; ++attempt) {
        SetForegroundWindow(dialog);
        focus = FocusId(dialog);
    }
    return focus;
}

TEST(DialogDriver, AStepForAScreenWaitsForItAndRunsOnlyOnIt) {
    DialogRun run =
        RunDialogs(ShowTrivial, {
                                    [](HWND d) { PressCommand(d, 12); },
                                    On(CaptionScreen("Nested"), [](HWND box) { PressCommand(box, IDOK); }),
                                    On(CaptionScreen("Trivial"), RequestClose),
                                });
    EXPECT_EQ(run.result, 77);
    EXPECT_FALSE(run.screenMissing);
    EXPECT_EQ(run.stepScreens, std::vector<std::string>({"Trivial", "Nested", "Trivial"}));
}

// A screen that never comes fails the run there, by name; the steps meant
// for later screens do not run on whatever is open instead.
TEST(DialogDriver, AScreenThatDoesNotComeFailsByNameAndRunsNoLaterStep) {
    bool laterStepRan = false;
    DialogRun run = {};
    EXPECT_NONFATAL_FAILURE(run = RunDialogs(ShowTrivial,
                                             {
                                                 On(CaptionScreen("Missing"), RequestClose),
                                                 [&](HWND d) {
                                                     laterStepRan = true;
                                                     RequestClose(d);
                                                 },
                                             }),
                            "\"Missing\" screen, which did not come; \"Trivial\" stayed open");
    EXPECT_TRUE(run.screenMissing);
    EXPECT_FALSE(laterStepRan);
    EXPECT_EQ(run.stepsRun, 0);
    EXPECT_EQ(run.result, -99);
}

// The grace period is time the dialog is open, in milliseconds.
TEST(DialogDriver, ADialogLeftOpenIsEndedAfterTheGracePeriod) {
    DialogRun run = {};
    const DWORD start = GetTickCount();
    EXPECT_NONFATAL_FAILURE(run = RunDialogs(ShowTrivial, {}), "\"Trivial\" left open with no step for it");
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_TRUE(run.timedOut);
    EXPECT_EQ(run.result, -99);
    EXPECT_GE(elapsed, DIALOG_GRACE_MS);
}

// Shift is held for its own key only: Shift+Tab goes back from the edit to
// the last button, the plain Tab after it forward again to the edit.
TEST(DialogDriver, ShiftIsHeldForItsKeyOnlyAndTheKeyboardStateIsGivenBack) {
    std::vector<int> focus;
    std::vector<bool> shiftDown;
    const auto note = [&](HWND d) {
        focus.push_back(FocusWhenActive(d));
        shiftDown.push_back(GetKeyState(VK_SHIFT) < 0);
    };
    RunDialogs(ShowTrivial, {
                                [&](HWND d) {
                                    note(d);
                                    PressKey(d, VK_TAB, true);
                                },
                                [&](HWND d) {
                                    note(d);
                                    PressKey(d, VK_TAB);
                                },
                                [&](HWND d) {
                                    note(d);
                                    PressKey(d, VK_TAB, true);
                                },
                                [&](HWND d) {
                                    note(d);
                                    RequestClose(d);
                                },
                            });
    EXPECT_EQ(focus, std::vector<int>({10, 12, 10, 12}));
    EXPECT_EQ(shiftDown, std::vector<bool>({false, false, false, false}));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "Shift is left down after the run";
}

// A screen addressed by its template is told apart from another screen
// with the same caption (the details form and the method screen).
TEST(DialogDriver, ATemplateNamesItsScreenAndNoOtherWithTheSameCaption) {
    ScreenFixture screens;
    RegRecord& record = screens.record;
    const HWND owner = screens.owner;
    struct Case {
        int templateId;
        int (*show)(HWND owner, RegRecord* record);
        int ending;
    };
    const Case cases[] = {
        {DLG_DETAILS,
         [](HWND o, RegRecord* r) {
             int missing = 0;
             return ShowDetailsForm(o, r, &missing);
         },
         ID_REGISTER_NOW},
        {DLG_METHOD, ShowMethod, ID_REGISTER_LATER},
        {DLG_WELCOME, ShowWelcome, ID_REGISTER_LATER},
    };
    const int allScreens[] = {DLG_WELCOME, DLG_DETAILS, DLG_REQUIRED,     DLG_METHOD, DLG_HARDWARE,
                              DLG_PROBLEM, DLG_SUCCESS, DLG_OUTSIDE_LINE, DLG_STATUS, DLG_REMINDER};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateId);
        RunDialogs([&] { return static_cast<INT_PTR>(c.show(owner, &record)); }, {[&](HWND d) {
                       for (int id : allScreens) {
                           EXPECT_EQ(IsScreen(d, TemplateScreen(id, "screen")), id == c.templateId)
                               << "template " << id;
                       }
                       Click(d, c.ending);
                   }});
    }
}

}  // namespace
