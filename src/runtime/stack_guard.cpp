// The stack protector's runtime in each module: the guard value that every
// function built with -fstack-protector-strong stores between its local
// arrays and its return address and checks again before it returns, and
// what happens when that check fails.
// It takes the place of the toolchain's libssp, which brings text output to
// the console and a cryptographic provider (loaded at start-up) with it.
//
// This file is built without the protector: the guard changes while the
// start-up's frames are live, and a protected frame that stored the old
// value would fail its check against the new one.
#include <windows.h>

#include <ntsecapi.h>
#include <stdint.h>

extern "C" {

// Until the module's constructors run, a fixed value that is not zero.
uintptr_t __stack_chk_guard = 0xBB40E64Eu;

// A protected function found its guard overwritten: its stack is not to be
// trusted, so nothing more runs in the process, no exit handler, no
// unwinding; the process ends with the status Windows uses for it.
[[noreturn]] void __stack_chk_fail(void) {
    TerminateProcess(GetCurrentProcess(), 0xC0000409u);  // STATUS_STACK_BUFFER_OVERRUN
    for (;;) {
        Sleep(INFINITE);
    }
}

}  // extern "C"

namespace {

// The guard of this load: from the system's random number generator, or,
// where that fails, from the moment, the process and thread, and where the
// stack lies.
uintptr_t NewGuard() {
    uintptr_t guard = 0;
    if (!RtlGenRandom(&guard, sizeof guard)) {
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        guard = static_cast<uintptr_t>(counter.LowPart ^ counter.HighPart) ^ GetTickCount() ^
                (GetCurrentProcessId() << 16) ^ GetCurrentThreadId() ^ reinterpret_cast<uintptr_t>(&counter);
    }
    return guard != 0 ? guard : 0xBB40E64Eu;
}

// Sets the guard when the module is loaded, among its constructors, before
// DllMain.
struct GuardSetup {
    GuardSetup() { __stack_chk_guard = NewGuard(); }
};
GuardSetup guardSetup;

}  // namespace
