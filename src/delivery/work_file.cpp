#include "delivery/work_file.h"

HANDLE CreateWorkFile(const char* path) {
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
