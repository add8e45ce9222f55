// The module-wide state of TALYFRM2 (state/module_state.h says why each).
#include "state/module_state.h"

HINSTANCE moduleInstance = NULL;
LONG registrationOpen = 0;
Ctl3dLibrary ctl3dLibrary = {NULL, NULL, NULL, NULL};
HWND statusWindow = NULL;
LONG cancelRequested = 0;
int discloseToThirdParties = 1;
int disclosureAnswered = 0;
