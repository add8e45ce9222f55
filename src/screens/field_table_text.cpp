#include "screens/field_table_text.h"

#include <string.h>

#include "resources/resource.h"
#include "text/append_text.h"

#define TARGET(field) static_cast<int32_t>(offsetof(RegRecord, field))
// A row's maxLength and target: the whole of a record field, whose width
// the record declares.
#define INTO(field) .maxLength = static_cast<int32_t>(sizeof(RegRecord::field)), .target = TARGET(field)

namespace {

// The text row of every field the record's list binds to a form control:
// its control, its required label and its filter (common/record_fields.h).
// A field the list binds to no control has a row that no form uses.
struct TextRows {
#define TEXT_ROW_MEMBER(member, ...) FieldDesc member;
    RECORD_USER_FIELDS(TEXT_ROW_MEMBER)
#undef TEXT_ROW_MEMBER
};

#define TEXT_ROW(member, width, line, part, lineName, column, cardLabel, control, requiredLabel, filter) \
    {.controlId = control, .labelId = requiredLabel, .kind = FIELD_TEXT, INTO(member), .filterClass = filter},
constexpr TextRows Text = {RECORD_USER_FIELDS(TEXT_ROW)};
#undef TEXT_ROW

constexpr FieldDesc EndRow = {.controlId = 0};

// Text fields of the user's part of the record, the fields a form row may
// target.
struct TargetField {
    int32_t target;
    size_t width;
};

#define TARGET_FIELD(member, ...) {TARGET(member), sizeof(RegRecord::member)},
const TargetField TargetFields[] = {RECORD_USER_FIELDS(TARGET_FIELD)};
#undef TARGET_FIELD

// The first DATE_BOX_CHARS characters of a box text as a two-digit part.
void DatePartFromBox(const char* box, char part[DATE_BOX_CHARS + 1]) {
    // box[1] is read only when box[0] is not the terminator, so an empty box is never read past
    // its end. A longer text is cut: "1998" gives "19".
    const size_t length = box[0] == '\0' ? 0 : (box[1] == '\0' ? 1 : 2);
    if (length == 0) {
        part[0] = '0';
        part[1] = '0';
    } else if (length == 1) {
        part[0] = '0';
        part[1] = box[0];
    } else {
        part[0] = box[0];
        part[1] = box[1];
    }
    part[2] = '\0';
}

}  // namespace

// The rows both forms share come first: internet address and the six
// required fields.
const FieldDesc DetailsFieldTable[] = {
    Text.internetAddress,
    Text.firstName,
    Text.lastName,
    Text.address,
    Text.city,
    Text.state,
    Text.zip,
    Text.country,
    Text.phone,
    Text.age,
    {.controlId = IDC_MALE, .kind = FIELD_CHOICE, INTO(gender), .choiceValue = 1},
    {.controlId = IDC_FEMALE, .kind = FIELD_CHOICE, INTO(gender), .choiceValue = 2},
    // Control 120 is in neither template; the row is skipped. The three
    // boxes copy their raw texts here, and the store step then rebuilds the
    // date from them.
    {.controlId = IDC_PURCHASE_DATE, .kind = FIELD_TEXT, INTO(purchaseDate), .filterClass = FILTER_DIGITS},
    {.controlId = IDC_MONTH, .kind = FIELD_TEXT, INTO(purchaseDate), .filterClass = FILTER_DIGITS},
    {.controlId = IDC_DAY, .kind = FIELD_TEXT, INTO(purchaseDate), .filterClass = FILTER_DIGITS},
    {.controlId = IDC_YEAR, .kind = FIELD_TEXT, INTO(purchaseDate), .filterClass = FILTER_DIGITS},
    {.controlId = IDC_STORE, .kind = FIELD_CHOICE, INTO(purchasePlace), .choiceValue = 1},
    {.controlId = IDC_MAIL_ORDER, .kind = FIELD_CHOICE, INTO(purchasePlace), .choiceValue = 2},
    {.controlId = IDC_ONLINE, .kind = FIELD_CHOICE, INTO(purchasePlace), .choiceValue = 3},
    {.controlId = IDC_OTHER_PLACE, .kind = FIELD_CHOICE, INTO(purchasePlace), .choiceValue = 4},
    EndRow,
};

// The required-information template has no control 101; that row is skipped
// there.
const FieldDesc RequiredFieldTable[] = {
    Text.internetAddress, Text.firstName, Text.lastName, Text.address, Text.city,
    Text.state,           Text.zip,       EndRow,
};

const size_t DetailsFieldRows = sizeof DetailsFieldTable / sizeof DetailsFieldTable[0] - 1;
const size_t RequiredFieldRows = sizeof RequiredFieldTable / sizeof RequiredFieldTable[0] - 1;

const FieldDesc* FindFieldRow(const FieldDesc* table, int controlId) {
    if (table == NULL) {
        return NULL;
    }
    for (const FieldDesc* row = table; row->controlId != 0; ++row) {
        if (row->controlId == controlId) {
            return row;
        }
    }
    return NULL;
}

const FieldDesc* FirstMissingRequiredInRecord(const RegRecord* record, const FieldDesc* table) {
    if (record == NULL || table == NULL) {
        return NULL;
    }
    for (const FieldDesc* row = table; row->controlId != 0; ++row) {
        if (row->labelId == 0) {
            continue;
        }
        size_t capacity = 0;
        const char* field = FieldTarget(record, row, &capacity);
        // A row without a usable target gives NULL and is passed over, not reported as empty.
        if (field != NULL && field[0] == '\0') {
            return row;
        }
    }
    return NULL;
}

void BlankSeparators(char* text) {
    for (char* p = text; *p != '\0'; ++p) {
        // Each separator becomes exactly one space, so the length stays the same and "a, b" ends
        // up with two spaces.
        if (*p == ':' || *p == ',' || *p == ';') {
            *p = ' ';
        }
    }
}

size_t TargetFieldWidth(int target) {
    for (const TargetField& field : TargetFields) {
        if (field.target == target) {
            return field.width;
        }
    }
    return 0;
}

const char* FieldTarget(const RegRecord* record, const FieldDesc* row, size_t* capacity) {
    *capacity = 0;
    const size_t width = TargetFieldWidth(row->target);
    // maxLength is tested while still signed; a negative value converted to size_t would become
    // huge and lose to the width, letting the row write the whole field.
    if (width == 0 || row->maxLength < 1) {
        return NULL;
    }
    const size_t allowed = static_cast<size_t>(row->maxLength);
    *capacity = allowed < width ? allowed : width;
    return reinterpret_cast<const char*>(record) + row->target;
}

char* FieldTarget(RegRecord* record, const FieldDesc* row, size_t* capacity) {
    // The cast to const selects the other overload; without it this function would call itself
    // forever. Dropping const from the result is sound because the caller's record is not const.
    return const_cast<char*>(FieldTarget(static_cast<const RegRecord*>(record), row, capacity));
}

namespace {

// The two-digit text of a choice value (more digits for a larger value).
void ChoiceText(int choiceValue, char* value, size_t capacity) {
    BoundedText out;
    TextStart(&out, value, capacity);
    TextAppendSigned(&out, choiceValue, 2);
}

}  // namespace

int ChoiceIsIn(const char* field, int choiceValue) {
    // Room for any 32-bit value: at most 11 characters with the sign, plus the terminator.
    char value[16];
    ChoiceText(choiceValue, value, sizeof value);
    return strstr(field, value) != NULL ? 1 : 0;
}

void StoreChoice(char* field, size_t capacity, int kind, int choiceValue) {
    if (capacity == 0) {
        return;
    }
    char value[16];
    ChoiceText(choiceValue, value, sizeof value);
    BoundedText out;
    if (kind == FIELD_CHOICE) {
        TextStart(&out, field, capacity);
        TextAppend(&out, value);
        return;
    }
    const size_t length = strlen(field);
    // Counts the digits and the space; the strict comparison leaves a byte for the terminator.
    // With capacity 10 and value 2, a text of 6 characters still takes "02 " (9 < 10), one of 7
    // does not.
    if (length + strlen(value) + 1 < capacity) {
        TextStart(&out, field + length, capacity - length);
        TextAppend(&out, value);
        // The space keeps neighbouring values apart for ChoiceIsIn: "0102" would seem to contain
        // 10, "01 02 " does not.
        TextAppendChar(&out, ' ');
    }
}

void ComposePurchaseDate(const char* month, const char* day, const char* year, char* date, size_t capacity) {
    char monthPart[DATE_BOX_CHARS + 1];
    char dayPart[DATE_BOX_CHARS + 1];
    char yearPart[DATE_BOX_CHARS + 1];
    DatePartFromBox(month, monthPart);
    DatePartFromBox(day, dayPart);
    DatePartFromBox(year, yearPart);
    BoundedText out;
    TextStart(&out, date, capacity);
    TextAppend(&out, monthPart);
    TextAppendChar(&out, '/');
    TextAppend(&out, dayPart);
    TextAppendChar(&out, '/');
    TextAppend(&out, yearPart);
}

void PurchaseDatePart(const char* date, size_t position, char* part, size_t capacity) {
    if (capacity == 0) {
        return;
    }
    const size_t length = strlen(date);
    // Positions are checked against the length first, so an empty or short date yields absent
    // characters and no read past its end.
    const char first = position < length ? date[position] : '\0';
    const char second = position + 1 < length ? date[position + 1] : '\0';
    char shown[DATE_BOX_CHARS + 1] = {0};
    // Drops the padding zero: in "07/04/98" position 3 shows "4", and composing turns it back into
    // "04". A part of "00" shows as "0".
    if (first == '0') {
        shown[0] = second;
    } else if (first != '\0') {
        shown[0] = first;
        shown[1] = second;
    }
    BoundedText out;
    TextStart(&out, part, capacity);
    TextAppend(&out, shown);
}
