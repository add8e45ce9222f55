// The host's side of a registration that the real TALYFRM2.dll sends
// through DOVIRIR.dll: the call that runs it, the status window to let be
// while the library is on the line, and a work-file folder of the test's own.
#ifndef TALLYFORM_TESTS_SENT_REGISTRATION_H
#define TALLYFORM_TESTS_SENT_REGISTRATION_H

#include <windows.h>

#include <string>

#include "registration_journey.h"

// The caption of the status window shown while the library transmits.
extern const char TransmissionStatusCaption[];

// Runs Tallyform_Register (no bypass count, counting the run) for host with
// the journey's steps, passing over the status window; returns the
// registered flag it left.
LONG RegisterPassingTheStatusWindow(HWND host, Journey* journey);

// For a thread timer that presses Cancel in the status window: when the
// window is up, ends the timer and clicks Cancel, returning true; false
// while there is no status window yet.
bool CancelInTheStatusWindow(UINT_PTR timer);

// Creates the folder tmp inside the Linux folder and points TMP and TEMP at
// it, so the registration's work files stay with the test.
void UseTempFolderIn(const std::string& unixFolder);

#endif
