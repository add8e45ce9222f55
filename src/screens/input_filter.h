// The window procedure that guards the forms' text fields, and the Enter-key
// move to the next field.
#ifndef TALLYFORM_SCREENS_INPUT_FILTER_H
#define TALLYFORM_SCREENS_INPUT_FILTER_H

#include <windows.h>

#include <commctrl.h>

// The filter is a subclass of each text field (SetWindowSubclass) under
// this identifier, with the field's registration record as its data.
enum { FIELD_FILTER_SUBCLASS_ID = 1 };

// Swallows typed characters that the field's filter class refuses,
// capitalises the first letter of words in name and address fields, and
// passes everything else on along the field's chain of procedures
// (DefSubclassProc). Takes itself off when the field is destroyed, however
// its form closes.
LRESULT CALLBACK FieldInputFilter(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR subclassId, DWORD_PTR recordData);

// Takes the filter off a field; a field without it is left as it is.
void RemoveFieldFilter(HWND control);

// Moves the focus from the focused control to the next tab stop of the form
// that is not a button (the previous one when backwards is nonzero).
void MoveToNextField(HWND form, int backwards);

#endif
