// Path helpers of both modules. Text-only: no windows.h.
#ifndef TALLYFORM_TEXT_PATH_TEXT_H
#define TALLYFORM_TEXT_PATH_TEXT_H

#include <stddef.h>

// Writes the drive and directory of path (everything up to and including its
// last backslash or slash, or the "X:" of a drive without one) into
// directory, a buffer of capacity bytes: "C:\bin\x.dll" gives "C:\bin\",
// a bare name "". Returns 1 when that is the whole directory; 0, with
// directory empty, when it would not fit (or path is NULL).
int DirectoryOfPath(char* directory, size_t capacity, const char* path);

// Nonzero when path names its file from a drive's root ("C:\..." or
// "C:/...") or from a server or device ("\\..."), so that it does not depend
// on the current directory or drive.
int IsFullPath(const char* path);

#endif
