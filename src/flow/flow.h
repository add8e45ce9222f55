// The driver of one registration: prepares the record, shows the screens in
// their order, delivers by modem or on paper and says how it ended. The
// caller's counters and flag are the exported boundary's business.
#ifndef TALLYFORM_FLOW_FLOW_H
#define TALLYFORM_FLOW_FLOW_H

#include <windows.h>

#include "record/reg_record.h"

// How a registration ended: delivered (sent or printed), and whether the
// user put it off. Both can be 1 (a print that failed after a transmission).
struct RegOutcome {
    int isRegistered;
    int isBypassed;
};

// Fills the product part of the record: string resources, directories and
// product.ini. Runs before the caller's counters are reset.
void PrepareRecord(RegRecord* record);

// The survey, the screens and the delivery, after PrepareRecord.
RegOutcome RunRegistration(HWND hostWindow, RegRecord* record);

#endif
