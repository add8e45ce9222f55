// The library's settings file, dovirir.ini beside DOVIRIR.dll, and the code
// prefix it sets.
//
//   [Library]
//   Code Prefix = TF1          ; goes ahead of the product identifier
//   Printer = Office Laser     ; where TalyPrintFile prints (default: the
//                              ; system's default printer)
//   Print Folder = C:\Cards    ; where TalyPrintFile keeps copies (default:
//                              ; none are kept)
//
// The file is read directly (not through the private-profile functions,
// which may answer from a cached copy of a file that has changed or gone)
// and anew on every call.
#include "dovirir_internal.h"
#include "dovirir_settings_text.h"
#include "supportlib/dovirir.h"

namespace {

const char DefaultCodePrefix[] = "TF1";

// A settings file holds a few short lines; anything beyond this is ignored.
enum { SETTINGS_FILE_MAX_BYTES = 16384 };

}  // namespace

long ReadLibrarySetting(const char* key, char* out, size_t bytes) {
    if (out != NULL && bytes > 0) {
        out[0] = '\0';
    }
    char directory[MAX_PATH];
    char path[MAX_PATH];
    if (!LibraryDirectory(directory, sizeof directory) ||
        !JoinPath(path, sizeof path, directory, DV_SETTINGS_FILE_NAME)) {
        return -1;
    }
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return -1;
    }
    char text[SETTINGS_FILE_MAX_BYTES];
    DWORD total = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, text + total, sizeof text - total, &got, NULL) || got == 0) {
            break;
        }
        total += got;
        if (total == sizeof text) {
            break;
        }
    }
    CloseHandle(file);
    return FindSettingValue(text, total, DV_SETTINGS_SECTION, key, out, bytes);
}

// Fills the code prefix: "Code Prefix" of the settings file, cut to fit
// the 10-byte buffer, or "TF1" when the file sets none. Returns 0, or 1 for
// a null buffer.
extern "C" LONG WINAPI TalyCodePrefix(char* codePrefix) {
    if (codePrefix == NULL) {
        return 1;
    }
    char value[64];
    ReadLibrarySetting(DV_KEY_CODE_PREFIX, value, sizeof value);
    NormalizeCodePrefix(value, DefaultCodePrefix, codePrefix, DOVIRIR_CODE_PREFIX_BYTES,
                        DOVIRIR_CODE_PREFIX_BYTES - 1);
    return 0;
}
