// The dialog procedures of the details and required-information forms.
#ifndef TALLYFORM_SCREENS_FORM_PROCS_H
#define TALLYFORM_SCREENS_FORM_PROCS_H

#include <windows.h>

INT_PTR CALLBACK DetailsFormProc(HWND form, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK RequiredFormProc(HWND form, UINT message, WPARAM wParam, LPARAM lParam);

#endif
