// How the module tests leave a registration that they start without
// delivering anything, and the host window that owns its screens.
#ifndef TALLYFORM_TESTS_MODULE_REGISTRATION_STEPS_H
#define TALLYFORM_TESTS_MODULE_REGISTRATION_STEPS_H

#include <windows.h>

#include <vector>

#include "dialog_driver.h"
#include "registration_journey.h"

// The steps that take an accepted Tallyform_Register call from start to end
// without a delivery: the user closes the welcome screen.
inline std::vector<DialogStep> StepsToLeave() { return {On(RegistrationScreen("welcome"), RequestClose)}; }

// A plain top-level window of this thread standing in for the host's main
// window.
inline HWND CreateHostWindow() {
    return CreateWindowExA(0, "STATIC", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 240, NULL, NULL,
                           GetModuleHandleA(NULL), NULL);
}

#endif
