// The binding of form controls to the record: loading and storing real form
// templates (limits, separators, the purchase date, choice buttons, the
// filter put on and taken off).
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
#include "required_fields.h"
#include "resources/resource.h"
#include "screen_fixture.h"
#include "screens/field_table.h"
#include "screens/field_table_text.h"
#include "screens/input_filter.h"

namespace {

// --- Loading and storing real forms -------------------------------------------

const int TextControls[] = {IDC_INTERNET, IDC_FIRST_NAME, IDC_LAST_NAME, IDC_ADDRESS, IDC_CITY,
                            IDC_STATE,    IDC_ZIP,        IDC_COUNTRY,   IDC_PHONE,   IDC_AGE,
                            IDC_MONTH,    IDC_DAY,        IDC_YEAR};
const int Buttons[] = {IDC_MALE, IDC_FEMALE, IDC_STORE, IDC_MAIL_ORDER, IDC_ONLINE, IDC_OTHER_PLACE};

class Binding : public testing::Test, public ScreenFixture {
protected:
    Binding() { Put(record.productName, "Testbed Racer"); }

    // Runs the form with the steps, then stores (OK) and ends it.
    void Run(int templateId, const FieldDesc* table, std::vector<DialogStep> steps) {
        steps.push_back([](HWND d) { Click(d, ID_REGISTER_NOW); });
        steps.push_back([](HWND d) { PressCommand(d, IDCANCEL); });
        DialogRun run = RunDialogs(
            [&] { return static_cast<INT_PTR>(ShowBoundForm(owner, &record, templateId, table)); }, steps);
        EXPECT_EQ(run.result, 0);
        EXPECT_FALSE(run.timedOut);
    }
    void RunDetails(std::vector<DialogStep> steps) { Run(DLG_DETAILS, DetailsFieldTable, steps); }
};

TEST_F(Binding, AFreshRecordLoadsEmptyAndStoresAnEmptyDate) {
    RunDetails({[](HWND d) {
        EXPECT_EQ(FormFieldTable(d), DetailsFieldTable);
        for (int id : TextControls) {
            EXPECT_EQ(GetItemText(d, id), "") << "control " << id;
        }
        for (int id : Buttons) {
            EXPECT_FALSE(IsChecked(d, id)) << "button " << id;
        }
    }});
    EXPECT_STREQ(record.purchaseDate, "00/00/00");
    EXPECT_STREQ(record.purchasePlace, "");
    EXPECT_STREQ(record.gender, "");
    EXPECT_STREQ(record.firstName, "");
}

TEST_F(Binding, TextFieldsLoadFromAndStoreIntoTheirOwnFields) {
    Put(record.internetAddress, "anne@example.com");
    Put(record.country, "Canada");
    Put(record.phone, "555-0100 x12");
    Put(record.age, "34");
    FillRequiredFields(&record);
    RunDetails({[](HWND d) {
        EXPECT_EQ(GetItemText(d, IDC_INTERNET), "anne@example.com");
        EXPECT_EQ(GetItemText(d, IDC_CITY), "Springfield");
        EXPECT_EQ(GetItemText(d, IDC_ZIP), "62701");
        EXPECT_EQ(GetItemText(d, IDC_AGE), "34");
        SetText(d, IDC_LAST_NAME, "Jones");
        SetText(d, IDC_COUNTRY, "");
    }});
    EXPECT_STREQ(record.internetAddress, "anne@example.com");
    EXPECT_STREQ(record.firstName, "Anne");
    EXPECT_STREQ(record.lastName, "Jones");
    EXPECT_STREQ(record.address, "12 Main St");
    EXPECT_STREQ(record.state, "IL");
    EXPECT_STREQ(record.country, "");
    EXPECT_STREQ(record.phone, "555-0100 x12");
    EXPECT_STREQ(record.age, "34");
}

TEST_F(Binding, PurchaseDateGoesBothWaysThroughTheThreeBoxes) {
    RunDetails({[](HWND d) {
        TypeChars(GetDlgItem(d, IDC_MONTH), "3");
        TypeChars(GetDlgItem(d, IDC_DAY), "7");
        TypeChars(GetDlgItem(d, IDC_YEAR), "96");
    }});
    EXPECT_STREQ(record.purchaseDate, "03/07/96");

    RunDetails({[](HWND d) {
        EXPECT_EQ(GetItemText(d, IDC_MONTH), "3");
        EXPECT_EQ(GetItemText(d, IDC_DAY), "7");
        EXPECT_EQ(GetItemText(d, IDC_YEAR), "96");
        SetText(d, IDC_DAY, "15");
    }});
    EXPECT_STREQ(record.purchaseDate, "03/15/96");

    Put(record.purchaseDate, "00/00/00");
    RunDetails({[](HWND d) {
        EXPECT_EQ(GetItemText(d, IDC_MONTH), "0");
        EXPECT_EQ(GetItemText(d, IDC_DAY), "0");
        EXPECT_EQ(GetItemText(d, IDC_YEAR), "0");
        SetText(d, IDC_MONTH, "");
        SetText(d, IDC_DAY, "");
        SetText(d, IDC_YEAR, "");
    }});
    EXPECT_STREQ(record.purchaseDate, "00/00/00");
}

// The filter keeps most separators out of typed text, but text put in by
// WM_SETTEXT, EM_REPLACESEL or a paste from the clipboard never passes it:
// the stored copy is blanked all the same, while the control keeps what it
// shows.
TEST_F(Binding, StoredTextHoldsNoColonCommaOrSemicolon) {
    RunDetails({
        [](HWND d) {
            TypeChars(GetDlgItem(d, IDC_ADDRESS), "12 Main St, Apt 4");
            SetText(d, IDC_CITY, "Sault:Ste;Marie,");
            SetText(d, IDC_INTERNET, "a,b");
            SendDlgItemMessageA(d, IDC_INTERNET, EM_SETSEL, 3, 3);
            SendDlgItemMessageA(d, IDC_INTERNET, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(";c:d"));
            SetText(d, IDC_PHONE, "555,0100");
            // A real paste from the clipboard into the country field.
            ASSERT_TRUE(OpenClipboard(d));
            EmptyClipboard();
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof "No;r,way");
            ASSERT_NE(block, (HGLOBAL)NULL);
            memcpy(GlobalLock(block), "No;r,way", sizeof "No;r,way");
            GlobalUnlock(block);
            SetClipboardData(CF_TEXT, block);
            CloseClipboard();
            SendDlgItemMessageA(d, IDC_COUNTRY, WM_PASTE, 0, 0);
        },
        [](HWND d) { Click(d, ID_REGISTER_NOW); },
        [](HWND d) {
            EXPECT_EQ(GetItemText(d, IDC_ADDRESS), "12 Main St, Apt 4");
            EXPECT_EQ(GetItemText(d, IDC_INTERNET), "a,b;c:d");
            EXPECT_EQ(GetItemText(d, IDC_COUNTRY), "No;r,way");
        },
    });
    EXPECT_STREQ(record.address, "12 Main St  Apt 4");
    EXPECT_STREQ(record.city, "Sault Ste Marie ");
    EXPECT_STREQ(record.internetAddress, "a b c d");
    EXPECT_STREQ(record.phone, "555 0100");
    EXPECT_STREQ(record.country, "No r way");
}

// Puts text on the clipboard and pastes it into a control, as Ctrl+V does.
static void PasteInto(HWND dialog, int controlId, const char* text) {
    ASSERT_TRUE(OpenClipboard(dialog));
    EmptyClipboard();
    const size_t bytes = strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    ASSERT_NE(block, (HGLOBAL)NULL);
    memcpy(GlobalLock(block), text, bytes);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    SendDlgItemMessageA(dialog, controlId, WM_PASTE, 0, 0);
}

// The purchase date is built from the three boxes, not stored row by row:
// separators pasted into the boxes are blanked in it like in every other
// field, so neither the record line nor the card carries them.
TEST_F(Binding, PastedPurchaseDateHoldsNoColonCommaOrSemicolon) {
    RunDetails({
        [](HWND d) {
            PasteInto(d, IDC_MONTH, "1:");
            PasteInto(d, IDC_DAY, ",;");
            PasteInto(d, IDC_YEAR, ";9");
        },
        [](HWND d) { Click(d, ID_REGISTER_NOW); },
        [](HWND d) {
            EXPECT_EQ(GetItemText(d, IDC_MONTH), "1:");
            EXPECT_EQ(GetItemText(d, IDC_DAY), ",;");
        },
    });
    EXPECT_STREQ(record.purchaseDate, "1 /  / 9");

    RunDetails({[](HWND d) {
        SetText(d, IDC_MONTH, ",");
        SetText(d, IDC_DAY, "2");
        SetText(d, IDC_YEAR, "9:");
    }});
    EXPECT_STREQ(record.purchaseDate, "0 /02/9 ");
}

TEST_F(Binding, TextIsLimitedWhileTypingAndCutWhenStored) {
    const char* longName = "Maximiliana Anastasia Josephine";  // 31 characters
    RunDetails({[&](HWND d) {
        TypeChars(GetDlgItem(d, IDC_STATE), "ONT");
        EXPECT_EQ(GetItemText(d, IDC_STATE), "ON");
        TypeChars(GetDlgItem(d, IDC_AGE), "123");
        EXPECT_EQ(GetItemText(d, IDC_AGE), "12");
        TypeChars(GetDlgItem(d, IDC_FIRST_NAME), longName);
        EXPECT_EQ(GetItemText(d, IDC_FIRST_NAME), std::string(longName, 25));
        TypeChars(GetDlgItem(d, IDC_YEAR), "1996");
        EXPECT_EQ(GetItemText(d, IDC_YEAR), "19");
    }});
    EXPECT_STREQ(record.state, "ON");
    EXPECT_STREQ(record.age, "12");
    EXPECT_EQ(std::string(record.firstName), std::string(longName, 25));
    EXPECT_STREQ(record.purchaseDate, "00/00/19");

    RunDetails({[&](HWND d) {
        SetText(d, IDC_STATE, "Ontario");
        SetText(d, IDC_AGE, "1234");
        SetText(d, IDC_LAST_NAME, longName);
        SetText(d, IDC_ADDRESS, std::string(80, 'a').c_str());
        EXPECT_EQ(GetItemText(d, IDC_STATE), "Ontario") << "WM_SETTEXT is not limited";
    }});
    EXPECT_STREQ(record.state, "On");
    EXPECT_STREQ(record.age, "12");
    EXPECT_EQ(std::string(record.lastName), std::string(longName, 25));
    EXPECT_EQ(std::string(record.address), std::string(51, 'a'));
}

// The date boxes and the state field take two characters on any table, even
// where a row would allow more or the form's table has no row for them.
TEST_F(Binding, DateBoxesAndStateTakeTwoCharactersWhateverTheTable) {
    const FieldDesc table[] = {
        {IDC_STATE, 0, FIELD_TEXT, CITY_BYTES, static_cast<int32_t>(offsetof(RegRecord, city)), FILTER_ANY,
         0},
        {0, 0, 0, 0, 0, 0, 0},
    };
    Run(DLG_DETAILS, table, {[](HWND d) {
            TypeChars(GetDlgItem(d, IDC_STATE), "ONTARIO");
            EXPECT_EQ(GetItemText(d, IDC_STATE), "ON");
            TypeChars(GetDlgItem(d, IDC_DAY), "123");
            EXPECT_EQ(GetItemText(d, IDC_DAY), "12");
        }});
    EXPECT_STREQ(record.city, "ON");
    EXPECT_STREQ(record.purchaseDate, "00/12/00");
}

TEST_F(Binding, AChosenButtonStoresItsTwoDigitValueAndLoadsBack) {
    RunDetails({[](HWND d) {
        Click(d, IDC_MAIL_ORDER);
        Click(d, IDC_FEMALE);
    }});
    EXPECT_STREQ(record.purchasePlace, "02");
    EXPECT_STREQ(record.gender, "02");

    RunDetails({[](HWND d) {
        for (int id : Buttons) {
            EXPECT_EQ(IsChecked(d, id), id == IDC_MAIL_ORDER || id == IDC_FEMALE) << "button " << id;
        }
        Click(d, IDC_OTHER_PLACE);
    }});
    EXPECT_STREQ(record.purchasePlace, "04");
    EXPECT_STREQ(record.gender, "02");
}

// Only the fields whose buttons the form has are emptied before the buttons
// are stored: a place of purchase that no button stands for is dropped, a
// gender that no button stands for stays.
TEST_F(Binding, PurchasePlaceIsDecidedByTheCheckedButtonsAlone) {
    Put(record.purchasePlace, "99");
    Put(record.gender, "07");
    RunDetails({[](HWND d) {
        for (int id : Buttons) {
            EXPECT_FALSE(IsChecked(d, id)) << "button " << id;
        }
    }});
    EXPECT_STREQ(record.purchasePlace, "");
    EXPECT_STREQ(record.gender, "07");
}

// No shipped row is multiple choice; a table of the details template's
// gender and purchase buttons (two radio groups, so two can be checked)
// collecting into onlineServices.
const int32_t ONLINE_SERVICES = static_cast<int32_t>(offsetof(RegRecord, onlineServices));
const FieldDesc MultipleChoiceTable[] = {
    {IDC_MALE, 0, FIELD_MULTIPLE_CHOICE, ONLINE_SERVICES_BYTES, ONLINE_SERVICES, 0, 1},
    {IDC_FEMALE, 0, FIELD_MULTIPLE_CHOICE, ONLINE_SERVICES_BYTES, ONLINE_SERVICES, 0, 2},
    {IDC_ONLINE, 0, FIELD_MULTIPLE_CHOICE, ONLINE_SERVICES_BYTES, ONLINE_SERVICES, 0, 3},
    {IDC_OTHER_PLACE, 0, FIELD_MULTIPLE_CHOICE, ONLINE_SERVICES_BYTES, ONLINE_SERVICES, 0, 4},
    {0, 0, 0, 0, 0, 0, 0},
};

TEST_F(Binding, MultipleChoiceButtonsAppendTheirValuesAndLoadBack) {
    Put(record.onlineServices, "04 ");
    Run(DLG_DETAILS, MultipleChoiceTable, {[](HWND d) {
            EXPECT_TRUE(IsChecked(d, IDC_OTHER_PLACE));
            EXPECT_FALSE(IsChecked(d, IDC_ONLINE));
            Click(d, IDC_MALE);
            Click(d, IDC_ONLINE);  // unchecks Other, in the same group
        }});
    EXPECT_STREQ(record.onlineServices, "01 03 ");

    Run(DLG_DETAILS, MultipleChoiceTable, {[](HWND d) {
            EXPECT_TRUE(IsChecked(d, IDC_MALE));
            EXPECT_FALSE(IsChecked(d, IDC_FEMALE));
            EXPECT_TRUE(IsChecked(d, IDC_ONLINE));
            EXPECT_FALSE(IsChecked(d, IDC_OTHER_PLACE));
        }});
    EXPECT_STREQ(record.onlineServices, "01 03 ");
}

// The required-information template has no date boxes and no purchase
// buttons: what the details form stored there stays.
TEST_F(Binding, StoringTheRequiredFormLeavesDateAndChoicesAlone) {
    FillRequiredFields(&record);
    Put(record.purchaseDate, "03/07/96");
    Put(record.purchasePlace, "02");
    Put(record.gender, "01");
    Put(record.internetAddress, "anne@example.com");
    Run(DLG_REQUIRED, RequiredFieldTable, {[](HWND d) {
            EXPECT_EQ(FormFieldTable(d), RequiredFieldTable);
            EXPECT_EQ(GetItemText(d, IDC_FIRST_NAME), "Anne");
            SetText(d, IDC_CITY, "Peoria");
        }});
    EXPECT_STREQ(record.city, "Peoria");
    EXPECT_STREQ(record.purchaseDate, "03/07/96");
    EXPECT_STREQ(record.purchasePlace, "02");
    EXPECT_STREQ(record.gender, "01");
    EXPECT_STREQ(record.internetAddress, "anne@example.com");
}

// Between load and store every text field runs under the filter, a
// subclass of its own with the record as its data; the store takes it off
// and the field is a plain edit control again. Buttons are never
// sub-classed.
TEST_F(Binding, TheFilterIsOnTextFieldsOnlyUntilTheStore) {
    HWND plainEdit = CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 10, 10, owner, NULL, NULL, NULL);
    ASSERT_NE(plainEdit, (HWND)NULL);
    const LONG_PTR editProc = GetWindowLongPtrA(plainEdit, GWLP_WNDPROC);
    DestroyWindow(plainEdit);
    RunDetails({
        [&](HWND d) {
            for (int id : TextControls) {
                DWORD_PTR data = 0;
                EXPECT_TRUE(
                    GetWindowSubclass(GetDlgItem(d, id), FieldInputFilter, FIELD_FILTER_SUBCLASS_ID, &data))
                    << "control " << id;
                EXPECT_EQ(data, reinterpret_cast<DWORD_PTR>(&record)) << "control " << id;
            }
            DWORD_PTR data = 0;
            EXPECT_FALSE(GetWindowSubclass(GetDlgItem(d, IDC_MALE), FieldInputFilter,
                                           FIELD_FILTER_SUBCLASS_ID, &data));
        },
        [](HWND d) { Click(d, ID_REGISTER_NOW); },
        [&](HWND d) {
            for (int id : TextControls) {
                DWORD_PTR data = 0;
                EXPECT_FALSE(
                    GetWindowSubclass(GetDlgItem(d, id), FieldInputFilter, FIELD_FILTER_SUBCLASS_ID, &data))
                    << "control " << id;
                EXPECT_EQ(GetWindowLongPtrA(GetDlgItem(d, id), GWLP_WNDPROC), editProc) << "control " << id;
            }
            // Without the filter, the name field takes digits again.
            TypeChars(GetDlgItem(d, IDC_FIRST_NAME), "7");
            EXPECT_EQ(GetItemText(d, IDC_FIRST_NAME), "7");
        },
    });
}

}  // namespace
