#include "delivery/card_code_text.h"

// Printable in the 8-bit ANSI sense: anything but the control characters.
static int IsPrintableCodeChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x20 && u != 0x7F;
}

// The second character of a code field such as "01", or 0 when the field
// does not hold one.
static char SecondCharacter(const char* field) {
    if (field[0] == '\0' || !IsPrintableCodeChar(field[1])) {
        return '\0';
    }
    return field[1];
}

void UpdateConfigCodeFromChoices(RegRecord* record) {
    char genderChar = SecondCharacter(record->gender);
    if (genderChar != '\0') {
        ConfigCodeAt(record, CONFIG_POS_GENDER) = genderChar;
    }
    char extraChar = SecondCharacter(record->extraChoice);
    if (extraChar != '\0') {
        ConfigCodeAt(record, CONFIG_POS_EXTRA) = extraChar;
    }
    record->configCode[CONFIG_CODE_CHARS] = '\0';
}

void PrepareCardCode(const RegRecord* record, char* cardCode) {
    for (int i = 0; i < CONFIG_CODE_CHARS; ++i) {
        char c = record->configCode[i];
        if (!record->hardwareIncluded && i >= CONFIG_POS_EXTRA) {
            c = 'X';
        }
        cardCode[i] = IsPrintableCodeChar(c) ? c : 'X';
    }
    cardCode[CONFIG_CODE_CHARS] = '\0';
}
