// The transmission record file: one tab-separated line of 36 fields.
#ifndef TALLYFORM_DELIVERY_MODEM_FILE_H
#define TALLYFORM_DELIVERY_MODEM_FILE_H

#include "record/reg_record.h"

// 0 written; 1 the file cannot be created; 2 a write failed.
int WriteModemFile(RegRecord* record);

#endif
