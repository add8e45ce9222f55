// A print that failed, told to the user.
#ifndef TALLYFORM_DELIVERY_PRINT_FAILURE_H
#define TALLYFORM_DELIVERY_PRINT_FAILURE_H

#include <windows.h>

#include "record/reg_record.h"

// Prints the card (PrintRegistration) and, when that fails, says why in a
// message box owned by owner before returning the failure unchanged.
int PrintRegistrationOrTell(HWND owner, RegRecord* record);

// The string resource that names the cause of a print's failure.
UINT PrintFailureCause(int failedStage, int result);

#endif
