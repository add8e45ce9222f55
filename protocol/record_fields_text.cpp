// The record line's field table and its check.
#include "protocol/record_fields_text.h"

#include <string.h>

#include "common/record_fields.h"
#include "text/append_text.h"

namespace {

// Text field n of the line as the record's list gives it.
constexpr RecordField TextField(int n) {
    // n counts from 1 like the number members, while the table's rows count from 0: TextField(1)
    // fills RecordFields[0].
    const RecordLineField field = RecordLineFieldAt(n);
    return {.number = n, .name = field.name, .column = field.column, .width = field.chars};
}

}  // namespace

// Fields 1 to 24 are the record's text fields as their list places them on
// the line; 25 to 36 the configuration code's characters.
const RecordField RecordFields[RECORD_FIELD_COUNT] = {
    TextField(1),
    TextField(2),
    TextField(3),
    TextField(4),
    TextField(5),
    TextField(6),
    TextField(7),
    TextField(8),
    TextField(9),
    TextField(10),
    TextField(11),
    TextField(12),
    TextField(13),
    TextField(14),
    TextField(15),
    TextField(16),
    TextField(17),
    TextField(18),
    TextField(19),
    TextField(20),
    TextField(21),
    TextField(22),
    TextField(23),
    TextField(24),
    {.number = 25, .name = "code position 1", .column = "code_01", .width = 1},
    {.number = 26, .name = "code position 2", .column = "code_02", .width = 1},
    {.number = 27, .name = "code position 3", .column = "code_03", .width = 1},
    {.number = 28, .name = "code position 4", .column = "code_04", .width = 1},
    {.number = 29, .name = "code position 5", .column = "code_05", .width = 1},
    {.number = 30, .name = "code position 6", .column = "code_06", .width = 1},
    {.number = 31, .name = "code position 7", .column = "code_07", .width = 1},
    {.number = 32, .name = "code position 8", .column = "code_08", .width = 1},
    {.number = 33, .name = "code position 9", .column = "code_09", .width = 1},
    {.number = 34, .name = "code position 10", .column = "code_10", .width = 1},
    {.number = 35, .name = "code position 11", .column = "code_11", .width = 1},
    {.number = 36, .name = "code position 12", .column = "code_12", .width = 1},
};

// With the codes starting at field 25 and 12 characters, the last one is field 25 + 12 - 1 = 36. A
// change to one of the counts alone stops the build here.
static_assert(RECORD_CODE_FIRST + CONFIG_CODE_CHARS - 1 == RECORD_FIELD_COUNT, "one field a code character");

// Every text field of the line has a name, a column and a width.
constexpr int TextFieldsNamed() {
    for (int n = 1; n < RECORD_CODE_FIRST; ++n) {
        const RecordLineField field = RecordLineFieldAt(n);
        // A null name or column would otherwise show up only at run time, and a width of 0 would
        // make ValidateRecordLine refuse every text in that field.
        if (field.name == NULL || field.column == NULL || field.chars <= 0) {
            return 0;
        }
    }
    return 1;
}
static_assert(TextFieldsNamed(), "the record's list names fields 1 to 24 of the line");

namespace {

// "field 7 (ZIP or postal code) "
void PutField(BoundedText* t, int number) {
    // number counts from 1 and must not exceed RECORD_FIELD_COUNT, since it indexes the table;
    // ValidateRecordLine tests this before it names a field found by counting tabs. The closing
    // space lets the caller append the fault directly.
    TextAppend(t, "field ");
    TextAppendUnsigned(t, static_cast<unsigned long>(number), 0);
    TextAppend(t, " (");
    TextAppend(t, RecordFields[number - 1].name);
    TextAppend(t, ") ");
}

// Hands the fault back so that a check can end in one return statement, with the returned value
// and check->fault always equal. The explanation must already be in the text by then.
int Fail(RecordCheck* check, int fault, int field) {
    check->fault = fault;
    check->field = field;
    return fault;
}

// Bytes from 128 up pass, so accented letters of an 8-bit character set are allowed. Tab, CR and
// LF count as control bytes; the caller takes out the separating tabs first.
int IsControl(unsigned char c) { return c < 32 || c == 127; }

}  // namespace

size_t RecordLineMaxBytes() {
    // 36 fields have 35 tabs between them, so this starts at 37 before the widths are added.
    size_t total = RECORD_FIELD_COUNT - 1 + 2;  // the tabs and CR LF
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        total += static_cast<size_t>(RecordFields[i].width);
    }
    return total;
}

int SplitRecordLine(const char* bytes, size_t length, RecordFieldSpan spans[RECORD_FIELD_COUNT]) {
    if (length >= 2 && bytes[length - 2] == '\r' && bytes[length - 1] == '\n') {
        length -= 2;
    }
    int count = 0;
    size_t start = 0;
    // Runs one step past the last byte so that the end of the line closes the last field as a tab
    // would. "AB", tab, tab, "C" gives the spans (0, 2), (3, 0) and (4, 1) and returns 3; an empty
    // line returns 1, with one empty field.
    for (size_t i = 0; i <= length; ++i) {
        if (i == length || bytes[i] == '\t') {
            if (count < RECORD_FIELD_COUNT) {
                spans[count].offset = start;
                spans[count].length = i - start;
            }
            // Counts on past the end of spans, so that the caller can report how many fields a
            // line with too many really has.
            ++count;
            start = i + 1;
        }
    }
    return count;
}

int ValidateRecordLine(const char* bytes, size_t length, RecordCheck* check) {
    // Cleared first, so that a sound line leaves fault RECORD_OK and field 0 without further work.
    memset(check, 0, sizeof *check);
    BoundedText text;
    TextStart(&text, check->text, sizeof check->text);
    if (length < 2 || bytes[length - 2] != '\r' || bytes[length - 1] != '\n') {
        TextAppend(&text, "the record does not end in CR LF");
        return Fail(check, RECORD_NO_LINE_END, 0);
    }
    size_t content = length - 2;
    int field = 1;
    // Looks for control bytes before the fields are split, so a stray CR or LF is reported as such
    // and not as a wrong field. The tabs passed so far give the field's number.
    for (size_t i = 0; i < content; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\t') {
            ++field;
        } else if (IsControl(c)) {
            // A line with too many tabs can have its control byte beyond the last known field;
            // such a field has no name in the table and is reported as field 0.
            if (field <= RECORD_FIELD_COUNT) {
                PutField(&text, field);
            } else {
                TextAppend(&text, "field ");
                TextAppendUnsigned(&text, static_cast<unsigned long>(field), 0);
                TextAppend(&text, " ");
            }
            TextAppend(&text, "holds control byte ");
            TextAppendUnsigned(&text, c, 0);
            return Fail(check, RECORD_CONTROL_BYTE, field <= RECORD_FIELD_COUNT ? field : 0);
        }
    }
    RecordFieldSpan spans[RECORD_FIELD_COUNT];
    int count = SplitRecordLine(bytes, length, spans);
    // Only with the exact count is every span filled in, which the loop below relies on.
    if (count != RECORD_FIELD_COUNT) {
        TextAppendUnsigned(&text, static_cast<unsigned long>(count), 0);
        TextAppend(&text, count == 1 ? " field, not " : " fields, not ");
        TextAppendUnsigned(&text, RECORD_FIELD_COUNT, 0);
        return Fail(check, RECORD_FIELD_COUNT_WRONG, 0);
    }
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        const RecordField& desc = RecordFields[i];
        size_t n = spans[i].length;
        if (i == 0 && n == 0) {
            PutField(&text, desc.number);
            TextAppend(&text, "is empty");
            return Fail(check, RECORD_NO_PRODUCT_CODE, desc.number);
        }
        // Stands before the width check, because a code field's width is 1 and two characters
        // would otherwise be reported as RECORD_FIELD_TOO_LONG. Text fields other than the first
        // may be empty.
        if (desc.number >= RECORD_CODE_FIRST && n != 1) {
            PutField(&text, desc.number);
            TextAppend(&text, n == 0 ? "is empty, not one character" : "longer than one character");
            return Fail(check, RECORD_CODE_NOT_ONE, desc.number);
        }
        if (n > static_cast<size_t>(desc.width)) {
            PutField(&text, desc.number);
            TextAppend(&text, "longer than ");
            TextAppendUnsigned(&text, static_cast<unsigned long>(desc.width), 0);
            return Fail(check, RECORD_FIELD_TOO_LONG, desc.number);
        }
    }
    return RECORD_OK;
}

int RecordProductCodeEndsWith(const char* bytes, size_t length, const char* productId) {
    RecordFieldSpan spans[RECORD_FIELD_COUNT];
    if (SplitRecordLine(bytes, length, spans) < 1 || productId == NULL) {
        return 0;
    }
    size_t n = strlen(productId);
    // An empty productId matches nothing, although every text ends in it. The length test also
    // keeps the subtraction below from wrapping: "12-ABC" with "ABC" compares from 6 - 3 = 3 on.
    if (n == 0 || n > spans[0].length) {
        return 0;
    }
    return memcmp(bytes + spans[0].offset + spans[0].length - n, productId, n) == 0;
}
