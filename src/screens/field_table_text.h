// The field tables of the details and required-information forms and the
// text work around them: finding rows, finding an empty required field,
// reaching a row's target field, choice values and the purchase date.
// Text-only: no windows.h.
#ifndef TALLYFORM_SCREENS_FIELD_TABLE_TEXT_H
#define TALLYFORM_SCREENS_FIELD_TABLE_TEXT_H

#include <stddef.h>

#include "record/reg_record.h"
#include "screens/field_desc.h"

// Each ends with a row of zeros, after DetailsFieldRows and
// RequiredFieldRows rows. The required table's rows are the first rows of
// the details table, member for member.
extern const FieldDesc DetailsFieldTable[];
extern const FieldDesc RequiredFieldTable[];
extern const size_t DetailsFieldRows;
extern const size_t RequiredFieldRows;

// The first row of table for controlId; NULL when table is NULL or has none.
const FieldDesc* FindFieldRow(const FieldDesc* table, int controlId);

// The first row, in table order, with a nonzero labelId whose target field
// in record is empty; NULL when table or record is NULL or every required
// field holds text (spaces count as text).
const FieldDesc* FirstMissingRequiredInRecord(const RegRecord* record, const FieldDesc* table);

// Replaces every ':', ',' and ';' in text by a space, in place.
void BlankSeparators(char* text);

// Width in bytes of the record's text field that starts at offset target, or
// 0 when no text field of the user's part of the record starts there.
size_t TargetFieldWidth(int target);

// The row's target field in record, with *capacity set to the bytes the row
// may write there: maxLength, but never more than the field's width. NULL
// (and *capacity 0) when the row names no text field of the user's part of
// the record or its maxLength leaves no room.
char* FieldTarget(RegRecord* record, const FieldDesc* row, size_t* capacity);
const char* FieldTarget(const RegRecord* record, const FieldDesc* row, size_t* capacity);

// Nonzero when the two-digit text of choiceValue occurs anywhere in field.
int ChoiceIsIn(const char* field, int choiceValue);

// Stores a checked button's value into field (capacity bytes): FIELD_CHOICE
// replaces the text by the two digits; any other kind appends the two
// digits and a space, or leaves the field alone when they do not fit whole.
void StoreChoice(char* field, size_t capacity, int kind, int choiceValue);

// Positions of month, day and year in a purchase date "MM/DD/YY".
enum { PURCHASE_MONTH_AT = 0, PURCHASE_DAY_AT = 3, PURCHASE_YEAR_AT = 6 };
enum { DATE_BOX_CHARS = 2 };

// Writes month, "/", day, "/", year into date (capacity bytes). Of each box
// text the first two characters count: none gives "00", one character c
// gives "0c", two are taken as they are.
void ComposePurchaseDate(const char* month, const char* day, const char* year, char* date, size_t capacity);

// The text a date box shows for the two characters of date at position:
// both, or only the second when the first is '0'. Characters past the end of
// date are absent. part holds at least DATE_BOX_CHARS + 1 bytes.
void PurchaseDatePart(const char* date, size_t position, char* part, size_t capacity);

#endif
