// Module entry point of the support library: records the module handle,
// through which the library finds its own directory and settings file.
#include "dovirir_internal.h"
#include "dovirir_state.h"
#include "text/path_text.h"

HMODULE DovirirModule(void) { return libraryModule; }

int LibraryDirectory(char* out, size_t bytes) {
    if (out == NULL || bytes == 0) {
        return 0;
    }
    out[0] = '\0';
    char modulePath[MAX_PATH];
    DWORD length = GetModuleFileNameA(libraryModule, modulePath, sizeof modulePath);
    // A length of the whole buffer means the path was cut short.
    if (length == 0 || length >= sizeof modulePath) {
        return 0;
    }
    return DirectoryOfPath(out, bytes, modulePath);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        libraryModule = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
