// Keeping the caller's window alive during a transmission: the progress
// callback and the thread's message queue are served while the library
// waits on the line.
#include "send_link.h"

int SendPump(SendContext* context, long status) {
    context->lastPump = GetTickCount();
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The host is closing: give the quit back to its own loop and
            // end the transmission.
            PostQuitMessage(static_cast<int>(message.wParam));
            *context->cancel = 1;
            break;
        }
        // Keyboard use of the status window (Tab, Space, Enter on Cancel).
        HWND active = GetActiveWindow();
        if (active != NULL && IsDialogMessageA(active, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (context->progress != NULL) {
        context->progress(status);
    }
    return *context->cancel != 0;
}

int SendWait(SendContext* context, DWORD milliseconds) {
    DWORD start = GetTickCount();
    for (;;) {
        if (SendPump(context, 0)) {
            return 1;
        }
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) {
            return 0;
        }
        DWORD slice = milliseconds - elapsed;
        if (slice > SEND_PUMP_MS) {
            slice = SEND_PUMP_MS;
        }
        // Wake early for window messages, so a press of Cancel is seen at once.
        MsgWaitForMultipleObjects(0, NULL, FALSE, slice, QS_ALLINPUT);
    }
}
