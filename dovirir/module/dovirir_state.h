// Module-wide state of DOVIRIR, all of it. Each entry says why it must
// outlive the call that sets it; everything else lives in its call. The
// library's callers are the screens of one thread, so plain variables are
// enough.
#ifndef TALLYFORM_DOVIRIR_STATE_H
#define TALLYFORM_DOVIRIR_STATE_H

#include <windows.h>

// The library's own module handle: known only at process attach, needed to
// find the library's directory and settings file in every later call.
extern HMODULE libraryModule;

// The transmission state. The caller runs one transmission at a time, on its
// own thread, and TalyCancelSend reaches the running TalySendFile only
// through these flags: it is called from inside the progress callback, which
// TalySendFile itself calls. They live for the module because TalyCancelSend
// and TalyPrepareSend take no handle to a transmission.
struct SendState {
    LONG sending;          // 1 while TalySendFile runs
    LONG cancelRequested;  // set by TalyCancelSend while sending
};
extern SendState sendState;

// The player's disclosure answer for the next transmission
// (DOVIRIR_DISCLOSURE_*; DOVIRIR_DISCLOSURE_NONE when none was given). Set by
// TalySetDisclosure, a call of its own before TalySendFile, which takes it and
// clears it: it must outlive the call that sets it and no more.
extern LONG pendingDisclosure;

// What one reading of the DOS device list gives.
struct DosDevices {
    DWORD driveMask;
    long serialPorts;
    long parallelPorts;
};

// One survey walks the drives one by one and then asks for the two port
// counts, each a call of its own. Everything it needs comes from one
// reading of the DOS device list at the start of the walk
// (TalyNextDrive(-1)), which the later calls of the walk must see.
struct SurveySnapshot {
    int walking;
    DWORD driveMask;
    int serialSaved;
    int parallelSaved;
    DosDevices devices;
    DWORD readAt;  // GetTickCount of the reading
};
extern SurveySnapshot surveySnapshot;

#endif
