#include "delivery/work_file.h"

#include <string.h>

#include "record/reg_record.h"
#include "text/path_text.h"

// What stands at a work file's path before it is created or deleted.
//
// Only a plain file that lives at that very path is removed. Anything else
// is left alone, and the create then fails: a directory, a device, a
// reparse point, and a link that leads elsewhere. Removing a link is not
// possible safely everywhere: under Wine the file functions follow a Unix
// symbolic link, so DeleteFileA (and MoveFileExA) would remove or move the
// file it leads to, and the link reports no reparse attribute. It shows
// itself only in the handle's final path, which names the link's target
// rather than the path's own directory and name.
namespace {

enum EntryKind { ENTRY_NONE, ENTRY_PLAIN_FILE, ENTRY_OTHER };
enum { FINAL_PATH_BYTES = 1024 };

HANDLE OpenEntry(const char* path) {
    return CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       NULL, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, NULL);
}

int FinalPathOf(HANDLE handle, char* finalPath, DWORD capacity) {
    const DWORD length = GetFinalPathNameByHandleA(handle, finalPath, capacity, FILE_NAME_NORMALIZED);
    return length > 0 && length < capacity;
}

// The final path that a plain file named as in path has: its directory's
// final path, then its name.
int ExpectedFinalPath(const char* path, char* expected, size_t capacity) {
    char directory[PATH_BYTES];
    DirectoryOfPath(directory, sizeof directory, path);
    const size_t directoryLength = strlen(directory);
    if (directoryLength == 0) {
        return 0;
    }
    HANDLE folder = OpenEntry(directory);
    if (folder == INVALID_HANDLE_VALUE) {
        return 0;
    }
    const int known = FinalPathOf(folder, expected, static_cast<DWORD>(capacity));
    CloseHandle(folder);
    if (!known) {
        return 0;
    }
    size_t length = strlen(expected);
    if (length > 0 && expected[length - 1] != '\\') {
        if (length + 1 >= capacity) {
            return 0;
        }
        expected[length++] = '\\';
        expected[length] = '\0';
    }
    const char* name = path + directoryLength;
    if (length + strlen(name) >= capacity) {
        return 0;
    }
    memcpy(expected + length, name, strlen(name) + 1);
    return 1;
}

EntryKind EntryAt(const char* path) {
    HANDLE entry = OpenEntry(path);
    if (entry == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENTRY_NONE : ENTRY_OTHER;
    }
    const DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    BY_HANDLE_FILE_INFORMATION information;
    char finalPath[FINAL_PATH_BYTES];
    const int plain = GetFileInformationByHandle(entry, &information) &&
                      (information.dwFileAttributes & notPlain) == 0 &&
                      FinalPathOf(entry, finalPath, sizeof finalPath);
    CloseHandle(entry);
    if (!plain) {
        return ENTRY_OTHER;
    }
    char expected[FINAL_PATH_BYTES];
    if (!ExpectedFinalPath(path, expected, sizeof expected)) {
        return ENTRY_OTHER;
    }
    return lstrcmpiA(finalPath, expected) == 0 ? ENTRY_PLAIN_FILE : ENTRY_OTHER;
}

}  // namespace

// CREATE_NEW never opens an existing entry: a link or file that appears at
// the path between the removal and the creation makes the creation fail
// instead of being followed or truncated. FILE_FLAG_OPEN_REPARSE_POINT
// keeps a Windows reparse point from being followed.
//
// The delete after a delivery goes by the path, through the same check.
// Deleting through the writer's own handle (delete on close, or a
// disposition set on the handle) would tie the file's life to that handle,
// but a file whose write failed must stay where it is, and the support
// library opens the file by its path after the writer has closed it.
HANDLE CreateWorkFile(const char* path) {
    if (!IsFullPath(path)) {
        return INVALID_HANDLE_VALUE;
    }
    const EntryKind existing = EntryAt(path);
    if (existing == ENTRY_OTHER) {
        return INVALID_HANDLE_VALUE;
    }
    if (existing == ENTRY_PLAIN_FILE) {
        DeleteFileA(path);
    }
    return CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
}

int WriteWorkText(HANDLE file, const char* text, int length) {
    if (length < 0) {
        return 0;
    }
    DWORD written = 0;
    return WriteFile(file, text, static_cast<DWORD>(length), &written, NULL) &&
           written == static_cast<DWORD>(length);
}

void DeleteWorkFile(const char* path) {
    if (IsFullPath(path) && EntryAt(path) == ENTRY_PLAIN_FILE) {
        DeleteFileA(path);
    }
}
