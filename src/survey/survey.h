// The hardware survey: what the support library says about the machine,
// turned into names, lists and configuration code characters.
#ifndef TALLYFORM_SURVEY_SURVEY_H
#define TALLYFORM_SURVEY_SURVEY_H

#include "record/reg_record.h"

void SurveyHardware(RegRecord* record);

#endif
