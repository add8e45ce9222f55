// The five simple screens, driven the way a user drives them: which commands
// end each screen and with what result, what Escape, Enter and a close
// request do, where the focus starts, where the screen is placed, the
// product name in the texts, and the dial string that the outside-line
// screen writes from what the user entered.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "state/module_state.h"
#include "dialog_driver.h"
#include "dialog_template.h"
#include "fixed_text.h"
#include "record/reg_record.h"
#include "resource_script.h"
#include "resources/resource.h"
#include "screen_fixture.h"
#include "screens/simple_screens.h"
#include "module_instance_override.h"

namespace {

typedef int (*ShowFunction)(HWND owner, RegRecord* record);

const char RegNumber[] = "18005550123";  // 11 characters

struct ScreenCase {
    const char* name;
    ShowFunction show;
    int templateId;                       // its caption is the resource script's
    short templateWidth, templateHeight;  // dialog units
    std::vector<int> endingCommands;
    int closeResult;
    int initialFocus;
    int defaultButton;  // 0: no default push button
    int enterResult;    // Enter on the freshly opened screen; 0: it stays open
    bool keepsRecord;   // record in the user data slot
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

const ScreenCase Screens[] = {
    {"Welcome",
     ShowWelcome,
     DLG_WELCOME,
     299,
     162,
     {ID_REGISTER_NOW, ID_REGISTER_LATER},
     ID_REGISTER_LATER,
     ID_REGISTER_NOW,
     ID_REGISTER_NOW,
     ID_REGISTER_NOW,
     true},
    // No default push button: Enter presses the button that has the focus,
    // Send on the freshly opened screen.
    {"Method",
     ShowMethod,
     DLG_METHOD,
     286,
     191,
     {ID_SEND, ID_PRINT, ID_REGISTER_LATER},
     ID_REGISTER_LATER,
     ID_SEND,
     0,
     ID_SEND,
     true},
    {"OutsideLine",
     ShowOutsideLine,
     DLG_OUTSIDE_LINE,
     237,
     163,
     {ID_CONTINUE},
     ID_REGISTER_LATER,
     IDC_PREFIX,
     ID_CONTINUE,
     ID_CONTINUE,
     true},
    {"Success",
     ShowSuccess,
     DLG_SUCCESS,
     217,
     83,
     {ID_PRINT, ID_CONTINUE},
     ID_REGISTER_LATER,
     ID_PRINT,
     ID_PRINT,
     ID_PRINT,
     false},
    // No Register Later on the reminder: closing it goes on.
    {"Reminder",
     ShowReminder,
     DLG_REMINDER,
     246,
     138,
     {ID_PRINT, ID_CONTINUE},
     ID_CONTINUE,
     ID_CONTINUE,
     ID_CONTINUE,
     ID_CONTINUE,
     false},
};

// A fresh record as the flow hands it to the screens, and a hidden host
// window that owns them.
class SimpleScreenFixture : public ScreenFixture {
public:
    SimpleScreenFixture() {
        Put(record.productName, "Testbed Racer");
        Put(record.regNumber, RegNumber);
    }

    DialogRun Drive(ShowFunction show, const std::vector<DialogStep>& steps) {
        return RunDialogs([&] { return static_cast<INT_PTR>(show(owner, &record)); }, steps);
    }
};

class SimpleScreen : public testing::TestWithParam<ScreenCase>, public SimpleScreenFixture {};

TEST_P(SimpleScreen, IgnoresEscapeAndTheStandardCommandsAndClosesWithItsResult) {
    const ScreenCase& c = GetParam();
    HWND first = NULL;
    auto stillOpen = [&](HWND d) {
        EXPECT_EQ(d, first) << "another dialog took input";
        EXPECT_TRUE(IsWindowVisible(d));
    };
    DialogRun run = Drive(c.show, {
                                      [&](HWND d) {
                                          first = d;
                                          EXPECT_EQ(Caption(d), ScriptTemplate(c.templateId).caption);
                                          EXPECT_EQ(GetWindow(d, GW_OWNER), owner);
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
                                          RequestClose(d);
                                      },
                                  });
    EXPECT_EQ(run.result, c.closeResult);
    EXPECT_FALSE(run.timedOut);
}

TEST_P(SimpleScreen, EachOfItsCommandsEndsItWithThatCommand) {
    const ScreenCase& c = GetParam();
    for (int command : c.endingCommands) {
        SCOPED_TRACE(command);
        DialogRun run = Drive(c.show, {[&](HWND d) { Click(d, command); }});
        EXPECT_EQ(run.result, command);
    }
}

TEST_P(SimpleScreen, StartsWithItsFocusAndDefaultButtonAndEnterTakesThem) {
    const ScreenCase& c = GetParam();
    std::vector<DialogStep> steps = {[&](HWND d) {
        EXPECT_EQ(FocusId(d), c.initialFocus);
        LRESULT defId = SendMessageA(d, DM_GETDEFID, 0, 0);
        if (c.defaultButton != 0) {
            EXPECT_EQ(HIWORD(defId), DC_HASDEFID);
            EXPECT_EQ(LOWORD(defId), c.defaultButton);
        } else {
            // The dialog manager reports IDOK, which names no control here.
            EXPECT_TRUE(HIWORD(defId) != DC_HASDEFID || GetDlgItem(d, LOWORD(defId)) == NULL)
                << "default button " << LOWORD(defId);
        }
        PressKey(d, VK_RETURN);
    }};
    if (c.enterResult == 0) {
        steps.push_back([](HWND d) {
            EXPECT_TRUE(IsWindowVisible(d));
            RequestClose(d);
        });
    }
    DialogRun run = Drive(c.show, steps);
    EXPECT_EQ(run.result, c.enterResult != 0 ? c.enterResult : c.closeResult);
}

TEST_P(SimpleScreen, IsCentredOnTheDesktopAtItsTemplateSize) {
    const ScreenCase& c = GetParam();
    Drive(c.show, {[&](HWND d) {
              RECT desktop;
              RECT window;
              RECT client;
              GetWindowRect(GetDesktopWindow(), &desktop);
              GetWindowRect(d, &window);
              GetClientRect(d, &client);
              RECT expected = {0, 0, c.templateWidth, c.templateHeight};
              MapDialogRect(d, &expected);
              EXPECT_EQ(client.right, expected.right);
              EXPECT_EQ(client.bottom, expected.bottom);
              const int width = window.right - window.left;
              const int height = window.bottom - window.top;
              EXPECT_EQ(window.left, ((desktop.right - desktop.left) - width) / 2);
              EXPECT_EQ(window.top, ((desktop.bottom - desktop.top) - height) / 2);
              RequestClose(d);
          }});
}

TEST_P(SimpleScreen, PassesOnMinusOneWhenItCannotBeCreated) {
    const ScreenCase& c = GetParam();
    const ModuleInstanceOverride noTemplates(GetModuleHandleA("kernel32.dll"));  // holds no such template
    DialogRun run = Drive(c.show, {});
    EXPECT_EQ(run.result, -1);
}

// The screens that keep the record keep it in the dialog's user data slot,
// where later code of the screen (and of the forms) reads it.
class ScreenRecord : public testing::Test, public SimpleScreenFixture {};

TEST_F(ScreenRecord, IsKeptInTheUserDataSlot) {
    for (const ScreenCase& c : Screens) {
        if (!c.keepsRecord) {
            continue;
        }
        SCOPED_TRACE(c.name);
        Drive(c.show, {[&](HWND d) {
                  EXPECT_EQ(GetWindowLongPtrA(d, DWLP_USER), reinterpret_cast<LONG_PTR>(&record));
                  RequestClose(d);
              }});
    }
}

// Once the user moves the focus with Tab, Enter presses the button that has
// it; the tab order runs down the screen, Send, Print, Register Later, and
// wraps.
class MethodScreen : public testing::Test, public SimpleScreenFixture {};

TEST_F(MethodScreen, EnterPressesTheButtonTheUserTabbedTo) {
    DialogRun run = Drive(ShowMethod, {
                                          [](HWND d) { PressKey(d, VK_TAB); },
                                          [](HWND d) {
                                              EXPECT_EQ(FocusId(d), ID_PRINT);
                                              PressKey(d, VK_TAB);
                                          },
                                          [](HWND d) {
                                              EXPECT_EQ(FocusId(d), ID_REGISTER_LATER);
                                              PressKey(d, VK_TAB);
                                          },
                                          [](HWND d) {
                                              EXPECT_EQ(FocusId(d), ID_SEND);
                                              PressKey(d, VK_TAB);
                                          },
                                          [](HWND d) {
                                              EXPECT_EQ(FocusId(d), ID_PRINT);
                                              PressKey(d, VK_RETURN);
                                          },
                                      });
    EXPECT_EQ(run.result, ID_PRINT);
}

INSTANTIATE_TEST_SUITE_P(Screens, SimpleScreen, testing::ValuesIn(Screens),
                         [](const testing::TestParamInfo<ScreenCase>& p) { return p.param.name; });

// --- The product name in the texts --------------------------------------------

const char ThirtyCharacterName[] = "Galactic Harbour Pilots Deluxe";

struct ProductTextCase {
    const char* name;
    ShowFunction show;
    int templateId;
    int controlId;
    const char* completed;
};

void PrintTo(const ProductTextCase& c, std::ostream* os) { *os << c.name; }

const ProductTextCase ProductTexts[] = {
    {"Method", ShowMethod, DLG_METHOD, IDC_METHOD_TEXT,
     "Please choose a method to register Galactic Harbour Pilots Deluxe."},
    {"Success", ShowSuccess, DLG_SUCCESS, IDC_PRODUCT_TEXT,
     "Your copy of Galactic Harbour Pilots Deluxe is now registered!  Thank you for your time and we hope you "
     "enjoy our product."},
    {"Reminder", ShowReminder, DLG_REMINDER, IDC_PRODUCT_TEXT,
     "To register your copy of Galactic Harbour Pilots Deluxe, please either:"},
};

// The text of every control of the screen against the template, in template
// order, with the text of completedId expected to read completed.
void ExpectTexts(HWND screen, const DialogTemplate& expected, int completedId, const char* completed) {
    size_t index = 0;
    for (HWND child = GetWindow(screen, GW_CHILD); child != NULL;
         child = GetWindow(child, GW_HWNDNEXT), ++index) {
        ASSERT_LT(index, expected.items.size());
        const DialogItem& item = expected.items[index];
        // Control identifiers are 16 bits: IDC_STATIC reads back as 0xFFFF.
        ASSERT_EQ(GetDlgCtrlID(child), static_cast<WORD>(item.id)) << "control " << index;
        if (item.id == completedId) {
            EXPECT_EQ(GetText(child), completed);
        } else {
            EXPECT_EQ(GetText(child), item.title.name) << "control " << index << " (id " << item.id << ")";
        }
    }
    EXPECT_EQ(index, expected.items.size());
}

class ProductText : public testing::TestWithParam<ProductTextCase>, public SimpleScreenFixture {};

// Every control shows its template text, except the one sentence that gets
// the product name.
TEST_P(ProductText, CompletesTheSentenceAndLeavesEveryOtherTextAlone) {
    const ProductTextCase& c = GetParam();
    ASSERT_EQ(strlen(ThirtyCharacterName), 30u);
    Put(record.productName, ThirtyCharacterName);
    DialogTemplate expected;
    std::string error;
    ASSERT_TRUE(LoadDialogTemplate(moduleInstance, c.templateId, &expected, &error)) << error;

    Drive(c.show, {[&](HWND d) {
              ExpectTexts(d, expected, c.controlId, c.completed);
              RequestClose(d);
          }});
}

INSTANTIATE_TEST_SUITE_P(Screens, ProductText, testing::ValuesIn(ProductTexts),
                         [](const testing::TestParamInfo<ProductTextCase>& p) { return p.param.name; });

// --- The outside-line screen's dial string --------------------------------------

typedef void (*UserActions)(HWND screen);

struct DialCase {
    const char* name;
    const char* previousDialString;
    UserActions actions;  // what the user does; ends the screen
    int expectedResult;
    std::string expectedDialString;
};

void PrintTo(const DialCase& c, std::ostream* os) { *os << c.name; }

HWND Prefix(HWND screen) { return GetDlgItem(screen, IDC_PREFIX); }

const DialCase DialCases[] = {
    {"NineWithTheDefaultOne", "",
     [](HWND d) {
         TypeChars(Prefix(d), "9");
         Click(d, ID_CONTINUE);
     },
     ID_CONTINUE, std::string("9,1") + RegNumber},
    {"NoPrefixAndNoOne", "",
     [](HWND d) {
         Click(d, IDC_NO_DIAL_ONE);
         Click(d, ID_CONTINUE);
     },
     ID_CONTINUE, RegNumber},
    {"NoPrefixWithTheOne", "", [](HWND d) { Click(d, ID_CONTINUE); }, ID_CONTINUE,
     std::string("1") + RegNumber},
    {"NineAndNoOne", "",
     [](HWND d) {
         TypeChars(Prefix(d), "9");
         Click(d, IDC_NO_DIAL_ONE);
         Click(d, ID_CONTINUE);
     },
     ID_CONTINUE, std::string("9,") + RegNumber},
    {"SpacesCountAsAPrefix", "",
     [](HWND d) {
         TypeChars(Prefix(d), "   ");
         Click(d, ID_CONTINUE);
     },
     ID_CONTINUE, std::string("   ,1") + RegNumber},
    {"OneChosenAgainAfterNoOne", "",
     [](HWND d) {
         Click(d, IDC_NO_DIAL_ONE);
         Click(d, IDC_DIAL_ONE);
         TypeChars(Prefix(d), "8");
         Click(d, ID_CONTINUE);
     },
     ID_CONTINUE, std::string("8,1") + RegNumber},
    {"EnterInThePrefixFieldContinues", "",
     [](HWND d) {
         TypeChars(Prefix(d), "9");
         PressKey(d, VK_RETURN);
     },
     ID_CONTINUE, std::string("9,1") + RegNumber},
    {"ContinueReplacesAnEarlierDialString", "7,15551234", [](HWND d) { Click(d, ID_CONTINUE); }, ID_CONTINUE,
     std::string("1") + RegNumber},
    // Leaving by a close request writes nothing.
    {"CloseInAFreshRegistration", "",
     [](HWND d) {
         TypeChars(Prefix(d), "9");
         RequestClose(d);
     },
     ID_REGISTER_LATER, ""},
    {"CloseKeepsAnEarlierDialString", "7,15551234",
     [](HWND d) {
         TypeChars(Prefix(d), "9");
         Click(d, IDC_NO_DIAL_ONE);
         RequestClose(d);
     },
     ID_REGISTER_LATER, "7,15551234"},
};

class DialString : public testing::TestWithParam<DialCase>, public SimpleScreenFixture {};

TEST_P(DialString, IsComposedFromWhatTheUserEntered) {
    const DialCase& c = GetParam();
    Put(record.dialString, c.previousDialString);
    DialogRun run = Drive(ShowOutsideLine, {
                                               [](HWND d) {
                                                   EXPECT_EQ(GetItemText(d, IDC_PREFIX), "");
                                                   EXPECT_TRUE(IsChecked(d, IDC_DIAL_ONE));
                                                   EXPECT_FALSE(IsChecked(d, IDC_NO_DIAL_ONE));
                                               },
                                               [&](HWND d) { c.actions(d); },
                                           });
    EXPECT_EQ(run.result, c.expectedResult);
    EXPECT_EQ(std::string(record.dialString), c.expectedDialString);
}

INSTANTIATE_TEST_SUITE_P(OutsideLine, DialString, testing::ValuesIn(DialCases),
                         [](const testing::TestParamInfo<DialCase>& p) { return p.param.name; });

// The bound: prefix, comma, "1" and the registration number always fit into
// dialString's 49 characters.
class DialStringBound : public testing::Test, public SimpleScreenFixture {
protected:
    // Types far more than the field takes, then Continue; returns what the
    // field held.
    std::string TypeLongPrefixAndContinue(bool dialOne) {
        std::string held;
        Drive(ShowOutsideLine, {[&](HWND d) {
                  TypeChars(Prefix(d), std::string(80, '8').c_str());
                  held = GetItemText(d, IDC_PREFIX);
                  if (!dialOne) {
                      Click(d, IDC_NO_DIAL_ONE);
                  }
                  Click(d, ID_CONTINUE);
              }});
        return held;
    }
};

TEST_F(DialStringBound, TheLongestPrefixTheFieldTakesFillsTheDialStringExactly) {
    std::string held = TypeLongPrefixAndContinue(true);
    EXPECT_EQ(held, std::string(49 - 2 - strlen(RegNumber), '8')) << "typing past the limit is refused";
    EXPECT_EQ(std::string(record.dialString), held + ",1" + RegNumber);
    EXPECT_EQ(strlen(record.dialString), 49u);
}

TEST_F(DialStringBound, AThirtyNineCharacterNumberStillLeavesRoomForAPrefix) {
    const std::string number(39, '5');
    Put(record.regNumber, number.c_str());
    for (bool dialOne : {true, false}) {
        SCOPED_TRACE(dialOne ? "dial 1" : "do not dial 1");
        std::string held = TypeLongPrefixAndContinue(dialOne);
        EXPECT_EQ(held, std::string(8, '8'));
        EXPECT_EQ(std::string(record.dialString), held + (dialOne ? ",1" : ",") + number);
        EXPECT_LE(strlen(record.dialString), 49u);
    }
}

// Text put into the field by a program rather than typed is not held back by
// the field's limit; the composition is bounded all the same, keeps the
// number whole and touches nothing beyond dialString.
TEST_F(DialStringBound, APrefixSetPastTheLimitIsShortenedAndTheNumberKeptWhole) {
    const std::string number(39, '5');
    Put(record.regNumber, number.c_str());
    memset(record.productIniPath, '#', sizeof record.productIniPath);
    Drive(ShowOutsideLine, {[](HWND d) {
              SetText(d, IDC_PREFIX, std::string(300, '8').c_str());
              Click(d, ID_CONTINUE);
          }});
    ASSERT_EQ(memchr(record.dialString, '\0', sizeof record.dialString), record.dialString + 49);
    EXPECT_EQ(std::string(record.dialString), std::string(8, '8') + ",1" + number);
    EXPECT_EQ(record.productIniPath[0], '#');
}

}  // namespace
