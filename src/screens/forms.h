// The details form and the required-information form.
#ifndef TALLYFORM_SCREENS_FORMS_H
#define TALLYFORM_SCREENS_FORMS_H

#include <windows.h>

#include "record/reg_record.h"

// 0 when every required field holds text, 1 when one is empty, -1 when the
// form cannot be created; *missingRequired is 1 for any nonzero result.
int ShowDetailsForm(HWND owner, RegRecord* record, int* missingRequired);
// ID_REGISTER_NOW once every required field holds text.
int ShowRequiredForm(HWND owner, RegRecord* record);
// Tells the user, in a message box owned by the form, which required field
// (named by its label) is empty.
void PromptMissingField(HWND form, int labelId);

#endif
