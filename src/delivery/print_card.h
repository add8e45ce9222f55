// The printed registration card.
#ifndef TALLYFORM_DELIVERY_PRINT_CARD_H
#define TALLYFORM_DELIVERY_PRINT_CARD_H

#include "record/reg_record.h"

// Completes the record for paper (delivery/record_completion.h), writes the
// card to printFilePath and has the support library print it.
// 0 printed; 1 the print file cannot be created; 2 a write failed; any other
// value is the support library's print failure, passed on.
int PrintRegistration(RegRecord* record);

// Where a print failed: the card's file (results 1 and 2) or the support
// library's printing (its own codes, which may be 1 or 2 too).
enum { PRINT_STAGE_NONE = 0, PRINT_STAGE_CARD_FILE = 1, PRINT_STAGE_PRINTER = 2 };

// The same, and the stage that failed in *failedStage (when given):
// PRINT_STAGE_NONE after a print.
int PrintRegistrationStage(RegRecord* record, int* failedStage);

#endif
