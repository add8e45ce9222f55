// Sound-card codes "00" to "07" and their printed names. Text-only.
#ifndef TALLYFORM_RECORD_SOUND_CARDS_TEXT_H
#define TALLYFORM_RECORD_SOUND_CARDS_TEXT_H

enum { SOUND_CARD_COUNT = 8, SOUND_CARD_UNKNOWN = 7 };

// Indexed by the numeric value of soundCardCode; 07 ("Unknown") means that no
// card was chosen.
extern const char* const SoundCardNames[SOUND_CARD_COUNT];

#endif
