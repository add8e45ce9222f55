// The configuration code as both delivery writers put it out. Text-only: no
// windows.h.
#ifndef TALLYFORM_DELIVERY_CARD_CODE_TEXT_H
#define TALLYFORM_DELIVERY_CARD_CODE_TEXT_H

#include "record/reg_record.h"

// Brings positions 1 and 2 of the record's configCode up to date: the second
// character of gender becomes position 1, the second character of
// extraChoice position 2, each only when the field holds one (a position
// keeps its 'X' otherwise). A second character that is not printable is not
// copied, so every position stays printable. Terminates configCode after its
// twelve characters.
void UpdateConfigCodeFromChoices(RegRecord* record);

// Fills cardCode (CONFIG_CODE_BYTES bytes) with the code that the outputs
// carry: the twelve characters of configCode when hardwareIncluded is
// nonzero; otherwise positions 1 and 2 of configCode and 'X' in positions 3
// to 12. A position that does not hold a printable character reads 'X'
// ("no information"), so the code never carries a separator, a line break or
// a terminator into an output.
void PrepareCardCode(const RegRecord* record, char* cardCode);

#endif
