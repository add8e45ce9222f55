/*
 * Judges paths by their characters alone, without asking the file system whether they exist.
 */
#include "text/path_text.h"

#include <string.h>

int DirectoryOfPath(char* directory, size_t capacity, const char* path) {
    if (directory == NULL || capacity == 0) {
        return 0;
    }
    if (path == NULL) {
        directory[0] = '\0';
        return 0;
    }
    size_t keep = 0;
    for (size_t i = 0; path[i] != '\0'; ++i) {
        if (path[i] == '\\' || path[i] == '/') {
            keep = i + 1;
        } else if (path[i] == ':' && i == 1 && keep == 0) {
            // A colon counts only as the second character: "C:x.dll" keeps "C:", while in
            // "C:\x.dll" the backslash then raises keep to 3.
            keep = 2;
        }
    }
    // keep equal to capacity fails too, as the terminator needs a byte of its own.
    if (keep >= capacity) {
        directory[0] = '\0';
        return 0;
    }
    memcpy(directory, path, keep);
    directory[keep] = '\0';
    return 1;
}

int IsFullPath(const char* path) {
    if (path == NULL) {
        return 0;
    }
    const int slash0 = path[0] == '\\' || path[0] == '/';
    if (slash0) {
        return path[1] == '\\' || path[1] == '/';
    }
    const unsigned char drive = static_cast<unsigned char>(path[0]);
    const int isLetter = (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
    return isLetter && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}
