// Counts a module's calls of functions it imports, by pointing the entries
// of its import address table at counting stand-ins. Lets a benchmark or a
// soak see how often a library reaches the system for one operation.
#ifndef TALLYFORM_TESTS_IMPORT_COUNTER_H
#define TALLYFORM_TESTS_IMPORT_COUNTER_H

#include <windows.h>

// Replaces module's import of dllName!functionName by replacement and
// returns the original, or NULL when the module does not import it.
void* RedirectImport(HMODULE module, const char* dllName, const char* functionName, void* replacement);

#endif
