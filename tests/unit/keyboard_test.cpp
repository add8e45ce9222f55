// Every screen used with the keyboard alone, through real key messages that
// the dialog manager of the screen's modal loop handles: Tab reaches every
// field, every push button and every group of radio buttons, the arrow keys
// reach each button of a group, and Enter on a focused push button presses
// it. On the forms the Enter walk between fields still skips every button.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "state/module_state.h"
#include "delivery/transmission.h"
#include "dialog_driver.h"
#include "fixed_text.h"
#include "record/reg_record.h"
#include "required_fields.h"
#include "resources/resource.h"
#include "screen_fixture.h"
#include "screen_shows.h"
#include "screens/forms.h"
#include "screens/simple_screens.h"
#include "survey/hardware_screen.h"
#include "record/sound_cards_text.h"

namespace {

struct PushButton {
    int id;
    int result;  // what the screen ends with when the button is pressed
};

struct KeyboardScreen {
    const char* name;
    int (*show)(HWND owner, RegRecord* record);
    std::vector<int> fields;                    // edit controls
    std::vector<std::vector<int>> radioGroups;  // each group's buttons in template order
    std::vector<PushButton> buttons;
    // Enter presses a button that the mouse left focused. Not on a screen
    // without a default push button: there Enter is then the standard
    // command 1, which leaves such a screen open.
    bool enterAfterMouse = true;
};

void PrintTo(const KeyboardScreen& s, std::ostream* os) { *os << s.name; }

// The record is filled (see the fixture), so both forms end on OK: the
// details form with 0 (nothing required is missing).
const KeyboardScreen Screens[] = {
    {"Welcome",
     ShowWelcome,
     {},
     {},
     {{ID_REGISTER_NOW, ID_REGISTER_NOW}, {ID_REGISTER_LATER, ID_REGISTER_LATER}}},
    {"Details",
     ShowDetails,
     {IDC_INTERNET, IDC_FIRST_NAME, IDC_LAST_NAME, IDC_ADDRESS, IDC_CITY, IDC_STATE, IDC_ZIP, IDC_COUNTRY,
      IDC_PHONE, IDC_MONTH, IDC_DAY, IDC_YEAR, IDC_AGE},
     {{IDC_MALE, IDC_FEMALE}, {IDC_STORE, IDC_MAIL_ORDER, IDC_ONLINE, IDC_OTHER_PLACE}},
     {{ID_REGISTER_NOW, 0}}},
    {"Required",
     ShowRequired,
     {IDC_FIRST_NAME, IDC_LAST_NAME, IDC_ADDRESS, IDC_CITY, IDC_STATE, IDC_ZIP},
     {},
     {{ID_REGISTER_NOW, ID_REGISTER_NOW}}},
    {"Hardware",
     ShowHardware,
     {},
     {{IDC_SOUND_ENSONIQ, IDC_SOUND_GRAVIS, IDC_SOUND_MEDIA_VISION, IDC_SOUND_ROLAND, IDC_SOUND_BLASTER,
       IDC_SOUND_OTHER, IDC_SOUND_NONE},
      {IDC_INCLUDE_YES, IDC_INCLUDE_NO},
      {IDC_DISCLOSE_YES, IDC_DISCLOSE_NO}},
     {{IDOK, IDOK}}},
    {"Method",
     ShowMethod,
     {},
     {},
     {{ID_REGISTER_LATER, ID_REGISTER_LATER}, {ID_PRINT, ID_PRINT}, {ID_SEND, ID_SEND}},
     false},
    {"OutsideLine",
     ShowOutsideLine,
     {IDC_PREFIX},
     {{IDC_DIAL_ONE, IDC_NO_DIAL_ONE}},
     {{ID_CONTINUE, ID_CONTINUE}}},
    {"Problem",
     ShowProblemOfNoModem,
     {},
     {},
     {{ID_SEND, ID_SEND}, {ID_PRINT, ID_PRINT}, {ID_REGISTER_LATER, ID_REGISTER_LATER}}},
    {"Success", ShowSuccess, {}, {}, {{ID_CONTINUE, ID_CONTINUE}, {ID_PRINT, ID_PRINT}}},
    {"Reminder", ShowReminder, {}, {}, {{ID_CONTINUE, ID_CONTINUE}, {ID_PRINT, ID_PRINT}}},
};

// Enough key presses to go round any screen's tab order twice.
const int PRESSES = 40;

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

bool Contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A record as the flow hands it to the screens, the six required fields and
// a survey filled in, and a hidden host window that owns the screens.
class KeyboardFixture : public testing::Test, public ScreenFixture {
protected:
    void SetUp() override { ResetRecord(); }
    void TearDown() override { discloseToThirdParties = 1; }

    // Each run of a screen starts from the same record: a screen left with
    // OK stores its answers, which would change the next run's check marks.
    void ResetRecord() {
        memset(&record, 0, sizeof record);
        Put(record.productName, "Testbed Racer");
        Put(record.regNumber, "18005550123");
        FillRequiredFields(&record);
        Put(record.cpuName, "80486");
        Put(record.configCode, "XX3161121611");
        record.hardwareIncluded = 1;
        discloseToThirdParties = 1;
    }
};

class Keyboard : public KeyboardFixture, public testing::WithParamInterface<KeyboardScreen> {
protected:
    DialogRun Drive(const std::vector<DialogStep>& steps) {
        const KeyboardScreen& screen = GetParam();
        ResetRecord();
        return RunDialogs([&] { return static_cast<INT_PTR>(screen.show(owner, &record)); }, steps);
    }

    // Presses Tab up to PRESSES times, noting where the focus is before
    // each press; then ends the screen with its first button's command.
    // The rectangle of each control visited is kept in rects.
    std::vector<int> FocusOverTabs() {
        std::vector<int> visited;
        std::vector<DialogStep> steps;
        for (int i = 0; i < PRESSES; ++i) {
            steps.push_back([&](HWND d) {
                visited.push_back(FocusWhenActive(d));
                GetWindowRect(GetDlgItem(d, visited.back()), &rects[visited.back()]);
                PressKey(d, VK_TAB);
            });
        }
        const int ending = GetParam().buttons.front().id;
        steps.push_back([ending](HWND d) { PressCommand(d, ending); });
        DialogRun run = Drive(steps);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.screens.size(), 1u);
        return visited;
    }

    std::map<int, RECT> rects;
};

TEST_P(Keyboard, TabReachesEveryFieldPushButtonAndRadioGroup) {
    const KeyboardScreen& screen = GetParam();
    const std::vector<int> visited = FocusOverTabs();
    const std::set<int> reached(visited.begin(), visited.end());
    for (int field : screen.fields) {
        EXPECT_EQ(reached.count(field), 1u) << "field " << field << " is not reached with Tab";
    }
    for (const PushButton& button : screen.buttons) {
        EXPECT_EQ(reached.count(button.id), 1u) << "button " << button.id << " is not reached with Tab";
    }
    for (const std::vector<int>& group : screen.radioGroups) {
        int inGroup = 0;
        for (int id : group) {
            inGroup += static_cast<int>(reached.count(id));
        }
        EXPECT_EQ(inGroup, 1) << "the group of button " << group.front()
                              << " is reached with Tab through exactly one of its buttons";
    }
    // Nothing else takes the focus: no static, no group box.
    for (int id : reached) {
        bool known = Contains(screen.fields, id);
        for (const PushButton& button : screen.buttons) {
            known = known || button.id == id;
        }
        for (const std::vector<int>& group : screen.radioGroups) {
            known = known || Contains(group, id);
        }
        EXPECT_TRUE(known) << "Tab stops on control " << id;
    }
}

// Whether b comes after a as the eye reads the screen: further down, or on
// the same line (their heights overlap) and further right.
bool ComesAfter(const RECT& a, const RECT& b) {
    const bool sameLine = b.top < a.bottom && a.top < b.bottom;
    return sameLine ? b.left > a.left : b.top >= a.bottom;
}

// One round of Tab, from the control at the top left, runs top to bottom
// and left to right over the controls' rectangles.
TEST_P(Keyboard, TabFollowsTheVisualOrder) {
    const std::vector<int> visited = FocusOverTabs();
    ASSERT_FALSE(visited.empty());
    const auto again = std::find(visited.begin() + 1, visited.end(), visited.front());
    ASSERT_NE(again, visited.end()) << "Tab does not come round";
    std::vector<int> round(visited.begin(), again);
    const auto first = std::min_element(round.begin(), round.end(), [&](int a, int b) {
        return rects[a].top != rects[b].top ? rects[a].top < rects[b].top : rects[a].left < rects[b].left;
    });
    std::rotate(round.begin(), first, round.end());
    for (size_t i = 1; i < round.size(); ++i) {
        EXPECT_TRUE(ComesAfter(rects[round[i - 1]], rects[round[i]]))
            << "Tab goes from control " << round[i - 1] << " to " << round[i] << ", which stands before it";
    }
}

// Where Tab first puts the focus on one of the controls: the number of Tab
// presses from the screen's initial focus, or -1.
int TabsTo(const std::vector<int>& visited, const std::vector<int>& ids) {
    for (size_t i = 0; i < visited.size(); ++i) {
        if (Contains(ids, visited[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// In each group: Tab to the group, then the arrow keys go forward through
// every button of it and back again, never leaving the group.
TEST_P(Keyboard, ArrowKeysReachEveryButtonOfAGroup) {
    const KeyboardScreen& screen = GetParam();
    const std::vector<int> visited = FocusOverTabs();
    for (const std::vector<int>& group : screen.radioGroups) {
        SCOPED_TRACE("group of button " + std::to_string(group.front()));
        const int tabs = TabsTo(visited, group);
        ASSERT_GE(tabs, 0) << "Tab never reaches the group";
        std::vector<int> forward;
        std::vector<int> backward;
        std::vector<DialogStep> steps(tabs, [](HWND d) { PressKey(d, VK_TAB); });
        for (size_t i = 0; i < group.size(); ++i) {
            steps.push_back([&](HWND d) {
                forward.push_back(FocusWhenActive(d));
                PressKey(d, VK_DOWN);
            });
        }
        for (size_t i = 0; i < group.size(); ++i) {
            steps.push_back([&](HWND d) {
                backward.push_back(FocusWhenActive(d));
                PressKey(d, VK_UP);
            });
        }
        steps.push_back([&](HWND d) { PressCommand(d, screen.buttons.front().id); });
        DialogRun run = Drive(steps);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(std::set<int>(forward.begin(), forward.end()), std::set<int>(group.begin(), group.end()));
        EXPECT_EQ(std::set<int>(backward.begin(), backward.end()), std::set<int>(group.begin(), group.end()));
    }
}

// Tab until the button has the focus, then Enter: the screen ends with the
// button's result.
TEST_P(Keyboard, EnterPressesTheFocusedPushButton) {
    const KeyboardScreen& screen = GetParam();
    const std::vector<int> visited = FocusOverTabs();
    for (const PushButton& button : screen.buttons) {
        SCOPED_TRACE("button " + std::to_string(button.id));
        const int tabs = TabsTo(visited, {button.id});
        ASSERT_GE(tabs, 0) << "Tab never reaches the button";
        std::vector<DialogStep> steps(tabs, [](HWND d) { PressKey(d, VK_TAB); });
        steps.push_back([button](HWND d) {
            EXPECT_EQ(FocusWhenActive(d), button.id);
            PressKey(d, VK_RETURN);
        });
        DialogRun run = Drive(steps);
        EXPECT_FALSE(run.timedOut) << "the screen stayed open after Enter on the button";
        EXPECT_EQ(run.result, button.result);
        EXPECT_EQ(run.screens.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, Keyboard, testing::ValuesIn(Screens),
                         [](const testing::TestParamInfo<KeyboardScreen>& p) { return p.param.name; });

// The Enter walk of the details form, with the purchase-place buttons now a
// tab stop: every field in tab order and round again, never a button, and
// Shift+Enter back; Tab from the last field goes on to the buttons.
class DetailsKeyboard : public KeyboardFixture {};

TEST_F(DetailsKeyboard, EnterWalksTheFieldsOnlyAndTabTheButtonsToo) {
    const std::vector<int> fields = {IDC_INTERNET, IDC_FIRST_NAME, IDC_LAST_NAME, IDC_ADDRESS, IDC_CITY,
                                     IDC_STATE,    IDC_ZIP,        IDC_COUNTRY,   IDC_PHONE,   IDC_MONTH,
                                     IDC_DAY,      IDC_YEAR,       IDC_AGE,       IDC_INTERNET};
    std::vector<int> walked;
    std::vector<int> tabbed;
    std::vector<DialogStep> steps;
    // Enter from each field, round to the first again; there Shift+Enter.
    for (size_t i = 0; i < fields.size(); ++i) {
        const bool last = i + 1 == fields.size();
        steps.push_back([&walked, last](HWND d) {
            walked.push_back(FocusWhenActive(d));
            PressKey(d, VK_RETURN, last);
        });
    }
    // From Age (Shift+Enter went back to it): Tab on round the buttons.
    for (int i = 0; i < 5; ++i) {
        steps.push_back([&](HWND d) {
            tabbed.push_back(FocusWhenActive(d));
            PressKey(d, VK_TAB);
        });
    }
    steps.push_back([&](HWND d) {
        tabbed.push_back(FocusWhenActive(d));
        PressCommand(d, ID_REGISTER_NOW);
    });
    DialogRun run = RunDialogs(
        [&] {
            int missing = -1;
            return static_cast<INT_PTR>(ShowDetailsForm(owner, &record, &missing));
        },
        steps);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(walked, fields);
    EXPECT_EQ(tabbed, (std::vector<int>{IDC_AGE, IDC_MALE, IDC_STORE, ID_REGISTER_NOW, IDC_INTERNET,
                                        IDC_FIRST_NAME}));
}

// A push button can hold the focus without the dialog manager having moved
// it there: the mouse pressed on it and released outside it (no click).
// Enter then presses it as well.
TEST_P(Keyboard, EnterPressesAButtonFocusedByTheMouse) {
    const KeyboardScreen& screen = GetParam();
    if (!screen.enterAfterMouse) {
        GTEST_SKIP() << "no default push button";
    }
    for (const PushButton& button : screen.buttons) {
        SCOPED_TRACE("button " + std::to_string(button.id));
        DialogRun run = Drive({
            [button](HWND d) {
                HWND control = GetDlgItem(d, button.id);
                PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
                PostMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(-200, -200));
            },
            [button](HWND d) {
                EXPECT_EQ(FocusWhenActive(d), button.id);
                PressKey(d, VK_RETURN);
            },
        });
        EXPECT_FALSE(run.timedOut) << "the screen stayed open after Enter on the button";
        EXPECT_EQ(run.result, button.result);
    }
}

}  // namespace
