// Tallyform_Register: checks the caller's arguments, owns the one record of
// the call and hands everything to the registration flow.
#include "tallyform.h"

#include "api/module_state.h"
#include "registration/flow.h"
#include "registration/reg_record.h"

extern "C" LONG __cdecl Tallyform_Register(HWND hostWindow, LONG suppressBypassCount,
                                           LONG countRun, LONG reserved,
                                           RegCounters* counters, LONG* registered) {
    (void)reserved;
    if (!IsWindow(hostWindow)) {
        return -1;
    }
    if (IsBadWritePtr(counters, sizeof(RegCounters))) {
        return -1;
    }
    if (IsBadWritePtr(registered, sizeof(LONG))) {
        return -1;
    }

    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(RegRecord));
    if (block == NULL) {
        return -1;
    }
    RegRecord* record = static_cast<RegRecord*>(GlobalLock(block));
    if (record == NULL) {
        GlobalFree(block);
        return -1;
    }

    record->instance = moduleInstance;
    RunRegistration(hostWindow, suppressBypassCount, countRun, counters, registered, record);

    GlobalUnlock(block);
    GlobalFree(block);
    return 0;
}
