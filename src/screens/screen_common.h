// Conventions every screen follows: the record in the dialog's user data
// slot, centring on the desktop, the product name completed into texts.
#ifndef TALLYFORM_SCREENS_SCREEN_COMMON_H
#define TALLYFORM_SCREENS_SCREEN_COMMON_H

#include <windows.h>

#include "registration/reg_record.h"

// Moves a top-level window to the centre of the desktop without changing its
// size and without repainting; a window larger than the desktop goes to 0.
void CenterOnDesktop(HWND window);

// Replaces "%1" in the control's text (at most 254 characters) by the
// record's productName; a completion that would not fit leaves the text as
// it was.
void CompleteProductText(HWND screen, int controlId, const RegRecord* record);

// Stores the record given as creation parameter in the user data slot
// (DWLP_USER) on initialisation, and reads it back later.
void KeepRecord(HWND screen, LPARAM creationParameter);
RegRecord* RecordOf(HWND screen);

// Runs a screen modally from the template in the record's module, owned by
// owner, with the record as creation parameter; returns the screen's result,
// or -1 when the dialog cannot be created.
int RunScreen(HWND owner, const RegRecord* record, int templateId, DLGPROC procedure,
              LPARAM creationParameter);

#endif
