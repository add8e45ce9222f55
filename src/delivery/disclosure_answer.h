// The player's disclosure answer handed to the support library for the next
// transmission, through an export that libraries older than it lack.
#ifndef TALLYFORM_DELIVERY_DISCLOSURE_ANSWER_H
#define TALLYFORM_DELIVERY_DISCLOSURE_ANSWER_H

#include <windows.h>

// The answer the library is given: DOVIRIR_DISCLOSURE_YES or _NO once the
// player confirmed the hardware screen of this registration, else
// DOVIRIR_DISCLOSURE_NONE.
LONG DisclosureAnswerForSend(void);

// Calls the library's TalySetDisclosure (ordinal 31) with that answer, looked
// up at run time in the module that holds the TalySendFile this module
// imports. A library without ordinal 31 is left alone: nothing else changes.
void PassDisclosureAnswer(void);

#endif
