// A stand-in for the Windows three-dimensional controls library, built in
// several variants that differ only in CTL3D_STANDIN_MARKER (and, for one of
// them, in the entry points that the module definition exports).
//
// Every entry point and every attach and detach appends one word to the
// process environment variable CTL3D_STANDIN_LOG, e.g.
// "attach:7 register:7:10000000 autosubclass:7:10000000". The log lives in the
// process, not in the library, so a test can still read what Ctl3dUnregister
// and the detach recorded after the library has been freed, and it tells the
// variants apart by their markers. Ctl3dAutoSubclass returns the marker.
#include <windows.h>

#include <stdio.h>

#ifndef CTL3D_STANDIN_MARKER
#error "CTL3D_STANDIN_MARKER must be defined"
#endif

static const char LogVariable[] = "CTL3D_STANDIN_LOG";

static void AppendToLog(const char* event, HINSTANCE instance, bool withInstance) {
    char log[4096];
    DWORD length = GetEnvironmentVariableA(LogVariable, log, sizeof log);
    if (length >= sizeof log) {
        // A log this long means a runaway test; start over rather than cut.
        length = 0;
    }
    log[length] = '\0';
    char entry[96];
    if (withInstance) {
        snprintf(entry, sizeof entry, "%s:%d:%08lx", event, CTL3D_STANDIN_MARKER,
                 static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(instance)));
    } else {
        snprintf(entry, sizeof entry, "%s:%d", event, CTL3D_STANDIN_MARKER);
    }
    char updated[4096 + 96];
    snprintf(updated, sizeof updated, "%s%s%s", log, length > 0 ? " " : "", entry);
    SetEnvironmentVariableA(LogVariable, updated);
}

extern "C" BOOL WINAPI Ctl3dRegister(HINSTANCE instance) {
    AppendToLog("register", instance, true);
    return TRUE;
}

extern "C" BOOL WINAPI Ctl3dUnregister(HINSTANCE instance) {
    AppendToLog("unregister", instance, true);
    return TRUE;
}

extern "C" BOOL WINAPI Ctl3dAutoSubclass(HINSTANCE instance) {
    AppendToLog("autosubclass", instance, true);
    return CTL3D_STANDIN_MARKER;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        AppendToLog("attach", instance, false);
    } else if (reason == DLL_PROCESS_DETACH) {
        AppendToLog("detach", instance, false);
    }
    return TRUE;
}
