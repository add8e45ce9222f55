// Module-wide state of the modem transmission and of the problem screen,
// with the window procedures and the progress callback that use it.
// One transmission at a time per process: everything runs on the host's
// thread, inside TalySendFile while a transmission is open.
#ifndef TALLYFORM_DELIVERY_TRANSMISSION_STATE_H
#define TALLYFORM_DELIVERY_TRANSMISSION_STATE_H

#include <windows.h>

#include "supportlib/dovirir.h"

enum { PROBLEM_MESSAGE_BYTES = 64 };

// The status window while a transmission runs; NULL otherwise, and NULL
// again as soon as the window is destroyed (also when the user closes it).
extern HWND statusWindow;
// 1 from the user's Cancel until SendProgress has passed it to the library.
extern LONG cancelRequested;
// The status line that TalyStatusText fills; the library is given no
// capacity, so the buffer has the size the library writes.
extern char statusText[DOVIRIR_STATUS_TEXT_BYTES];
// The message the problem screen shows; keeps the last one.
extern char problemMessage[PROBLEM_MESSAGE_BYTES];

INT_PTR CALLBACK StatusWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ProblemProc(HWND screen, UINT message, WPARAM wParam, LPARAM lParam);
// The progress callback handed to TalySendFile (a TalyProgressProc).
void CALLBACK SendProgress(LONG code);

#endif
