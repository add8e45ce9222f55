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
 * is shown and the caller's memory is untouched. */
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
