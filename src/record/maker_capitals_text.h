// The maker's name in capitals, as the screens and the card show it where
// product.ini gives no capitals form. Text-only: no windows.h.
#ifndef TALLYFORM_RECORD_MAKER_CAPITALS_TEXT_H
#define TALLYFORM_RECORD_MAKER_CAPITALS_TEXT_H

#include <stddef.h>

#include "record/reg_record.h"

// The capitals form of a name: its letters a to z in capitals, everything
// else as it is. At most capacity - 1 characters.
void MakerCapitalsOf(const char* name, char* capitals, size_t capacity);

// The record's capitals form: makerCapitals when product.ini gave one, else
// makerName in capitals (each read within its field's width).
void RecordMakerCapitals(const RegRecord* record, char capitals[MAKER_NAME_BYTES]);

#endif
