#include "delivery/work_file.h"

#include "registration/insert_argument_text.h"

HANDLE CreateWorkFile(const char* path) {
    if (HasPlaceholder(path, 1)) {
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
}

int WriteWorkText(HANDLE file, const char* text, int length) {
    if (length < 0) {
        return 0;
    }
    DWORD written = 0;
    return WriteFile(file, text, static_cast<DWORD>(length), &written, NULL) &&
           written == static_cast<DWORD>(length);
}
