// Three-dimensional dialog controls through the system's CTL3D32.DLL.
//
// The library is loaded by its full path in the Windows system directory
// only: a bare-name load would search the current and the application's
// directory too, where a planted CTL3D32.DLL would run inside the host.
#include "tallyform.h"

#include "state/module_state.h"
#include "text/append_text.h"


static HMODULE LoadSystemCtl3d(void) {
    char path[MAX_PATH];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return NULL;
    }
    char full[MAX_PATH];
    BoundedText out;
    TextStart(&out, full, sizeof full);
    TextAppend(&out, path);
    TextAppend(&out, "\\CTL3D32.DLL");
    if (!TextIsWhole(&out)) {
        return NULL;
    }
    return LoadLibraryExA(full, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
}

extern "C" LONG __cdecl Tallyform_Show3D(void) {
    Ctl3dLibrary& library = ctl3dLibrary;
    if (library.module == NULL) {
        library.module = LoadSystemCtl3d();
    }
    if (library.module != NULL) {
        library.registerProc =
            reinterpret_cast<Ctl3dInstanceProc>(GetProcAddress(library.module, "Ctl3dRegister"));
        library.unregisterProc =
            reinterpret_cast<Ctl3dInstanceProc>(GetProcAddress(library.module, "Ctl3dUnregister"));
        library.autoSubclassProc =
            reinterpret_cast<Ctl3dInstanceProc>(GetProcAddress(library.module, "Ctl3dAutoSubclass"));
    }
    if (library.registerProc == NULL) {
        return 0;
    }
    library.registerProc(moduleInstance);
    if (library.autoSubclassProc == NULL) {
        return 0;
    }
    return library.autoSubclassProc(moduleInstance);
}

extern "C" LONG WINAPI WEP(LONG unused) {
    (void)unused;
    Ctl3dLibrary& library = ctl3dLibrary;
    if (library.unregisterProc != NULL) {
        library.unregisterProc(moduleInstance);
    }
    if (library.module != NULL) {
        FreeLibrary(library.module);
        library.module = NULL;
        library.registerProc = NULL;
        library.unregisterProc = NULL;
        library.autoSubclassProc = NULL;
    }
    return 1;
}
