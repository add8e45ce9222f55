/* Tallyform electronic registration card: the interface of TALYFRM2.dll for
 * host programs. Usable from C and C++, with MSVC and MinGW.
 *
 * One call of Tallyform_Register runs one registration from start to end:
 * modal screens owned by hostWindow, then delivery by modem or on paper.
 * The outcome comes back through the caller's counters and registered flag.
 *
 * The three exports keep their ordinals (WEP 1, Tallyform_Register 2,
 * Tallyform_Show3D 3), names and calling conventions in every release of
 * this major version; a host bound by name or by ordinal keeps working.
 */
#ifndef TALLYFORM_H
#define TALLYFORM_H

/* The kit's version (the build checks these against its own version). */
#define TALLYFORM_VERSION_MAJOR 1
#define TALLYFORM_VERSION_MINOR 0
#define TALLYFORM_VERSION_PATCH 0

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef TALLYFORM_BUILDING
#define TALLYFORM_API
#else
#define TALLYFORM_API __declspec(dllimport)
#endif

/* The caller's results block: three unsigned 16-bit counters, packed, each
 * 0 or 1 after a call that returned 0 (they describe that call alone). */
#pragma pack(push, 1)
typedef struct RegCounters {
    unsigned short timesRegistered; /* delivered by modem or on paper */
    unsigned short timesBypassed;   /* left without delivery (unless suppressed) */
    unsigned short timesRun;        /* the call was counted (countRun nonzero) */
} RegCounters;
#pragma pack(pop)

/* Ordinal 2, cdecl (the caller removes the arguments).
 * Returns -1 when hostWindow is no window, counters or registered are not
 * writable, or no memory; 0 otherwise, whatever the user did. On -1 nothing
 * is shown and the caller's memory is untouched.
 *
 * Call it on the thread that owns hostWindow: a window of another thread
 * (of this process or another one) gets -1 at once. The screens are owned
 * by hostWindow and disable it while they are up, which for another thread's
 * window means waiting for that thread to answer messages; the call would
 * hang whenever it does not.
 *
 * One registration at a time per process: a call made while one is open
 * (from the host's window procedures or timers, which run inside the
 * screens' message loops and during the transmission, or from another
 * thread) returns -1 and touches nothing. hostWindow is disabled under every
 * screen and while the support library transmits, and enabled again
 * afterwards when it was enabled before.
 *
 * A screen that cannot be shown ends the registration: before anything was
 * delivered with timesRegistered and timesBypassed 0 and the flag 0 (only
 * timesRun counts), after a delivery as delivered. */
TALLYFORM_API LONG __cdecl Tallyform_Register(HWND hostWindow, LONG suppressBypassCount,
                                              LONG countRun, LONG reserved,
                                              RegCounters* counters, LONG* registered);

/* Ordinal 3, cdecl: switches on three-dimensional dialog controls through the
 * system's CTL3D32.DLL; returns its Ctl3dAutoSubclass result, or 0. */
TALLYFORM_API LONG __cdecl Tallyform_Show3D(void);

/* Ordinal 1, stdcall (removes its own argument): switches three-dimensional
 * controls off again before the host unloads the module; always 1. */
TALLYFORM_API LONG WINAPI WEP(LONG unused);

typedef LONG(__cdecl* TallyformRegisterProc)(HWND, LONG, LONG, LONG, RegCounters*, LONG*);
typedef LONG(__cdecl* TallyformShow3DProc)(void);
typedef LONG(WINAPI* TallyformWepProc)(LONG);

#ifdef __cplusplus
}
#endif

#endif
