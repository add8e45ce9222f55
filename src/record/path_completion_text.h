// Completion of a path template ("%1" standing for a directory).
// Text-only: no windows.h.
#ifndef TALLYFORM_RECORD_PATH_COMPLETION_TEXT_H
#define TALLYFORM_RECORD_PATH_COMPLETION_TEXT_H

// Completes a path template (PATH_BYTES wide) with a directory; 1 when it
// is complete. 0, with the template left as it was, when the directory is
// empty (it could not be determined: the template must not become a name
// relative to the current directory) or the completed path would not fit.
// Whether a path is complete is decided by this result alone, never by what
// the path holds: a directory may well have "%1" in its name.
int CompletePath(char* path, const char* directory);

#endif
