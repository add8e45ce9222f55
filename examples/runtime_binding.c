/* Binding TALYFRM2.dll at run time: LoadLibrary, then GetProcAddress by name
 * for each of the three exports. No import library is needed, and a game
 * still starts when the DLL is missing. Plain C.
 *
 *   runtime_binding.exe           runs one registration
 *   runtime_binding.exe --later   leaves it on the first screen with
 *                                 Register Later by itself (unattended runs)
 *
 * Build with MinGW:
 *   i686-w64-mingw32-gcc -I<kit>/include runtime_binding.c -o runtime_binding.exe
 * and run it with TALYFRM2.dll, DOVIRIR.dll and product.ini beside it.
 */
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "tallyform.h"

#define ID_REGISTER_LATER 162 /* Register Later on the first screen */

/* Finds the screen that takes input: a visible, enabled dialog of this thread. */
static BOOL CALLBACK FindScreen(HWND window, LPARAM found) {
    char className[16];
    if (GetClassNameA(window, className, sizeof className) > 0 && strcmp(className, "#32770") == 0 &&
        IsWindowVisible(window) && IsWindowEnabled(window)) {
        *(HWND*)found = window;
        return FALSE;
    }
    return TRUE;
}

static void CALLBACK PressRegisterLater(HWND window, UINT message, UINT_PTR id, DWORD time) {
    HWND screen = NULL;
    (void)window;
    (void)message;
    (void)id;
    (void)time;
    EnumThreadWindows(GetCurrentThreadId(), FindScreen, (LPARAM)&screen);
    if (screen != NULL) {
        PostMessageA(screen, WM_COMMAND, ID_REGISTER_LATER, 0);
    }
}

int main(int argc, char** argv) {
    HMODULE module;
    TallyformRegisterProc registerProc;
    TallyformShow3DProc show3DProc;
    TallyformWepProc wepProc;
    RegCounters counters = {0, 0, 0};
    LONG registered = 0;
    LONG result;
    HWND host;

    module = LoadLibraryA("TALYFRM2.dll");
    if (module == NULL) {
        fprintf(stderr, "TALYFRM2.dll not found: the game goes on without registration\n");
        return 2;
    }
    /* By name; the cast through a plain function type is the usual way to
     * turn GetProcAddress's FARPROC into the export's own type. */
    registerProc = (TallyformRegisterProc)(void (*)(void))GetProcAddress(module, "Tallyform_Register");
    show3DProc = (TallyformShow3DProc)(void (*)(void))GetProcAddress(module, "Tallyform_Show3D");
    wepProc = (TallyformWepProc)(void (*)(void))GetProcAddress(module, "WEP");
    if (registerProc == NULL || show3DProc == NULL || wepProc == NULL) {
        fprintf(stderr, "TALYFRM2.dll lacks an export\n");
        FreeLibrary(module);
        return 2;
    }

    /* The registration's screens are owned by the game's window. */
    host = CreateWindowA("STATIC", "Runtime binding example", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                         CW_USEDEFAULT, 320, 200, NULL, NULL, GetModuleHandleA(NULL), NULL);
    if (argc > 1 && strcmp(argv[1], "--later") == 0) {
        SetTimer(NULL, 0, 100, PressRegisterLater);
    }

    show3DProc();
    result = registerProc(host, 0, 1, 0, &counters, &registered);
    wepProc(0); /* before the module is unloaded */
    FreeLibrary(module);
    DestroyWindow(host);

    /* The counters describe this call alone; a game adds them to its totals. */
    printf("result=%ld timesRegistered=%u timesBypassed=%u timesRun=%u registered=%ld\n", (long)result,
           counters.timesRegistered, counters.timesBypassed, counters.timesRun, (long)registered);
    return result == 0 ? 0 : 1;
}
