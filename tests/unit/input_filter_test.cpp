// The input filter: which characters each class takes (on the rule itself
// and typed into real edit controls), the capitalisation of the first letter
// of words, the date boxes' digits-only rule, and the Enter-key walk through
// the details form.
#include <gtest/gtest.h>

#include <windows.h>

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "state/module_state.h"
#include "dialog_driver.h"
#include "fixed_text.h"
#include "form_harness.h"
#include "record/reg_record.h"
#include "resources/resource.h"
#include "screen_fixture.h"
#include "screens/field_table_text.h"
#include "screens/forms.h"
#include "screens/input_filter.h"
#include "screens/input_filter_text.h"

namespace {

// --- The rule of each class ---------------------------------------------------

// One character and whether each class takes it, classes 0 to 7 from left to
// right: NONE, ANY, POSTAL, NAME, DIGITS, CAPITALISE, PHONE, WORD.
struct CharCase {
    unsigned char code;
    const char* acceptedByClass;
};

void PrintTo(const CharCase& c, std::ostream* os) { *os << "code " << static_cast<int>(c.code); }

const CharCase CharCases[] = {
    {'a', "11110101"},
    {'Z', "11110101"},
    {'x', "11110111"},
    {'X', "11110111"},
    {'0', "11101111"},
    {'5', "11101111"},
    {' ', "11110110"},
    {'-', "11100111"},
    {'.', "11000111"},
    {',', "11000101"},
    {'(', "11000110"},
    {')', "11000110"},
    {'/', "11000110"},
    {'#', "11000100"},
    {'\'', "11000100"},
    {':', "11000100"},
    {'~', "11000100"},
    {'!', "11000100"},
    {0x80, "11111111"},
    {0xE9, "11111111"},
    // In code page 1252, s caron and S caron: their UTF-16 codes (U+0161,
    // U+0160) end in the bytes of 'a' and '`', which must not be taken for them.
    {0x9A, "11111111"},
    {0x8A, "11111111"},
    {0xFF, "11111111"},
    {'\b', "11111111"},
    {'\t', "11110111"},
    {'\r', "11110111"},
    {127, "11111111"},
    {0x1B, "11111111"},
};

class FilterRuleCase : public testing::TestWithParam<CharCase> {};

TEST_P(FilterRuleCase, EachClassTakesOrRefusesTheCharacter) {
    const CharCase& c = GetParam();
    for (int filterClass = 0; filterClass < FILTER_CLASS_COUNT; ++filterClass) {
        EXPECT_EQ(FilterAccepts(filterClass, c.code), c.acceptedByClass[filterClass] == '1')
            << "class " << filterClass;
    }
    // A class outside 0 to 7 filters nothing.
    EXPECT_TRUE(FilterAccepts(8, c.code));
    EXPECT_TRUE(FilterAccepts(-1, c.code));
}

INSTANTIATE_TEST_SUITE_P(Characters, FilterRuleCase, testing::ValuesIn(CharCases));

TEST(FilterRules, OnlyNameAndAddressClassesCapitalise) {
    for (int filterClass = -1; filterClass <= FILTER_CLASS_COUNT; ++filterClass) {
        EXPECT_EQ(FilterCapitalises(filterClass),
                  filterClass == FILTER_NAME || filterClass == FILTER_CAPITALISE)
            << "class " << filterClass;
    }
}

TEST(FilterRules, DateBoxesAlwaysTakeDigitsOnly) {
    for (int id : {IDC_MONTH, IDC_DAY, IDC_YEAR}) {
        EXPECT_EQ(EffectiveFilterClass(id, FILTER_ANY), FILTER_DIGITS);
        EXPECT_EQ(EffectiveFilterClass(id, FILTER_NONE), FILTER_DIGITS);
    }
    EXPECT_EQ(EffectiveFilterClass(IDC_AGE, FILTER_DIGITS), FILTER_DIGITS);
    EXPECT_EQ(EffectiveFilterClass(IDC_ADDRESS, FILTER_ANY), FILTER_ANY);
}

TEST(FilterRules, AWordStartsAtTheStartOrAfterSpaceHyphenCommaOrFullStop) {
    struct Case {
        const char* text;
        size_t start;
        int startsWord;
    };
    const Case cases[] = {
        {"", 0, 1},      {"anne", 0, 1},  {"anne", 4, 0}, {"anne ", 5, 1}, {"o'", 2, 0},
        {"a-", 2, 1},    {"a,", 2, 1},    {"a.", 2, 1},   {"a;", 2, 0},    {"a/", 2, 0},
        {"ab cd", 3, 1}, {"ab cd", 4, 0}, {"AB", 1, 0},   {"12", 2, 0},    {"ab", 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StartsWord(c.text, c.start), c.startsWord) << '"' << c.text << "\" at " << c.start;
    }
}

// --- Typed into real controls -------------------------------------------------

class FilterForm : public testing::Test, public ScreenFixture {
protected:
    FilterForm() { Put(record.productName, "Testbed Racer"); }

    // The harness form with the given table; the steps end with Cancel.
    void RunBound(const FieldDesc* table, std::vector<DialogStep> steps) {
        steps.push_back([](HWND d) { PressCommand(d, IDCANCEL); });
        DialogRun run = RunDialogs(
            [&] { return static_cast<INT_PTR>(ShowBoundForm(owner, &record, DLG_DETAILS, table)); }, steps);
        EXPECT_FALSE(run.timedOut);
    }
    // The details form itself; the steps must end it.
    DialogRun RunDetails(const std::vector<DialogStep>& steps) {
        return RunDialogs([&] { return static_cast<INT_PTR>(ShowDetailsForm(owner, &record, &missing)); },
                          steps);
    }

    int missing = -1;
};

#define AT(field) static_cast<int32_t>(offsetof(RegRecord, field))

// One text field of the details template per class, on fields wide enough
// for anything typed here.
struct ClassField {
    int filterClass;
    int controlId;
};
const ClassField ClassFields[] = {
    {FILTER_NONE, IDC_ZIP},       {FILTER_ANY, IDC_INTERNET},   {FILTER_POSTAL, IDC_FIRST_NAME},
    {FILTER_NAME, IDC_LAST_NAME}, {FILTER_DIGITS, IDC_ADDRESS}, {FILTER_CAPITALISE, IDC_CITY},
    {FILTER_PHONE, IDC_COUNTRY},  {FILTER_WORD, IDC_PHONE},
};
const FieldDesc OneFieldPerClass[] = {
    {IDC_ZIP, 0, FIELD_TEXT, 12, AT(zip), FILTER_NONE, 0},
    {IDC_INTERNET, 0, FIELD_TEXT, 50, AT(internetAddress), FILTER_ANY, 0},
    {IDC_FIRST_NAME, 0, FIELD_TEXT, 26, AT(firstName), FILTER_POSTAL, 0},
    {IDC_LAST_NAME, 0, FIELD_TEXT, 26, AT(lastName), FILTER_NAME, 0},
    {IDC_ADDRESS, 0, FIELD_TEXT, 52, AT(address), FILTER_DIGITS, 0},
    {IDC_CITY, 0, FIELD_TEXT, 20, AT(city), FILTER_CAPITALISE, 0},
    {IDC_COUNTRY, 0, FIELD_TEXT, 20, AT(country), FILTER_PHONE, 0},
    {IDC_PHONE, 0, FIELD_TEXT, 15, AT(phone), FILTER_WORD, 0},
    {0, 0, 0, 0, 0, 0, 0},
};

// Every printable character of the rule table, typed into the field of each
// class: the control gets it exactly when the rule takes it. (Control codes
// are not inserted by an edit control whatever the filter says; Backspace
// has its own test.)
TEST_F(FilterForm, TypedCharactersReachTheControlExactlyWhenTheRuleTakesThem) {
    RunBound(OneFieldPerClass, {[](HWND d) {
                 for (const CharCase& c : CharCases) {
                     if (c.code < 32 || c.code == 127) {
                         continue;
                     }
                     // From 128 up a code is one character only in a single-byte
                     // code page such as 1252.
                     if (c.code >= 128 && GetACP() != 1252) {
                         continue;
                     }
                     for (const ClassField& f : ClassFields) {
                         HWND control = GetDlgItem(d, f.controlId);
                         SetWindowTextA(control, "");
                         const char typed[2] = {static_cast<char>(c.code), '\0'};
                         TypeChars(control, typed);
                         const bool accepted = c.acceptedByClass[f.filterClass] == '1';
                         EXPECT_EQ(GetWindowTextLengthA(control), accepted ? 1 : 0)
                             << "code " << static_cast<int>(c.code) << " in class " << f.filterClass;
                     }
                 }
             }});
}

TEST_F(FilterForm, BackspaceWorksInEveryField) {
    RunBound(OneFieldPerClass, {[](HWND d) {
                 for (const ClassField& f : ClassFields) {
                     HWND control = GetDlgItem(d, f.controlId);
                     SetWindowTextA(control, "12");
                     SendMessageA(control, EM_SETSEL, 2, 2);
                     TypeChars(control, "\b");
                     EXPECT_EQ(GetText(control), "1") << "class " << f.filterClass;
                 }
             }});
}

// On the details form itself, with its own table.
TEST_F(FilterForm, ShippedFieldsRefuseWhatDoesNotBelongInThem) {
    DialogRun run = RunDetails({
        [](HWND d) {
            TypeChars(GetDlgItem(d, IDC_FIRST_NAME), "jo1-e.");
            TypeChars(GetDlgItem(d, IDC_AGE), "a 4\t2");
            TypeChars(GetDlgItem(d, IDC_ZIP), "#k1a 0b1");
            TypeChars(GetDlgItem(d, IDC_PHONE), "(555) 010-0 x1;#");
            TypeChars(GetDlgItem(d, IDC_INTERNET), "a#b,c;d");
            TypeChars(GetDlgItem(d, IDC_MONTH), " 1a");
        },
        [](HWND d) {
            EXPECT_EQ(GetItemText(d, IDC_FIRST_NAME), "Joe");
            EXPECT_EQ(GetItemText(d, IDC_AGE), "42");
            EXPECT_EQ(GetItemText(d, IDC_ZIP), "K1A 0B1");
            EXPECT_EQ(GetItemText(d, IDC_PHONE), "(555) 010-0 x1");
            EXPECT_EQ(GetItemText(d, IDC_INTERNET), "a#b,c;d");
            EXPECT_EQ(GetItemText(d, IDC_MONTH), "1");
            Click(d, ID_REGISTER_NOW);
        },
    });
    EXPECT_EQ(run.result, 1);
}

// Rows that name other classes for the date boxes change nothing.
TEST_F(FilterForm, DateBoxesTakeDigitsOnlyWhateverTheirRowSays) {
    const FieldDesc table[] = {
        {IDC_MONTH, 0, FIELD_TEXT, 32, AT(purchaseDate), FILTER_ANY, 0},
        {IDC_DAY, 0, FIELD_TEXT, 32, AT(purchaseDate), FILTER_NAME, 0},
        {IDC_YEAR, 0, FIELD_TEXT, 32, AT(purchaseDate), FILTER_NONE, 0},
        {0, 0, 0, 0, 0, 0, 0},
    };
    RunBound(table, {[](HWND d) {
                 for (int id : {IDC_MONTH, IDC_DAY, IDC_YEAR}) {
                     TypeChars(GetDlgItem(d, id), "a1 -b.9");
                     EXPECT_EQ(GetItemText(d, id), "19") << "control " << id;
                 }
             }});
}

TEST_F(FilterForm, FirstLettersOfWordsAreCapitalisedInNameAndAddressFields) {
    DialogRun run = RunDetails({
        [](HWND d) {
            TypeChars(GetDlgItem(d, IDC_ADDRESS), "12 main st.");
            TypeChars(GetDlgItem(d, IDC_FIRST_NAME), "anne marie");
            TypeChars(GetDlgItem(d, IDC_LAST_NAME), "o");
            TypeChars(GetDlgItem(d, IDC_LAST_NAME), "neill");
            TypeChars(GetDlgItem(d, IDC_CITY), "wilkes-barre");
            // After a space in the middle of existing text.
            SetText(d, IDC_COUNTRY, "ab cd");
            SendDlgItemMessageA(d, IDC_COUNTRY, EM_SETSEL, 3, 3);
            TypeChars(GetDlgItem(d, IDC_COUNTRY), "x");
            // The start of the selection decides: all selected is position 0.
            SetText(d, IDC_STATE, "il");
            SendDlgItemMessageA(d, IDC_STATE, EM_SETSEL, 0, -1);
            TypeChars(GetDlgItem(d, IDC_STATE), "o");
            // Classes without capitalisation leave letters alone.
            TypeChars(GetDlgItem(d, IDC_INTERNET), "anne marie");
            TypeChars(GetDlgItem(d, IDC_PHONE), "555 x1");
        },
        [](HWND d) {
            EXPECT_EQ(GetItemText(d, IDC_ADDRESS), "12 Main St.");
            EXPECT_EQ(GetItemText(d, IDC_FIRST_NAME), "Anne Marie");
            EXPECT_EQ(GetItemText(d, IDC_LAST_NAME), "Oneill");
            // The hyphen is refused in a name, so it starts no word there.
            EXPECT_EQ(GetItemText(d, IDC_CITY), "Wilkesbarre");
            EXPECT_EQ(GetItemText(d, IDC_COUNTRY), "ab Xcd");
            EXPECT_EQ(GetItemText(d, IDC_STATE), "O");
            EXPECT_EQ(GetItemText(d, IDC_INTERNET), "anne marie");
            EXPECT_EQ(GetItemText(d, IDC_PHONE), "555 x1");
            Click(d, ID_REGISTER_NOW);
        },
    });
    EXPECT_EQ(run.result, 1);  // the zip is empty
    EXPECT_STREQ(record.address, "12 Main St.");
    EXPECT_STREQ(record.firstName, "Anne Marie");
}

TEST_F(FilterForm, HyphenCommaAndFullStopStartWordsInTheAddress) {
    DialogRun run = RunDetails({
        [](HWND d) { TypeChars(GetDlgItem(d, IDC_ADDRESS), "apt 4-b,rear.x;y/z"); },
        [](HWND d) {
            EXPECT_EQ(GetItemText(d, IDC_ADDRESS), "Apt 4-B,Rear.X;y/z");
            Click(d, ID_REGISTER_NOW);
        },
    });
    EXPECT_EQ(run.result, 1);
}

// Upper case follows the ANSI code page: in code page 1252, e acute (0xE9)
// becomes E acute (0xC9).
TEST_F(FilterForm, CharactersFrom128UpAreCapitalisedByTheCodePage) {
    if (GetACP() != 1252) {
        GTEST_SKIP() << "ANSI code page is " << GetACP() << ", not 1252";
    }
    DialogRun run = RunDetails({
        [](HWND d) {
            TypeChars(GetDlgItem(d, IDC_FIRST_NAME), "\xE9l\xE9onore");
            TypeChars(GetDlgItem(d, IDC_ADDRESS), "rue \xE9tienne");
            TypeChars(GetDlgItem(d, IDC_INTERNET), "\xE9");
            // s caron becomes S caron (0x8A), in the middle of a name too.
            TypeChars(GetDlgItem(d, IDC_CITY),
                      "\x9Aibenik \x9A"
                      "a");
        },
        [](HWND d) {
            EXPECT_EQ(GetItemText(d, IDC_FIRST_NAME), "\xC9l\xE9onore");
            EXPECT_EQ(GetItemText(d, IDC_ADDRESS), "Rue \xC9tienne");
            EXPECT_EQ(GetItemText(d, IDC_INTERNET), "\xE9");
            EXPECT_EQ(GetItemText(d, IDC_CITY),
                      "\x8Aibenik \x8A"
                      "a");
            Click(d, ID_REGISTER_NOW);
        },
    });
    EXPECT_EQ(run.result, 1);
}

// --- Enter walks the fields ----------------------------------------------------

const int DetailsOrder[] = {IDC_INTERNET, IDC_FIRST_NAME, IDC_LAST_NAME, IDC_ADDRESS, IDC_CITY,
                            IDC_STATE,    IDC_ZIP,        IDC_COUNTRY,   IDC_PHONE,   IDC_MONTH,
                            IDC_DAY,      IDC_YEAR,       IDC_AGE};
const size_t DETAILS_FIELDS = sizeof DetailsOrder / sizeof DetailsOrder[0];

TEST_F(FilterForm, EnterWalksTheDetailsFieldsBothWaysAndNeverLandsOnAButton) {
    std::vector<DialogStep> steps;
    // Forward: a full round from the internet address back to it.
    for (size_t i = 0; i <= DETAILS_FIELDS; ++i) {
        const int expected = DetailsOrder[i % DETAILS_FIELDS];
        steps.push_back([expected](HWND d) {
            EXPECT_EQ(FocusId(d), expected);
            PressKey(d, VK_RETURN);
        });
    }
    // Backward with Shift: from the first name (where the round ended one
    // step on) to the internet address, then round to the age and on.
    const int backward[] = {IDC_FIRST_NAME, IDC_INTERNET, IDC_AGE, IDC_YEAR, IDC_DAY};
    for (int expected : backward) {
        steps.push_back([expected](HWND d) {
            EXPECT_EQ(FocusId(d), expected);
            PressKey(d, VK_RETURN, true);
        });
    }
    steps.push_back([](HWND d) {
        EXPECT_EQ(FocusId(d), IDC_MONTH);
        EXPECT_TRUE(IsWindowVisible(d)) << "Enter never ends the form";
        PressKey(d, VK_RETURN, false);
    });
    steps.push_back([](HWND d) {
        EXPECT_EQ(FocusId(d), IDC_DAY);
        Click(d, ID_REGISTER_NOW);
    });
    DialogRun run = RunDetails(steps);
    EXPECT_EQ(run.result, 1);
}

// From a button too, the next stop is a text field: past OK to the first
// field, and back past the gender button and OK to the age.
TEST_F(FilterForm, MovingOnFromAButtonSkipsTheOtherButtons) {
    DialogRun run = RunDetails({
        [](HWND d) {
            SetFocus(GetDlgItem(d, IDC_MALE));
            MoveToNextField(d, false);
            EXPECT_EQ(FocusId(d), IDC_INTERNET);
            SetFocus(GetDlgItem(d, ID_REGISTER_NOW));
            MoveToNextField(d, true);
            EXPECT_EQ(FocusId(d), IDC_AGE);
            Click(d, ID_REGISTER_NOW);
        },
    });
    EXPECT_EQ(run.result, 1);
}

}  // namespace
