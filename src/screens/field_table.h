// Moving data between a form's controls and the registration record, row by
// row of the form's field table.
#ifndef TALLYFORM_SCREENS_FIELD_TABLE_H
#define TALLYFORM_SCREENS_FIELD_TABLE_H

#include <windows.h>

#include "screens/field_desc.h"

// Fills the form's controls from the record in its user data slot, limits
// the text fields and puts them under FieldInputFilter; table becomes the
// form's field table (FormFieldTable). Rows whose control the form lacks are
// skipped.
void LoadFormFields(HWND form, const FieldDesc* table);

// The table the form's fields were loaded with, kept in the form window's
// GWLP_USERDATA; NULL for a window whose fields were never loaded.
const FieldDesc* FormFieldTable(HWND form);

// Copies the form's controls into the record and gives the text fields back
// their own window procedure.
void StoreFormFields(HWND form, const FieldDesc* table);

// Puts the form's text fields under FieldInputFilter again, leaving their
// texts alone: for a form that stays open after StoreFormFields.
void GuardFormFields(HWND form, const FieldDesc* table);

// The first required row of table whose field in the form's record is
// empty, or NULL. Reads the record only, so it follows StoreFormFields.
const FieldDesc* FirstMissingRequired(HWND form, const FieldDesc* table);

#endif
