// The details and required-information forms, driven the way a user drives
// them: how each ends, what reaches the record, the message that names an
// empty required field, and what Escape and a close request do.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "state/module_state.h"
#include "dialog_driver.h"
#include "fixed_text.h"
#include "record/reg_record.h"
#include "required_fields.h"
#include "resource_script.h"
#include "resources/resource.h"
#include "screen_fixture.h"
#include "screens/forms.h"
#include "module_instance_override.h"

namespace {

const char ProductName[] = "Testbed Racer";

// The missing-field message of the resource script, naming the field.
std::string Message(const char* fieldName) {
    std::string message = ScriptString(IDS_MISSING_FIELD);
    const size_t at = message.find("%1");
    return at == std::string::npos ? message : message.replace(at, 2, fieldName);
}

// Typed characters pass the input filter, which text put in by WM_SETTEXT does not. That is why
// the tests type "anne" and expect "Anne".
void TypeInto(HWND form, int controlId, const char* text) { TypeChars(GetDlgItem(form, controlId), text); }

// A fresh record as the flow hands it to the forms, and a hidden host window
// that owns them.
class Forms : public testing::Test, public ScreenFixture {
protected:
    Forms() { Put(record.productName, ProductName); }

    DialogRun Details(const std::vector<DialogStep>& steps) {
        return RunDialogs([&] { return static_cast<INT_PTR>(ShowDetailsForm(owner, &record, &missing)); },
                          steps);
    }
    DialogRun Required(const std::vector<DialogStep>& steps) {
        return RunDialogs([&] { return static_cast<INT_PTR>(ShowRequiredForm(owner, &record)); }, steps);
    }
    // As the flow runs them: the details form, then the required form only
    // when a required field was left empty. The result is the last form's.
    DialogRun DetailsThenRequired(const std::vector<DialogStep>& steps) {
        return RunDialogs(
            [&] {
                detailsResult = ShowDetailsForm(owner, &record, &missing);
                return static_cast<INT_PTR>(missing ? ShowRequiredForm(owner, &record) : detailsResult);
            },
            steps);
    }

    // The details form is expected to write 0 or 1 here, so a leftover -1 shows that it never set
    // the value.
    int missing = -1;
    int detailsResult = -1;
};

// The forms' captions, as the resource script writes them.
std::string DetailsCaption() { return ScriptTemplate(DLG_DETAILS).caption; }
std::string RequiredCaption() { return ScriptTemplate(DLG_REQUIRED).caption; }

TEST_F(Forms, DetailsLeftEmptyEndsWithOneAndTheRequiredFormStartsInFirstName) {
    DialogRun run = DetailsThenRequired({
        [](HWND d) { Click(d, ID_REGISTER_NOW); },
        [](HWND d) {
            EXPECT_EQ(Caption(d), RequiredCaption());
            EXPECT_EQ(FocusId(d), IDC_FIRST_NAME);
            TypeInto(d, IDC_FIRST_NAME, "anne");
            TypeInto(d, IDC_LAST_NAME, "smith");
            TypeInto(d, IDC_ADDRESS, "12 main st");
            TypeInto(d, IDC_CITY, "springfield");
            TypeInto(d, IDC_STATE, "il");
            TypeInto(d, IDC_ZIP, "62701");
            Click(d, ID_REGISTER_NOW);
        },
    });
    EXPECT_EQ(detailsResult, 1);
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(run.result, ID_REGISTER_NOW);
    ASSERT_EQ(run.screens.size(), 2u);
    EXPECT_EQ(run.screens[0], DetailsCaption());
    EXPECT_EQ(run.screens[1], RequiredCaption());
    EXPECT_STREQ(record.firstName, "Anne");
    EXPECT_STREQ(record.address, "12 Main St");
    EXPECT_STREQ(record.state, "Il");
    EXPECT_STREQ(record.zip, "62701");
}

TEST_F(Forms, DetailsWithTheSixRequiredFieldsFilledEndsWithZero) {
    DialogRun run = DetailsThenRequired({
        [](HWND d) {
            EXPECT_EQ(FocusId(d), IDC_INTERNET);
            TypeInto(d, IDC_FIRST_NAME, "anne");
            TypeInto(d, IDC_LAST_NAME, "smith");
            TypeInto(d, IDC_ADDRESS, "12 main st");
            TypeInto(d, IDC_CITY, "springfield");
            TypeInto(d, IDC_STATE, "il");
            // The check looks for an empty string and does not trim, so a single space is enough
            // to skip the required form.
            TypeInto(d, IDC_ZIP, " ");  // a space is text
            Click(d, ID_REGISTER_NOW);
        },
    });
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(missing, 0);
    ASSERT_EQ(run.screens.size(), 1u) << "no required form";
    EXPECT_STREQ(record.zip, " ");
    EXPECT_STREQ(record.purchaseDate, "00/00/00");
}

TEST_F(Forms, ADetailsFormThatCannotBeCreatedCountsAsMissing) {
    const ModuleInstanceOverride noTemplates(GetModuleHandleA("kernel32.dll"));  // holds no such template
    EXPECT_EQ(ShowDetailsForm(owner, &record, &missing), -1);
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(ShowRequiredForm(owner, &record), -1);
}

// One required field left empty on the required form, with the name its
// label gives it in the message.
struct MissingCase {
    const char* name;
    int controlId;
    const char* fieldName;
    const char* typedAfterwards;
    const char* stored;
    // Gives a pointer into the record itself, so the test can empty the field before the run and
    // read the stored text from the same place afterwards.
    char* (*field)(RegRecord& r);
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

const MissingCase MissingCases[] = {
    {"FirstName", IDC_FIRST_NAME, "First Name", "anne", "Anne", [](RegRecord& r) { return r.firstName; }},
    {"LastName", IDC_LAST_NAME, "Last Name", "smith", "Smith", [](RegRecord& r) { return r.lastName; }},
    {"Address", IDC_ADDRESS, "Address", "1 elm rd", "1 Elm Rd", [](RegRecord& r) { return r.address; }},
    {"City", IDC_CITY, "City", "peoria", "Peoria", [](RegRecord& r) { return r.city; }},
    {"State", IDC_STATE, "State/Province", "on", "On", [](RegRecord& r) { return r.state; }},
    {"Zip", IDC_ZIP, "Zip/Postal Code", "k1a 0b1", "K1A 0B1", [](RegRecord& r) { return r.zip; }},
};

// Forms already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MissingField : public Forms, public testing::WithParamInterface<MissingCase> {};

TEST_P(MissingField, IsNamedInAMessageAndGetsTheFocusUntilFilled) {
    const MissingCase& c = GetParam();
    FillRequiredFields(&record);
    c.field(record)[0] = '\0';
    HWND form = NULL;
    DialogRun run = Required({
        [&](HWND d) {
            form = d;
            EXPECT_EQ(FocusId(d), c.controlId) << "the first empty field has the focus";
            EXPECT_EQ(GetItemText(d, c.controlId), "");
            Click(d, ID_REGISTER_NOW);
        },
        [&](HWND box) {
            EXPECT_NE(box, form);
            EXPECT_EQ(GetWindow(box, GW_OWNER), form);
            EXPECT_EQ(Caption(box), ProductName);
            EXPECT_EQ(MessageBoxText(box), Message(c.fieldName));
            PressCommand(box, IDOK);
        },
        [&](HWND d) {
            EXPECT_EQ(d, form);
            EXPECT_EQ(FocusId(d), c.controlId);
            TypeInto(d, c.controlId, c.typedAfterwards);
            Click(d, ID_REGISTER_NOW);
        },
    });
    EXPECT_EQ(run.result, ID_REGISTER_NOW);
    ASSERT_EQ(run.screens.size(), 3u);
    EXPECT_EQ(run.screens[1], ProductName);
    EXPECT_STREQ(c.field(record), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Fields, MissingField, testing::ValuesIn(MissingCases),
                         [](const testing::TestParamInfo<MissingCase>& p) { return p.param.name; });

// The required form asks again on every OK while the field is empty, and
// its fields stay guarded by the input filter while it stays open.
TEST_F(Forms, TheRequiredFormAsksAgainAndKeepsFilteringUntilTheFieldIsFilled) {
    FillRequiredFields(&record);
    record.city[0] = '\0';
    DialogRun run = Required({
        [](HWND d) { Click(d, ID_REGISTER_NOW); },
        [](HWND box) {
            EXPECT_EQ(MessageBoxText(box), Message("City"));
            PressCommand(box, IDOK);
        },
        [](HWND d) {
            EXPECT_EQ(FocusId(d), IDC_CITY);
            // The second click comes with nothing typed in between, so the same question has to
            // appear again.
            Click(d, ID_REGISTER_NOW);
        },
        [](HWND box) {
            EXPECT_EQ(MessageBoxText(box), Message("City"));
            PressCommand(box, IDOK);
        },
        [](HWND d) {
            EXPECT_EQ(FocusId(d), IDC_CITY);
            // The filter drops the digit and the semicolon and raises the first letter that gets
            // through, leaving "Peoria". Had the failed attempts taken the filter off, the text
            // would stay as typed.
            TypeInto(d, IDC_CITY, "9peoria;");
            EXPECT_EQ(GetItemText(d, IDC_CITY), "Peoria");
            Click(d, ID_REGISTER_NOW);
        },
    });
    EXPECT_EQ(run.result, ID_REGISTER_NOW);
    EXPECT_STREQ(record.city, "Peoria");
    // Three views of the form with two message boxes between them.
    ASSERT_EQ(run.screens.size(), 5u);
}

TEST_F(Forms, AZipTypedInLowerCaseShowsAndIsStoredInUpperCase) {
    DialogRun run = Details({
        [](HWND d) { TypeInto(d, IDC_ZIP, "k1a 0b1"); },
        [](HWND d) {
            // The control is read before the click, so the capitals come from the filter while
            // typing and not from the store.
            EXPECT_EQ(GetItemText(d, IDC_ZIP), "K1A 0B1");
            Click(d, ID_REGISTER_NOW);
        },
    });
    // The zip is the only required field filled, so the form reports the rest as missing with 1.
    EXPECT_EQ(run.result, 1);
    EXPECT_STREQ(record.zip, "K1A 0B1");
}

// What the details form stored is what the required form shows, and the
// required form's store touches nothing it does not show.
TEST_F(Forms, TheRequiredFormShowsWhatTheDetailsFormStored) {
    DialogRun run = DetailsThenRequired({
        [](HWND d) {
            TypeInto(d, IDC_FIRST_NAME, "anne");
            TypeInto(d, IDC_LAST_NAME, "smith");
            TypeInto(d, IDC_ADDRESS, "12 main st, apt 4");
            TypeInto(d, IDC_STATE, "il");
            TypeInto(d, IDC_ZIP, "62701");
            TypeInto(d, IDC_INTERNET, "anne@example.com");
            TypeInto(d, IDC_MONTH, "3");
            TypeInto(d, IDC_DAY, "7");
            TypeInto(d, IDC_YEAR, "96");
            TypeInto(d, IDC_AGE, "34");
            Click(d, IDC_FEMALE);
            Click(d, IDC_MAIL_ORDER);
            Click(d, ID_REGISTER_NOW);
        },
        [](HWND d) {
            EXPECT_EQ(Caption(d), RequiredCaption());
            EXPECT_EQ(GetItemText(d, IDC_FIRST_NAME), "Anne");
            EXPECT_EQ(GetItemText(d, IDC_ADDRESS), "12 Main St  Apt 4");
            EXPECT_EQ(GetItemText(d, IDC_STATE), "Il");
            EXPECT_EQ(GetItemText(d, IDC_CITY), "");
            EXPECT_EQ(FocusId(d), IDC_CITY);
            TypeInto(d, IDC_CITY, "springfield");
            Click(d, ID_REGISTER_NOW);
        },
    });
    EXPECT_EQ(detailsResult, 1);
    EXPECT_EQ(run.result, ID_REGISTER_NOW);
    EXPECT_STREQ(record.address, "12 Main St  Apt 4");
    EXPECT_STREQ(record.city, "Springfield");
    EXPECT_STREQ(record.purchaseDate, "03/07/96");
    EXPECT_STREQ(record.purchasePlace, "02");
    EXPECT_STREQ(record.gender, "02");
    EXPECT_STREQ(record.internetAddress, "anne@example.com");
    EXPECT_STREQ(record.age, "34");
}

TEST_F(Forms, EnterWalksTheSixRequiredFieldsAndTheStateTakesTwoCharacters) {
    const int order[] = {IDC_FIRST_NAME, IDC_LAST_NAME, IDC_ADDRESS,   IDC_CITY,
                         IDC_STATE,      IDC_ZIP,       IDC_FIRST_NAME};
    std::vector<DialogStep> steps;
    for (int expected : order) {
        steps.push_back([expected](HWND d) {
            EXPECT_EQ(FocusId(d), expected);
            PressKey(d, VK_RETURN);
        });
    }
    steps.push_back([](HWND d) {
        EXPECT_EQ(FocusId(d), IDC_LAST_NAME);
        PressKey(d, VK_RETURN, true);
    });
    steps.push_back([](HWND d) {
        EXPECT_EQ(FocusId(d), IDC_FIRST_NAME);
        PressKey(d, VK_RETURN, true);
    });
    steps.push_back([](HWND d) {
        EXPECT_EQ(FocusId(d), IDC_ZIP);
        TypeInto(d, IDC_FIRST_NAME, "anne");
        TypeInto(d, IDC_LAST_NAME, "smith");
        TypeInto(d, IDC_ADDRESS, "12 main st");
        TypeInto(d, IDC_CITY, "springfield");
        TypeInto(d, IDC_STATE, "ont");
        TypeInto(d, IDC_ZIP, "62701");
        EXPECT_EQ(GetItemText(d, IDC_STATE), "On");
        Click(d, ID_REGISTER_NOW);
    });
    DialogRun run = Required(steps);
    EXPECT_EQ(run.result, ID_REGISTER_NOW);
    EXPECT_STREQ(record.state, "On");
}

// Escape, IDCANCEL and the close request (which the dialog manager turns
// into IDCANCEL) all leave a form open; only OK ends it.
struct FormCase {
    const char* name;
    bool required;
    int templateId;
    // The forms end differently: a complete details form returns 0, the required form the id of
    // the button that ended it.
    int okResult;
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

const FormCase FormCases[] = {
    {"Details", false, DLG_DETAILS, 0},
    {"Required", true, DLG_REQUIRED, ID_REGISTER_NOW},
};

class EitherForm : public Forms, public testing::WithParamInterface<FormCase> {};

TEST_P(EitherForm, StaysOpenOnEscapeCancelAndCloseAndEndsOnOk) {
    const FormCase& c = GetParam();
    FillRequiredFields(&record);
    HWND first = NULL;
    auto stillOpen = [&](HWND d) {
        EXPECT_EQ(d, first) << "another dialog took input";
        EXPECT_TRUE(IsWindowVisible(d));
    };
    std::vector<DialogStep> steps = {
        [&](HWND d) {
            first = d;
            EXPECT_EQ(Caption(d), ScriptTemplate(c.templateId).caption);
            EXPECT_EQ(GetWindow(d, GW_OWNER), owner);
            RECT desktop, own;
            GetWindowRect(GetDesktopWindow(), &desktop);
            GetWindowRect(d, &own);
            EXPECT_EQ(own.left, ((desktop.right - desktop.left) - (own.right - own.left)) / 2);
            EXPECT_EQ(own.top, ((desktop.bottom - desktop.top) - (own.bottom - own.top)) / 2);
            PressKey(d, VK_ESCAPE);
        },
        [&](HWND d) {
            stillOpen(d);
            PressCommand(d, IDCANCEL);
        },
        [&](HWND d) {
            stillOpen(d);
            RequestClose(d);
        },
        [&](HWND d) {
            stillOpen(d);
            PressCommand(d, IDOK);
        },
        [&](HWND d) {
            stillOpen(d);
            Click(d, ID_REGISTER_NOW);
        },
    };
    DialogRun run = c.required ? Required(steps) : Details(steps);
    EXPECT_EQ(run.result, c.okResult);
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(run.screens.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Forms, EitherForm, testing::ValuesIn(FormCases),
                         [](const testing::TestParamInfo<FormCase>& p) { return p.param.name; });

}  // namespace
