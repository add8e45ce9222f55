// Module-wide state of TALYFRM2 that lives as long as the module is loaded.
#ifndef TALLYFORM_API_MODULE_STATE_H
#define TALLYFORM_API_MODULE_STATE_H

#include <windows.h>

// The module's instance handle, through which every dialog and string is
// loaded. DllMain stores it; test programs that link the code statically set
// it to their own executable, which then holds the resources.
extern HINSTANCE moduleInstance;

#endif
