// The field tables on the record alone: finding rows and the first empty
// required field, and the text helpers the binding uses.
#include <gtest/gtest.h>

#include <stddef.h>
#include <string.h>

#include <ostream>
#include <string>

#include "fixed_text.h"
#include "record/reg_record.h"
#include "required_fields.h"
#include "resources/resource.h"
#include "screens/field_table_text.h"

namespace {

// --- Rows and required fields, on the record alone ---------------------------

TEST(FieldTables, FindFieldRowFindsTheFirstRowOfAControl) {
    // Results are compared by address, so the finder has to hand back a pointer into the table
    // itself; a copy with equal contents would fail here.
    EXPECT_EQ(FindFieldRow(DetailsFieldTable, IDC_INTERNET), &DetailsFieldTable[0]);
    EXPECT_EQ(FindFieldRow(DetailsFieldTable, IDC_PURCHASE_DATE), &DetailsFieldTable[12]);
    EXPECT_EQ(FindFieldRow(DetailsFieldTable, IDC_OTHER_PLACE), &DetailsFieldTable[19]);
    EXPECT_EQ(FindFieldRow(RequiredFieldTable, IDC_ZIP), &RequiredFieldTable[6]);
    // Age is an optional field without a row in the required table, so the search runs to the end
    // row and gives null.
    EXPECT_EQ(FindFieldRow(RequiredFieldTable, IDC_AGE), nullptr);
    EXPECT_EQ(FindFieldRow(DetailsFieldTable, ID_REGISTER_NOW), nullptr);
    EXPECT_EQ(FindFieldRow(DetailsFieldTable, 0), nullptr) << "the end row is no row";
    EXPECT_EQ(FindFieldRow(nullptr, IDC_INTERNET), nullptr);
}

// The required form's check runs over the details table, so the two must
// agree row for row.
TEST(FieldTables, RequiredRowsAreTheFirstSevenDetailsRows) {
    EXPECT_EQ(RequiredFieldRows, 7u);
    EXPECT_EQ(memcmp(RequiredFieldTable, DetailsFieldTable, RequiredFieldRows * sizeof(FieldDesc)), 0);
    EXPECT_EQ(RequiredFieldTable[RequiredFieldRows].controlId, 0);
    EXPECT_EQ(DetailsFieldTable[DetailsFieldRows].controlId, 0);
}

struct MissingCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*empty)(RegRecord* r);  // applied to a record with every required field filled
    int expectedRow;              // index into DetailsFieldTable, -1 for none
};

// GoogleTest finds this overload by argument type and prints the case name in a failure instead of
// the raw bytes of the struct.
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

const MissingCase MissingCases[] = {
    {"AllFilled", [](RegRecord*) {}, -1},
    {"OnlyZipEmpty", [](RegRecord* r) { r->zip[0] = '\0'; }, 6},
    {"FirstNameAndZipEmpty",
     [](RegRecord* r) {
         r->firstName[0] = '\0';
         r->zip[0] = '\0';
     },
     1},
    {"CityBeforeStateInTableOrder",
     [](RegRecord* r) {
         r->state[0] = '\0';
         r->city[0] = '\0';
     },
     4},
    {"SpacesCountAsFilled",
     [](RegRecord* r) {
         Put(r->zip, " ");
         Put(r->city, "   ");
     },
     -1},
    {"OptionalFieldsDoNotCount",
     [](RegRecord* r) { r->internetAddress[0] = r->country[0] = r->phone[0] = r->age[0] = '\0'; }, -1},
};

class FirstMissing : public testing::TestWithParam<MissingCase> {};

// Each case starts from a fully filled record and empties its own fields. Both tables are asked,
// and because their first seven rows agree, one expected index serves for both.
TEST_P(FirstMissing, IsTheFirstEmptyRequiredRowInTableOrder) {
    RegRecord record = {};
    FillRequiredFields(&record);
    GetParam().empty(&record);
    const FieldDesc* row = FirstMissingRequiredInRecord(&record, DetailsFieldTable);
    const FieldDesc* requiredRow = FirstMissingRequiredInRecord(&record, RequiredFieldTable);
    if (GetParam().expectedRow < 0) {
        EXPECT_EQ(row, nullptr);
        EXPECT_EQ(requiredRow, nullptr);
    } else {
        EXPECT_EQ(row, &DetailsFieldTable[GetParam().expectedRow]);
        EXPECT_EQ(requiredRow, &RequiredFieldTable[GetParam().expectedRow]);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstMissing, testing::ValuesIn(MissingCases),
                         [](const testing::TestParamInfo<MissingCase>& p) { return p.param.name; });

TEST(FieldTables, OnlyZipEmptyNamesTheZipControlAndLabel) {
    RegRecord record = {};
    FillRequiredFields(&record);
    record.zip[0] = '\0';
    const FieldDesc* row = FirstMissingRequiredInRecord(&record, DetailsFieldTable);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->controlId, IDC_ZIP);
    EXPECT_EQ(row->labelId, IDC_LABEL_ZIP);
    // A null table or a null record gives the same null as a complete record, so a caller cannot
    // tell these apart from the result.
    EXPECT_EQ(FirstMissingRequiredInRecord(&record, nullptr), nullptr);
    EXPECT_EQ(FirstMissingRequiredInRecord(nullptr, DetailsFieldTable), nullptr);
}

// --- Text helpers ---------------------------------------------------------------

TEST(FieldText, BlankSeparatorsReplacesColonCommaAndSemicolonKeepingTheLength) {
    // Each separator becomes exactly one space, so ", " turns into two spaces. The full stop,
    // hyphen and slash are left as they are.
    char text[] = "12 Main St, Apt 4; rear:left.-/";
    BlankSeparators(text);
    EXPECT_STREQ(text, "12 Main St  Apt 4  rear left.-/");
    char empty[] = "";
    BlankSeparators(empty);
    EXPECT_STREQ(empty, "");
}

TEST(FieldText, TargetCapacityIsTheRowsLengthButNeverMoreThanTheField) {
    RegRecord record = {};
    size_t capacity = 99;
    const FieldDesc wide = {1, 0, FIELD_TEXT, 100, static_cast<int32_t>(offsetof(RegRecord, state)), 0, 0};
    EXPECT_EQ(FieldTarget(&record, &wide, &capacity), record.state);
    EXPECT_EQ(capacity, sizeof record.state);

    const FieldDesc narrow = {1, 0, FIELD_TEXT, 5, static_cast<int32_t>(offsetof(RegRecord, address)), 0, 0};
    EXPECT_EQ(FieldTarget(&record, &narrow, &capacity), record.address);
    EXPECT_EQ(capacity, 5u);

    // Not the start of a user text field: no target at all.
    const FieldDesc inside = {1, 0, FIELD_TEXT, 5, static_cast<int32_t>(offsetof(RegRecord, address) + 1),
                              0, 0};
    EXPECT_EQ(FieldTarget(&record, &inside, &capacity), nullptr);
    EXPECT_EQ(capacity, 0u);
    const FieldDesc product = {1, 0, FIELD_TEXT, 5, static_cast<int32_t>(offsetof(RegRecord, productName)),
                               0, 0};
    EXPECT_EQ(FieldTarget(&record, &product, &capacity), nullptr);
    const FieldDesc noRoom = {1, 0, FIELD_TEXT, 0, static_cast<int32_t>(offsetof(RegRecord, city)), 0, 0};
    EXPECT_EQ(FieldTarget(&record, &noRoom, &capacity), nullptr);

    for (const FieldDesc* row = DetailsFieldTable; row->controlId != 0; ++row) {
        EXPECT_EQ(static_cast<size_t>(row->maxLength), TargetFieldWidth(row->target))
            << "row of control " << row->controlId << " is not as wide as its field";
    }
}

TEST(FieldText, ChoicesReplaceOrAppendTwoDigitValues) {
    // A single choice overwrites what was there: "xx" becomes "02". The lookup compares the whole
    // two-digit value, so 20 is not found in "02".
    char field[8] = "xx";
    StoreChoice(field, sizeof field, FIELD_CHOICE, 2);
    EXPECT_STREQ(field, "02");
    EXPECT_TRUE(ChoiceIsIn(field, 2));
    EXPECT_FALSE(ChoiceIsIn(field, 20));

    // Multiple choice appends, so the field has to be emptied first. Each value takes three
    // characters, "01 " and then "03 ", which with the terminator fills 7 of the 8 bytes.
    field[0] = '\0';
    StoreChoice(field, sizeof field, FIELD_MULTIPLE_CHOICE, 1);
    StoreChoice(field, sizeof field, FIELD_MULTIPLE_CHOICE, 3);
    EXPECT_STREQ(field, "01 03 ");
    EXPECT_TRUE(ChoiceIsIn(field, 1));
    EXPECT_TRUE(ChoiceIsIn(field, 3));
    EXPECT_FALSE(ChoiceIsIn(field, 2));
    // "01 03 " plus "04 " needs 10 bytes: a value that does not fit whole is
    // left out rather than cut.
    StoreChoice(field, sizeof field, FIELD_MULTIPLE_CHOICE, 4);
    EXPECT_STREQ(field, "01 03 ");
}

struct DateCase {
    const char* month;
    const char* day;
    const char* year;
    const char* stored;
};

TEST(FieldText, PurchaseDateIsComposedFromTheBoxes) {
    const DateCase cases[] = {
        {"3", "7", "96", "03/07/96"}, {"", "", "", "00/00/00"},    {"12", "31", "99", "12/31/99"},
        {"03", "", "5", "03/00/05"},  {"0", "0", "0", "00/00/00"}, {"123", "4", "", "12/04/00"},
    };
    for (const DateCase& c : cases) {
        char date[PURCHASE_DATE_BYTES] = "garbage";
        ComposePurchaseDate(c.month, c.day, c.year, date, sizeof date);
        EXPECT_STREQ(date, c.stored) << c.month << "/" << c.day << "/" << c.year;
    }
}

TEST(FieldText, PurchaseDatePartsDropOneLeadingZero) {
    const DateCase cases[] = {
        {"3", "7", "96", "03/07/96"}, {"3", "15", "96", "03/15/96"},
        {"0", "0", "0", "00/00/00"},  {"10", "1", "5", "10/01/05"},
        {"1", "", "", "1"},           {"12", "4", "", "12/4"},
    };
    for (const DateCase& c : cases) {
        char month[3], day[3], year[3];
        PurchaseDatePart(c.stored, PURCHASE_MONTH_AT, month, sizeof month);
        PurchaseDatePart(c.stored, PURCHASE_DAY_AT, day, sizeof day);
        PurchaseDatePart(c.stored, PURCHASE_YEAR_AT, year, sizeof year);
        EXPECT_STREQ(month, c.month) << c.stored;
        EXPECT_STREQ(day, c.day) << c.stored;
        EXPECT_STREQ(year, c.year) << c.stored;
    }
}

}  // namespace
