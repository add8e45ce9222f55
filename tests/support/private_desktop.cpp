/*
 * Names a new desktop after the process id and moves the calling thread there, or leaves it where
 * it is on failure.
 */
#include "private_desktop.h"

#include <windows.h>
#include <stdio.h>

void UsePrivateDesktop() {
    char name[64];
    snprintf(name, sizeof name, "tallyform-test-%lu", static_cast<unsigned long>(GetCurrentProcessId()));
    HDESK desktop = CreateDesktopA(name, NULL, NULL, 0, GENERIC_ALL, NULL);
    if (desktop != NULL) {
        SetThreadDesktop(desktop);
    }
}
