// Shared Win32 parts of the support library: its module handle and its
// settings file.
#ifndef TALLYFORM_DOVIRIR_INTERNAL_H
#define TALLYFORM_DOVIRIR_INTERNAL_H

#include <windows.h>

#include <stddef.h>

// Settings file beside DOVIRIR.dll and the section that holds its keys.
#define DV_SETTINGS_FILE_NAME "dovirir.ini"
#define DV_SETTINGS_SECTION "Library"
#define DV_KEY_CODE_PREFIX "Code Prefix"
#define DV_KEY_PRINT_FOLDER "Print Folder"
#define DV_KEY_PRINTER "Printer"

// The library's own module handle, recorded at process attach.
HMODULE DovirirModule(void);

// The directory that holds DOVIRIR.dll, with its trailing separator.
// Returns 0 when it cannot be found or does not fit.
int LibraryDirectory(char* out, size_t bytes);

// Reads key of the library's section from the settings file. The file is
// read anew on every call, so a changed file counts at once. Returns the
// value's full length (out holds what fits, terminated), or -1 when the
// file or the key is missing.
long ReadLibrarySetting(const char* key, char* out, size_t bytes);

#endif
