#include "record/directories.h"

#include <windows.h>

#include "text/path_text.h"

void GetModuleDirectory(void* instance, char* directory, unsigned int capacity) {
    char moduleFile[PATH_BYTES];
    DWORD length = GetModuleFileNameA(static_cast<HINSTANCE>(instance), moduleFile, PATH_BYTES - 1);
    if (length == 0 || length >= PATH_BYTES - 1) {
        moduleFile[0] = '\0';
    }
    moduleFile[PATH_BYTES - 1] = '\0';
    DirectoryOfPath(directory, capacity, moduleFile);
}

void GetTempDirectory(char* directory, unsigned int capacity) {
    char path[TEMP_PATH_CAPACITY + 1];
    DWORD length = GetTempPathA(TEMP_PATH_CAPACITY, path);
    if (length == 0 || length >= TEMP_PATH_CAPACITY) {
        // No temporary path, or one too long for the buffer: leave the
        // directory empty so that no work-file path gets completed with it.
        path[0] = '\0';
    }
    DirectoryOfPath(directory, capacity, path);
}
