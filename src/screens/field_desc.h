// One row of a form field table: binds one dialog control to one field of
// the registration record. Text-only: no windows.h.
#ifndef TALLYFORM_SCREENS_FIELD_DESC_H
#define TALLYFORM_SCREENS_FIELD_DESC_H

#include <stdint.h>

// Kinds of row. Any value other than FIELD_TEXT and FIELD_CHOICE is a
// multiple-choice button whose value is appended to the field;
// FIELD_MULTIPLE_CHOICE is the value to write for one.
enum {
    FIELD_TEXT = 1,            // edit control bound to a text field
    FIELD_CHOICE = 2,          // button whose value replaces the field when checked
    FIELD_MULTIPLE_CHOICE = 3  // button whose value is appended when checked
};

// Input filter classes of text rows.
enum {
    FILTER_NONE = 0,
    FILTER_ANY = 1,
    FILTER_POSTAL = 2,
    FILTER_NAME = 3,
    FILTER_DIGITS = 4,
    FILTER_CAPITALISE = 5,
    FILTER_PHONE = 6,
    FILTER_WORD = 7
};

// A row written with designated initialisers leaves out what is 0.
struct FieldDesc {
    int32_t controlId = 0;    // control in the form's template; 0 ends the table
    int32_t labelId = 0;      // label of a required field; 0 for optional fields
    int32_t kind = 0;         // FIELD_TEXT, FIELD_CHOICE or multiple choice
    int32_t maxLength = 0;    // bytes the row may write into its target, terminator included
    int32_t target = 0;       // offsetof the target field in RegRecord
    int32_t filterClass = 0;  // FILTER_* of a text row; 0 on choice rows
    int32_t choiceValue = 0;  // stored as two digits for a choice row; 0 on text rows
};

#endif
