// The simple screens of a registration. Each runs modally, owned by the host
// window, and returns its result identifier (or -1 if it cannot be created).
#ifndef TALLYFORM_SCREENS_SIMPLE_SCREENS_H
#define TALLYFORM_SCREENS_SIMPLE_SCREENS_H

#include <windows.h>

#include "record/reg_record.h"

int ShowWelcome(HWND owner, RegRecord* record);      // ID_REGISTER_NOW, ID_REGISTER_LATER
int ShowMethod(HWND owner, RegRecord* record);       // ID_SEND, ID_PRINT, ID_REGISTER_LATER
int ShowOutsideLine(HWND owner, RegRecord* record);  // ID_CONTINUE (dialString written), ID_REGISTER_LATER
int ShowSuccess(HWND owner, RegRecord* record);      // ID_PRINT, ID_CONTINUE, ID_REGISTER_LATER
int ShowReminder(HWND owner, RegRecord* record);     // ID_PRINT, ID_CONTINUE

#endif
