// Tallyform_Register: checks the caller's arguments, owns the one record of
// the call and hands everything to the registration flow.
#include "tallyform.h"

#include "api/caller_memory.h"
#include "api/counters.h"
#include "flow/flow.h"
#include "record/reg_record.h"
#include "state/module_state.h"

// The host window must belong to the calling thread. The screens are owned
// by it and disable it while they are up: for a window of another thread,
// or of another process, that means sending it messages (and attaching the
// two threads' input queues), which waits for ever when that thread does
// not read its messages.
static int IsWindowOfThisThread(HWND window) {
    DWORD processId = 0;
    const DWORD threadId = GetWindowThreadProcessId(window, &processId);
    return threadId != 0 && threadId == GetCurrentThreadId() && processId == GetCurrentProcessId();
}

// The flow, with its outcome counted in the caller's block: the counters
// are reset (and the run counted) once the record is prepared and before
// anything is shown, the outcome counted when the registration has ended.
static void RegisterWithCounters(HWND hostWindow, LONG suppressBypassCount, LONG countRun,
                                 RegCounters* counters, LONG* registered, RegRecord* record) {
    PrepareRecord(record);

    ResetCounters(counters);
    if (countRun != 0) {
        IncrementCounter(&counters->timesRun);
    }
    *registered = 0;

    const RegOutcome outcome = RunRegistration(hostWindow, record);

    if (outcome.isRegistered) {
        IncrementCounter(&counters->timesRegistered);
        *registered = 1;
    }
    if (outcome.isBypassed && !outcome.isRegistered && suppressBypassCount == 0) {
        IncrementCounter(&counters->timesBypassed);
    }
}

static LONG RegisterOnce(HWND hostWindow, LONG suppressBypassCount, LONG countRun, RegCounters* counters,
                         LONG* registered) {
    if (!IsWindow(hostWindow) || !IsWindowOfThisThread(hostWindow)) {
        return -1;
    }
    // A dialog's owner is the top-level window above hostWindow: a child
    // window of this thread under another thread's window is no better.
    HWND topLevel = GetAncestor(hostWindow, GA_ROOT);
    if (topLevel != NULL && !IsWindowOfThisThread(topLevel)) {
        return -1;
    }
    if (!IsWritableMemory(counters, sizeof(RegCounters))) {
        return -1;
    }
    if (!IsWritableMemory(registered, sizeof(LONG))) {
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

    RegisterWithCounters(hostWindow, suppressBypassCount, countRun, counters, registered, record);

    GlobalUnlock(block);
    GlobalFree(block);
    return 0;
}

extern "C" LONG __cdecl Tallyform_Register(HWND hostWindow, LONG suppressBypassCount, LONG countRun,
                                           LONG reserved, RegCounters* counters, LONG* registered) {
    (void)reserved;
    // registrationOpen is taken with an interlocked exchange, so that
    // neither a call from the host's own window procedures (a timer inside a
    // screen's modal loop, a message while the status window is up) nor one
    // from another thread can start a second registration over the
    // module-wide state of the first.
    if (InterlockedCompareExchange(&registrationOpen, 1, 0) != 0) {
        return -1;  // a registration is open: touch nothing
    }
    const LONG result = RegisterOnce(hostWindow, suppressBypassCount, countRun, counters, registered);
    InterlockedExchange(&registrationOpen, 0);
    return result;
}
