// Modem transmission with its status window, and the problem screen.
#ifndef TALLYFORM_DELIVERY_TRANSMISSION_H
#define TALLYFORM_DELIVERY_TRANSMISSION_H

#include <windows.h>

#include "record/reg_record.h"

// 0 when the support library reports success, otherwise its code unchanged.
LONG TransmitRegistration(HWND owner, RegRecord* record);
// ID_SEND (Retry), ID_PRINT, ID_REGISTER_LATER (also on close), -1 if it cannot be created.
int ShowProblem(HWND owner, LONG errorCode, RegRecord* record);

#endif
