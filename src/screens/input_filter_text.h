// The rules of the field input filter: which typed characters each filter
// class refuses, and when a typed letter is capitalised. Text-only: no
// windows.h.
#ifndef TALLYFORM_SCREENS_INPUT_FILTER_TEXT_H
#define TALLYFORM_SCREENS_INPUT_FILTER_TEXT_H

#include <stddef.h>
#include <stdint.h>

// Character sets, by the classification of the classic locale. Codes 0 to
// 8, 14 to 31, 127 and 128 to 255 belong to none of them.
enum {
    CHARSET_GRAPHIC = 1,      // 33 to 126: every visible character
    CHARSET_WHITE_SPACE = 2,  // 9 to 13 and 32
    CHARSET_SPACE = 4,        // 32 alone
    CHARSET_LETTER = 8,       // A to Z, a to z
    CHARSET_DIGIT = 16        // 0 to 9
};

int IsGraphicCode(unsigned char code);
int IsWhiteSpaceCode(unsigned char code);
int IsLetterCode(unsigned char code);
int IsDigitCode(unsigned char code);
// Nonzero when code belongs to any of the CHARSET_* sets in sets.
int CodeInSets(unsigned char code, unsigned sets);

// One filter class: a character in one of the refused sets is refused unless
// it is in one of the allowed sets or one of the extra characters.
// A rule written with designated initialisers leaves out what it does not use.
struct FilterRule {
    int32_t filterClass;
    unsigned refusedSets = 0;
    unsigned allowedSets = 0;
    const char* extraAllowed = "";
    int capitalise = 0;  // accepted characters go through the capitalisation
};

enum { FILTER_CLASS_COUNT = 8 };
extern const FilterRule FilterRules[FILTER_CLASS_COUNT];

// The rule of a class; NULL for a class outside 0 to 7. Class 0 and any
// class without a rule filter nothing.
const FilterRule* FindFilterRule(int filterClass);

// Nonzero when a field of filterClass takes the typed character code.
int FilterAccepts(int filterClass, unsigned char code);

// Nonzero when a field of filterClass capitalises the characters it takes.
int FilterCapitalises(int filterClass);

// The class a control's characters are filtered by: the row's class, except
// for the purchase-date boxes (205, 206, 207), which always take digits only.
int EffectiveFilterClass(int controlId, int rowClass);

// Nonzero when a character typed at selectionStart into a field holding text
// starts a word: at the start, or after one of " -,.".
int StartsWord(const char* text, size_t selectionStart);

#endif
