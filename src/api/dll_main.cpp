// Module entry point: records the instance handle at process attach and does
// nothing else, at load time or at detach.
#include "api/module_state.h"

HINSTANCE moduleInstance = NULL;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        moduleInstance = instance;
    }
    return TRUE;
}
