// Printing, for now to a print-to-file folder: TalyPrintFile copies the text
// file into the folder that "Print Folder" of the settings file names (a
// relative folder counts from the library's directory). Each copy gets a
// new name, card-YYYYMMDD-HHMMSS-n.txt after the local time, with n the
// first number whose file does not exist yet; an existing file is never
// overwritten. Only the source's bytes are used, never its name or folder.
//
// Results:
//   0  the copy was written completely
//   1  no print folder is set
//   2  the print folder does not exist or is not a folder
//   3  the file to print cannot be opened or read
//   4  the copy cannot be created or written (a partial copy is removed)
#include "dovirir_internal.h"
#include "dovirir_text.h"
#include "supportlib/dovirir.h"

namespace {

enum {
    kPrinted = 0,
    kNoPrintFolder = 1,
    kPrintFolderMissing = 2,
    kSourceUnreadable = 3,
    kCopyFailed = 4
};

// Copies printed within one second are numbered 1, 2, ... up to this.
enum { kMaxCopiesPerSecond = 9999 };

// The print folder as a full path, or the failure code why there is none.
int FindPrintFolder(char* folder, size_t bytes) {
    char value[MAX_PATH];
    long length = ReadLibrarySetting(DV_KEY_PRINT_FOLDER, value, sizeof value);
    if (length <= 0) {
        return kNoPrintFolder;
    }
    if (static_cast<size_t>(length) >= sizeof value) {
        return kPrintFolderMissing;  // too long to be a folder this library can use
    }
    if (IsAbsolutePath(value)) {
        if (!JoinPath(folder, bytes, value, "")) {
            return kPrintFolderMissing;
        }
    } else {
        char directory[MAX_PATH];
        if (!LibraryDirectory(directory, sizeof directory) ||
            !JoinPath(folder, bytes, directory, value)) {
            return kPrintFolderMissing;
        }
    }
    DWORD attributes = GetFileAttributesA(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return kPrintFolderMissing;
    }
    return kPrinted;
}

// Creates a new copy file in folder; its path goes to copyPath.
HANDLE CreateNewCopy(const char* folder, char* copyPath, size_t bytes) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    for (int n = 1; n <= kMaxCopiesPerSecond; ++n) {
        char name[64];
        if (!ComposeCopyName(name, sizeof name, now.wYear, now.wMonth, now.wDay, now.wHour,
                             now.wMinute, now.wSecond, n) ||
            !JoinPath(copyPath, bytes, folder, name)) {
            return INVALID_HANDLE_VALUE;
        }
        // CREATE_NEW fails rather than replace a file that is there.
        HANDLE copy = CreateFileA(copyPath, GENERIC_WRITE, 0, NULL, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, NULL);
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

// Copies everything from source to copy; 0 when a read or write failed.
int CopyBytes(HANDLE source, HANDLE copy, int* readFailed) {
    char chunk[4096];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(source, chunk, sizeof chunk, &got, NULL)) {
            *readFailed = 1;
            return 0;
        }
        if (got == 0) {
            return 1;
        }
        DWORD written = 0;
        if (!WriteFile(copy, chunk, got, &written, NULL) || written != got) {
            return 0;
        }
    }
}

}  // namespace

// Prints the text file at path (mode 1, plain text; the mode changes
// nothing yet). Returns 0 only when the copy is complete, otherwise one of
// the codes above.
extern "C" LONG WINAPI TalyPrintFile(const char* path, LONG) {
    char folder[MAX_PATH];
    int found = FindPrintFolder(folder, sizeof folder);
    if (found != kPrinted) {
        return found;
    }
    if (path == NULL || path[0] == '\0') {
        return kSourceUnreadable;
    }
    HANDLE source = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (source == INVALID_HANDLE_VALUE) {
        return kSourceUnreadable;
    }
    char copyPath[MAX_PATH];
    HANDLE copy = CreateNewCopy(folder, copyPath, sizeof copyPath);
    if (copy == INVALID_HANDLE_VALUE) {
        CloseHandle(source);
        return kCopyFailed;
    }
    int readFailed = 0;
    int copied = CopyBytes(source, copy, &readFailed);
    CloseHandle(source);
    if (!CloseHandle(copy)) {
        copied = 0;
    }
    if (!copied) {
        DeleteFileA(copyPath);
        return readFailed ? kSourceUnreadable : kCopyFailed;
    }
    return kPrinted;
}
