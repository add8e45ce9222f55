// Module-wide state of TALYFRM2, all of it. Only what must outlive one call
// of an export, or must be reached from a callback that is given no context,
// stands here; everything else lives in the call that uses it. Each entry
// says why it must be module-wide.
//
// Everything here is used on the host's thread: one registration at a time
// per process (registrationOpen), one transmission inside it.
#ifndef TALLYFORM_STATE_MODULE_STATE_H
#define TALLYFORM_STATE_MODULE_STATE_H

#include <windows.h>

// The module's instance handle, through which every dialog and string is
// loaded. Known only at process attach (DllMain stores it), needed by every
// later call. Test programs that link the code statically set it to their
// own executable, which then holds the resources.
extern HINSTANCE moduleInstance;

// Nonzero while a registration runs in this process: what a second call of
// Tallyform_Register (from a window procedure of the host inside a screen's
// modal loop, or from another thread) must see to leave the first alone.
extern LONG registrationOpen;

// The system's CTL3D32.DLL and the three functions taken from it: loaded by
// Tallyform_Show3D and released by WEP, two separate calls of the host.
typedef BOOL(WINAPI* Ctl3dInstanceProc)(HINSTANCE);
struct Ctl3dLibrary {
    HMODULE module;
    Ctl3dInstanceProc registerProc;
    Ctl3dInstanceProc unregisterProc;
    Ctl3dInstanceProc autoSubclassProc;
};
extern Ctl3dLibrary ctl3dLibrary;

// The transmission's status window while a transmission runs, NULL
// otherwise (and NULL again as soon as the window is destroyed, also when
// the user closes it); and 1 from the user's Cancel until the progress
// callback has passed it to the library. The support library's progress
// callback takes no context, so both can be reached from it only here.
extern HWND statusWindow;
extern LONG cancelRequested;

// Whether the hardware description may be passed on to other companies: 1
// when the module is loaded, set by every confirmation of the hardware
// screen, read by the printed card. It outlives a registration: a card
// printed in a later registration whose hardware screen was closed rather
// than confirmed carries the last answer given.
extern int discloseToThirdParties;

// 1 once the player has confirmed the hardware screen of the registration
// now running, 0 from the start of each registration until then: whether
// discloseToThirdParties holds this player's answer or only the value left
// from an earlier registration (or the load), which must never go out as
// their consent. Set by the hardware screen and read by the transmission,
// which know nothing of each other; cleared by the flow.
extern int disclosureAnswered;

#endif
