// Path helpers. Text-only: no windows.h.
#ifndef TALLYFORM_TEXT_PATH_TEXT_H
#define TALLYFORM_TEXT_PATH_TEXT_H

#include <stddef.h>

// Writes the drive and directory of path (everything up to and including its
// last backslash or slash, or the "X:" of a bare drive) into directory, a
// buffer of capacity bytes. The result is empty when path has neither or
// when it would not fit.
void DirectoryOfPath(const char* path, char* directory, size_t capacity);

// Nonzero when path names its file from a drive's root ("C:\..." or
// "C:/...") or from a server or device ("\\..."), so that it does not depend
// on the current directory or drive.
int IsFullPath(const char* path);

#endif
