// The record line a registration is sent as: RECORD_FIELD_COUNT fields separated by tabs and
// ended by CR LF. The table of its fields (number, name, column name, width)
// and the check a receiver makes before it keeps a line. Text-only and
// bounded, shared by the receiver, its documentation and its consoles.
#ifndef TALLYFORM_PROTOCOL_RECORD_FIELDS_TEXT_H
#define TALLYFORM_PROTOCOL_RECORD_FIELDS_TEXT_H

#include <stddef.h>

#include "common/record_fields.h"

// Plain ints, not enumerators: they meet the record list's enumerators in
// arithmetic, which C++20 deprecates between two enumeration types.
constexpr int RECORD_FIELD_COUNT = RECORD_LINE_FIELDS;
constexpr int RECORD_CODE_FIRST = RECORD_LINE_CODE_FIRST;  // from here on one code character a field
constexpr int RECORD_FAULT_TEXT_MAX = 95;                  // characters of a fault's explanation

struct RecordField {
    int number;          // 1 to RECORD_FIELD_COUNT
    const char* name;    // as the record's documentation names it
    const char* column;  // a database and file column name: lower case, digits, '_'
    int width;           // the most bytes the field may hold
};

// The line's fields, indexed from 0 and walked in order.
struct RecordFieldTable {
    RecordField rows[RECORD_FIELD_COUNT];

    constexpr const RecordField& operator[](size_t index) const { return rows[index]; }
    constexpr const RecordField* begin() const { return rows; }
    constexpr const RecordField* end() const { return rows + RECORD_FIELD_COUNT; }
};

namespace record_fields_detail {

// The configuration code's characters, one field each after the text
// fields, in their order.
struct CodeField {
    const char* name;
    const char* column;
};
constexpr CodeField CodeFields[CONFIG_CODE_CHARS] = {
    {"code position 1", "code_01"},  {"code position 2", "code_02"},  {"code position 3", "code_03"},
    {"code position 4", "code_04"},  {"code position 5", "code_05"},  {"code position 6", "code_06"},
    {"code position 7", "code_07"},  {"code position 8", "code_08"},  {"code position 9", "code_09"},
    {"code position 10", "code_10"}, {"code position 11", "code_11"}, {"code position 12", "code_12"},
};

// The line's fields by number: the record's text fields as their list
// places them on the line, then the configuration code's characters.
constexpr RecordFieldTable BuildFieldTable() {
    RecordFieldTable table = {};
    for (int n = 1; n <= RECORD_FIELD_COUNT; ++n) {
        if (n < RECORD_CODE_FIRST) {
            const RecordLineField field = RecordLineFieldAt(n);
            table.rows[n - 1] = {
                .number = n, .name = field.name, .column = field.column, .width = field.chars};
        } else {
            const CodeField& code = CodeFields[n - RECORD_CODE_FIRST];
            table.rows[n - 1] = {.number = n, .name = code.name, .column = code.column, .width = 1};
        }
    }
    return table;
}

}  // namespace record_fields_detail

// The line's fields in their order, made from the record's field list
// (common/record_fields.h) and the configuration code's characters:
// RecordFields[n - 1] is field n.
inline constexpr RecordFieldTable RecordFields = record_fields_detail::BuildFieldTable();

// The number of the line's field with the given column name, 0 for none; a
// constant expression, so that a program that reads a field by its meaning
// takes the number from the table.
constexpr int RecordFieldNumber(const char* column) {
    for (const RecordField& field : RecordFields) {
        const char* a = field.column;
        const char* b = column;
        while (*a != '\0' && *a == *b) {
            ++a;
            ++b;
        }
        if (*a == *b) {
            return field.number;
        }
    }
    return 0;
}

// The longest line the widths allow, CR LF included.
size_t RecordLineMaxBytes();

enum RecordFault {
    RECORD_OK = 0,
    RECORD_NO_LINE_END,        // the bytes do not end in CR LF
    RECORD_CONTROL_BYTE,       // a control byte (other than the tabs) inside the line
    RECORD_FIELD_COUNT_WRONG,  // not exactly RECORD_FIELD_COUNT fields
    RECORD_NO_PRODUCT_CODE,    // field 1 is empty
    RECORD_FIELD_TOO_LONG,     // a field is longer than its width
    RECORD_CODE_NOT_ONE        // a code field is not exactly one character
};

struct RecordCheck {
    int fault;                             // RecordFault
    int field;                             // the field at fault (from 1), 0 for the whole line
    char text[RECORD_FAULT_TEXT_MAX + 1];  // e.g. "field 7 (ZIP or postal code) longer than 11"
};

// Checks one record line of length bytes and reports its first fault.
// Returns check->fault; RECORD_OK with an empty text when the line is sound.
int ValidateRecordLine(const char* bytes, size_t length, RecordCheck* check);

struct RecordFieldSpan {
    size_t offset;
    size_t length;
};

// The offsets and lengths of the fields of a line (its CR LF, if any, left
// out). Returns how many fields the line has; only the first
// RECORD_FIELD_COUNT of them are written to spans.
int SplitRecordLine(const char* bytes, size_t length, RecordFieldSpan spans[RECORD_FIELD_COUNT]);

// Whether field 1 of a line ends in productId (compared exactly).
int RecordProductCodeEndsWith(const char* bytes, size_t length, const char* productId);

#endif
