// File operations of the delivery writers' work files.
#ifndef TALLYFORM_DELIVERY_WORK_FILE_H
#define TALLYFORM_DELIVERY_WORK_FILE_H

#include <windows.h>

// Creates the file afresh for writing. A plain file at the path is removed
// first; anything else there (a link, a directory, a device) is left alone
// and never opened, and the creation fails. The file is created new, which
// also fails when anything has appeared at the path meanwhile.
// INVALID_HANDLE_VALUE when the file cannot be created, and for a path that
// is not a full path (empty, or a template that could not be completed),
// which must not become a file relative to the current directory.
HANDLE CreateWorkFile(const char* path);

// Writes length bytes of text; nonzero when all of them were written.
int WriteWorkText(HANDLE file, const char* text, int length);

// Deletes a delivered work file when a plain file stands at the path; a
// link found there instead is left, and so is whatever it leads to.
void DeleteWorkFile(const char* path);

#endif
