// The copy folder: when "Print Folder" of the settings file is set, every
// printed text is also kept there, as card-YYYYMMDD-HHMMSS-n.txt after the
// local time, with n the first number whose file does not exist yet; an
// existing file is never overwritten. A relative folder counts from the
// library's directory. Only the printed bytes are used, never the source's
// name or folder.
#include "dovirir/module/dovirir_internal.h"
#include "dovirir/module/dovirir_settings_text.h"
#include "dovirir_print.h"
#include "dovirir_print_text.h"

namespace {

// Copies printed within one second are numbered 1, 2, ... up to this.
enum { MAX_COPIES_PER_SECOND = 9999 };

// Creates a new copy file in folder; its path goes to copyPath.
HANDLE CreateNewCopy(const char* folder, char* copyPath, size_t bytes) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    for (int n = 1; n <= MAX_COPIES_PER_SECOND; ++n) {
        char name[64];
        if (!ComposeCopyName(name, sizeof name, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                             now.wSecond, n) ||
            !JoinPath(copyPath, bytes, folder, name)) {
            return INVALID_HANDLE_VALUE;
        }
        // CREATE_NEW fails rather than replace a file that is there.
        HANDLE copy = CreateFileA(copyPath, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
        if (copy != INVALID_HANDLE_VALUE) {
            return copy;
        }
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return INVALID_HANDLE_VALUE;
        }
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

int FindCopyFolder(char* folder, size_t bytes, int* isSet) {
    *isSet = 0;
    char value[MAX_PATH];
    long length = ReadLibrarySetting(DV_KEY_PRINT_FOLDER, value, sizeof value);
    if (length <= 0) {
        return DV_PRINTED;
    }
    *isSet = 1;
    if (static_cast<size_t>(length) >= sizeof value) {
        return DV_PRINT_COPY_FOLDER_MISSING;  // too long to be a folder this library can use
    }
    if (IsAbsolutePath(value)) {
        if (!JoinPath(folder, bytes, value, "")) {
            return DV_PRINT_COPY_FOLDER_MISSING;
        }
    } else {
        char directory[MAX_PATH];
        if (!LibraryDirectory(directory, sizeof directory) || !JoinPath(folder, bytes, directory, value)) {
            return DV_PRINT_COPY_FOLDER_MISSING;
        }
    }
    DWORD attributes = GetFileAttributesA(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return DV_PRINT_COPY_FOLDER_MISSING;
    }
    return DV_PRINTED;
}

int WriteCopy(const char* folder, const char* text, size_t length) {
    char copyPath[MAX_PATH];
    HANDLE copy = CreateNewCopy(folder, copyPath, sizeof copyPath);
    if (copy == INVALID_HANDLE_VALUE) {
        return 0;
    }
    DWORD written = 0;
    BOOL wrote = length == 0 ||
                 (WriteFile(copy, text, static_cast<DWORD>(length), &written, NULL) && written == length);
    if (!CloseHandle(copy)) {
        wrote = FALSE;
    }
    if (!wrote) {
        DeleteFileA(copyPath);
        return 0;
    }
    return 1;
}
