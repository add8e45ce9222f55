// File operations of the delivery writers' work files.
#ifndef TALLYFORM_DELIVERY_WORK_FILE_H
#define TALLYFORM_DELIVERY_WORK_FILE_H

#include <windows.h>

// Creates the file for writing, truncating one that exists; the path has no
// length limit below the record's path width. INVALID_HANDLE_VALUE when it
// cannot be created, and for a path that still holds its placeholder (the
// directory could not be put in front), which must not become a file
// relative to the current directory.
HANDLE CreateWorkFile(const char* path);

// Writes length bytes of text; nonzero when all of them were written.
int WriteWorkText(HANDLE file, const char* text, int length);

#endif
