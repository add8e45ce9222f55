#include "system_library.h"

#include "dovirir_settings_text.h"

HMODULE LoadSystemLibrary(const char* name) {
    char directory[MAX_PATH];
    UINT length = GetSystemDirectoryA(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return NULL;
    }
    char path[MAX_PATH];
    if (!JoinPath(path, sizeof path, directory, name)) {
        return NULL;
    }
    return LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
}
