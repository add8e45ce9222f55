// The module-wide state of DOVIRIR (dovirir_state.h says why each).
#include "dovirir_state.h"

HMODULE libraryModule = NULL;
SendState sendState = {0, 0};
SurveySnapshot surveySnapshot;
