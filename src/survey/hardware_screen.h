// The hardware confirmation screen.
#ifndef TALLYFORM_SURVEY_HARDWARE_SCREEN_H
#define TALLYFORM_SURVEY_HARDWARE_SCREEN_H

#include <windows.h>

#include "record/reg_record.h"

// 1 after OK, ID_REGISTER_LATER after a close request, -1 if it cannot be created.
int ShowHardware(HWND owner, RegRecord* record);

#endif
