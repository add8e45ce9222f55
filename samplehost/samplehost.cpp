// Sample host: a window that calls Tallyform_Register once and reports the
// outcome on standard output.
#include <stdio.h>

#include "tallyform.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "TallyformSampleHost";
    RegisterClassA(&windowClass);
    HWND host = CreateWindowA("TallyformSampleHost", "Sample Game", WS_OVERLAPPEDWINDOW, 0, 0, 640,
                              480, NULL, NULL, instance, NULL);

    RegCounters counters = {};
    LONG registered = 0;
    LONG result = Tallyform_Register(host, 0, 1, 0, &counters, &registered);
    printf("Tallyform_Register returned %ld\n", static_cast<long>(result));
    printf("timesRegistered=%u timesBypassed=%u timesRun=%u registered=%ld\n",
           counters.timesRegistered, counters.timesBypassed, counters.timesRun,
           static_cast<long>(registered));
    fflush(stdout);
    DestroyWindow(host);
    return result == 0 ? 0 : 1;
}
