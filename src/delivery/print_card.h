// The printed registration card.
#ifndef TALLYFORM_DELIVERY_PRINT_CARD_H
#define TALLYFORM_DELIVERY_PRINT_CARD_H

#include "record/reg_record.h"

// 0 printed; 1 the print file cannot be created; 2 a write failed; any other
// value is the support library's print failure, passed on.
int PrintRegistration(RegRecord* record);

#endif
