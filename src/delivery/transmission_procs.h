// The window procedures of the transmission's status window and of the
// problem screen, and the progress callback handed to the support library.
// Their module-wide state (the status window, the cancel request) is in
// state/module_state.h.
#ifndef TALLYFORM_DELIVERY_TRANSMISSION_PROCS_H
#define TALLYFORM_DELIVERY_TRANSMISSION_PROCS_H

#include <windows.h>

INT_PTR CALLBACK StatusWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ProblemProc(HWND screen, UINT message, WPARAM wParam, LPARAM lParam);
// The progress callback handed to TalySendFile (a TalyProgressProc).
void CALLBACK SendProgress(LONG code);

#endif
