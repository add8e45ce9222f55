/*
 * Bounded path and text copies that terminate their output unless capacity is 0, when nothing is
 * written.
 */
#include "registration/path_text.h"

#include <string.h>

void DirectoryOfPath(const char* path, char* directory, size_t capacity) {
    if (capacity == 0) {
        return;
    }
    size_t keep = 0;
    for (size_t i = 0; path[i] != '\0'; ++i) {
        if (path[i] == '\\' || path[i] == '/') {
            // The separator is kept: C:\a\b.ini gives keep 5, hence C:\a\.
            keep = i + 1;
        } else if (path[i] == ':' && i == 1 && keep == 0) {
            keep = 2;
        }
    }
    // A directory that does not fit becomes empty, since a cut one could name another place.
    if (keep >= capacity) {
        keep = 0;
    }
    memcpy(directory, path, keep);
    directory[keep] = '\0';
}

void CopyText(char* destination, size_t capacity, const char* source) {
    if (capacity == 0) {
        return;
    }
    size_t length = strlen(source);
    if (length >= capacity) {
        length = capacity - 1;
    }
    memcpy(destination, source, length);
    destination[length] = '\0';
}
