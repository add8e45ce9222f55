// Three-dimensional dialog controls through the system's CTL3D32.DLL.
//
// The library is loaded by its full path in the Windows system directory
// only: a bare-name load would search the current and the application's
// directory too, where a planted CTL3D32.DLL would run inside the host.
#include "tallyform.h"

#include "api/module_state.h"
#include "text/append_text.h"

typedef BOOL(WINAPI* Ctl3dInstanceProc)(HINSTANCE);

static HMODULE ctl3dModule = NULL;
static Ctl3dInstanceProc ctl3dRegister = NULL;
static Ctl3dInstanceProc ctl3dUnregister = NULL;
static Ctl3dInstanceProc ctl3dAutoSubclass = NULL;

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
    if (ctl3dModule == NULL) {
        ctl3dModule = LoadSystemCtl3d();
    }
    if (ctl3dModule != NULL) {
        ctl3dRegister = reinterpret_cast<Ctl3dInstanceProc>(GetProcAddress(ctl3dModule, "Ctl3dRegister"));
        ctl3dUnregister = reinterpret_cast<Ctl3dInstanceProc>(GetProcAddress(ctl3dModule, "Ctl3dUnregister"));
        ctl3dAutoSubclass =
            reinterpret_cast<Ctl3dInstanceProc>(GetProcAddress(ctl3dModule, "Ctl3dAutoSubclass"));
    }
    if (ctl3dRegister == NULL) {
        return 0;
    }
    ctl3dRegister(moduleInstance);
    if (ctl3dAutoSubclass == NULL) {
        return 0;
    }
    return ctl3dAutoSubclass(moduleInstance);
}

extern "C" LONG WINAPI WEP(LONG unused) {
    (void)unused;
    if (ctl3dUnregister != NULL) {
        ctl3dUnregister(moduleInstance);
    }
    if (ctl3dModule != NULL) {
        FreeLibrary(ctl3dModule);
        ctl3dModule = NULL;
        ctl3dRegister = NULL;
        ctl3dUnregister = NULL;
        ctl3dAutoSubclass = NULL;
    }
    return 1;
}
