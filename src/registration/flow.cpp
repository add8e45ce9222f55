// One registration: prepares the record, resets and counts in the caller's
// block, and reports the outcome.
#include "registration/flow.h"

#include "api/counters.h"
#include "registration/product_config.h"

void RunRegistration(HWND hostWindow, LONG suppressBypassCount, LONG countRun,
                     RegCounters* counters, LONG* registered, RegRecord* record) {
    (void)hostWindow;
    (void)suppressBypassCount;
    LoadRecordResources(record);
    ReadProductConfig(record);
    LoadRecordResources(record);

    ResetCounters(counters);
    if (countRun != 0) {
        IncrementCounter(&counters->timesRun);
    }
    *registered = 0;
}
