// The transmission record file: one tab-separated line of RECORD_LINE_FIELDS fields.
#ifndef TALLYFORM_DELIVERY_MODEM_FILE_H
#define TALLYFORM_DELIVERY_MODEM_FILE_H

#include "record/reg_record.h"

// Completes the record for the modem (delivery/record_completion.h) and
// writes its line to modemFilePath. 0 written; 1 the file cannot be
// created; 2 a write failed.
int WriteModemFile(RegRecord* record);

#endif
