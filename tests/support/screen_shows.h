// Every screen shown through one signature, int(owner, record), so that a
// table of screens can name the function that opens each one. The screens
// whose own functions take more get an adapter here.
#ifndef TALLYFORM_TESTS_SCREEN_SHOWS_H
#define TALLYFORM_TESTS_SCREEN_SHOWS_H

#include <windows.h>

#include "delivery/transmission.h"
#include "record/reg_record.h"
#include "screens/forms.h"
#include "screens/simple_screens.h"

inline int ShowDetails(HWND owner, RegRecord* record) {
    int missing = -1;
    return ShowDetailsForm(owner, record, &missing);
}
inline int ShowRequired(HWND owner, RegRecord* record) { return ShowRequiredForm(owner, record); }
// The problem screen as the transmission shows it when no modem answers.
inline int ShowProblemOfNoModem(HWND owner, RegRecord* record) { return ShowProblem(owner, 3, record); }

#endif
