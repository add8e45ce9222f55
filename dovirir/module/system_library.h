// System libraries that the support library needs only for some of its
// work, loaded when that work starts.
#ifndef TALLYFORM_DOVIRIR_SYSTEM_LIBRARY_H
#define TALLYFORM_DOVIRIR_SYSTEM_LIBRARY_H

#include <windows.h>

// Loads the library file name (e.g. "winhttp.dll") from the Windows system
// directory by its full path: a load by bare name would search the host's
// folders first, where a planted copy would run inside the game. NULL when
// the system has no such library.
HMODULE LoadSystemLibrary(const char* name);

#endif
