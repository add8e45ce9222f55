// The step between the screens and the delivery writers: once the user has
// chosen how to deliver, the record is completed for that method, and from
// then on the writers only read it.
#ifndef TALLYFORM_DELIVERY_RECORD_COMPLETION_H
#define TALLYFORM_DELIVERY_RECORD_COMPLETION_H

#include "record/reg_record.h"

enum class DeliveryMethod { Modem, Paper };

// Completes record for method. Both: the configuration code's positions
// taken from the user's choices. Paper also: the unset purchase date
// ("00/00/00") emptied, so the card shows nothing there, and the print
// file's template completed with the temporary directory (a full path left
// by an earlier print stays; a template that cannot be completed stays a
// template, and the card's file is then refused). Running it again changes
// nothing more.
void CompleteRecord(RegRecord* record, DeliveryMethod method);

#endif
