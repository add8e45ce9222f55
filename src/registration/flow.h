// The driver of one registration.
#ifndef TALLYFORM_REGISTRATION_FLOW_H
#define TALLYFORM_REGISTRATION_FLOW_H

#include "tallyform.h"
#include "registration/reg_record.h"

// The run is counted after the counters are reset, so the increment survives; *registered ends as
// 0.
void RunRegistration(HWND hostWindow, LONG suppressBypassCount, LONG countRun,
                     RegCounters* counters, LONG* registered, RegRecord* record);

#endif
