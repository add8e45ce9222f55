/*
 * The order is the code: "04" selects entry 4, "SoundBlaster".
 */
#include "record/sound_cards_text.h"

const char* const SoundCardNames[SOUND_CARD_COUNT] = {
    "Ensoniq", "Gravis", "Media Vision", "Roland", "SoundBlaster", "None", "Other", "Unknown",
};
