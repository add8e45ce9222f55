/* A game as its developer would write it against the installed kit, in
 * plain C89: it opens its window, switches on three-dimensional controls,
 * runs one registration and calls WEP before it ends. A timer inside the
 * registration's modal loop leaves the first screen with Register Later,
 * as a person would. The outcome goes to standard output as
 *     result=0 timesRegistered=0 timesBypassed=1 timesRun=1 registered=0
 *
 * It calls only kernel32 and user32 (wsprintfA, WriteFile), never the C
 * runtime, so that the same source builds with MinGW (WinMain, entered
 * through MinGW's start-up code) and in the MSVC convention with clang-cl and
 * lld-link, where no MSVC C runtime is at hand: there the program has its
 * own entry point, HostEntry, and is linked with no default libraries.
 */
#include <windows.h>

#include "tallyform.h"

#define ID_REGISTER_LATER 162

static HWND FoundScreen;

static BOOL CALLBACK FindScreen(HWND window, LPARAM unused) {
    char className[16];
    (void)unused;
    if (GetClassNameA(window, className, sizeof className) > 0 && lstrcmpA(className, "#32770") == 0 &&
        IsWindowVisible(window) && IsWindowEnabled(window)) {
        FoundScreen = window;
        return FALSE;
    }
    return TRUE;
}

static void CALLBACK PressRegisterLater(HWND window, UINT message, UINT_PTR id, DWORD time) {
    (void)window;
    (void)message;
    (void)id;
    (void)time;
    FoundScreen = NULL;
    EnumThreadWindows(GetCurrentThreadId(), FindScreen, 0);
    if (FoundScreen != NULL) {
        PostMessageA(FoundScreen, WM_COMMAND, ID_REGISTER_LATER, 0);
    }
}

static void WriteOut(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, (DWORD)lstrlenA(text), &written, NULL);
}

static int RunHost(void) {
    RegCounters counters;
    LONG registered = 0;
    LONG result;
    LONG show3D;
    UINT_PTR timer;
    char line[160];
    HWND host = CreateWindowA("STATIC", "Kit host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                              CW_USEDEFAULT, 320, 200, NULL, NULL, GetModuleHandleA(NULL), NULL);
    if (host == NULL) {
        WriteOut("no host window\r\n");
        return 3;
    }
    counters.timesRegistered = 7;
    counters.timesBypassed = 7;
    counters.timesRun = 7;
    show3D = Tallyform_Show3D();
    timer = SetTimer(NULL, 0, 100, PressRegisterLater);
    result = Tallyform_Register(host, 0, 1, 0, &counters, &registered);
    KillTimer(NULL, timer);
    wsprintfA(line, "show3D=%ld wep=%ld\r\n", (long)show3D, (long)WEP(0));
    WriteOut(line);
    wsprintfA(line, "result=%ld timesRegistered=%u timesBypassed=%u timesRun=%u registered=%ld\r\n",
              (long)result, (unsigned)counters.timesRegistered, (unsigned)counters.timesBypassed,
              (unsigned)counters.timesRun, (long)registered);
    WriteOut(line);
    DestroyWindow(host);
    return result == 0 ? 0 : 1;
}

#ifdef _MSC_VER
void __cdecl HostEntry(void) { ExitProcess((UINT)RunHost()); }
#else
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    return RunHost();
}
#endif
