// The window procedure that guards the forms' text fields, and the Enter-key
// move to the next field.
#ifndef TALLYFORM_SCREENS_INPUT_FILTER_H
#define TALLYFORM_SCREENS_INPUT_FILTER_H

#include <windows.h>

// Swallows typed characters that the field's filter class refuses,
// capitalises the first letter of words in name and address fields, and
// passes everything else to the edit control's own procedure (the record's
// originalEditProc).
LRESULT CALLBACK FieldInputFilter(HWND control, UINT message, WPARAM wParam, LPARAM lParam);

// Moves the focus from the focused control to the next tab stop of the form
// that is not a button (the previous one when backwards is nonzero).
void MoveToNextField(HWND form, int backwards);

#endif
