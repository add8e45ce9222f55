// The module-wide state of DOVIRIR (dovirir_state.h says why each).
#include "dovirir_state.h"

#include "supportlib/dovirir_values.h"

HMODULE libraryModule = NULL;
SendState sendState = {0, 0};
LONG pendingDisclosure = DOVIRIR_DISCLOSURE_NONE;
SurveySnapshot surveySnapshot;
