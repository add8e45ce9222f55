#include "screens/input_filter_text.h"

#include <string.h>

#include "resources/resource.h"
#include "screens/field_desc.h"

// Explicit ranges rather than <ctype.h>: the typed character is an 8-bit
// code, and the classic locale puts nothing from 128 up into these sets.
int IsGraphicCode(unsigned char code) { return code >= 33 && code <= 126 ? 1 : 0; }

int IsWhiteSpaceCode(unsigned char code) { return (code >= 9 && code <= 13) || code == 32 ? 1 : 0; }

int IsLetterCode(unsigned char code) {
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ? 1 : 0;
}

int IsDigitCode(unsigned char code) { return code >= '0' && code <= '9' ? 1 : 0; }

int CodeInSets(unsigned char code, unsigned sets) {
    return ((sets & CHARSET_GRAPHIC) != 0 && IsGraphicCode(code)) ||
                   ((sets & CHARSET_WHITE_SPACE) != 0 && IsWhiteSpaceCode(code)) ||
                   ((sets & CHARSET_SPACE) != 0 && code == ' ') ||
                   ((sets & CHARSET_LETTER) != 0 && IsLetterCode(code)) ||
                   ((sets & CHARSET_DIGIT) != 0 && IsDigitCode(code))
               ? 1
               : 0;
}

const FilterRule FilterRules[FILTER_CLASS_COUNT] = {
    {.filterClass = FILTER_NONE},
    {.filterClass = FILTER_ANY},
    {.filterClass = FILTER_POSTAL,
     .refusedSets = CHARSET_GRAPHIC,
     .allowedSets = CHARSET_LETTER | CHARSET_DIGIT,
     .extraAllowed = "- "},
    {.filterClass = FILTER_NAME,
     .refusedSets = CHARSET_GRAPHIC,
     .allowedSets = CHARSET_LETTER,
     .capitalise = 1},
    {.filterClass = FILTER_DIGITS,
     .refusedSets = CHARSET_GRAPHIC | CHARSET_WHITE_SPACE,
     .allowedSets = CHARSET_DIGIT},
    {.filterClass = FILTER_CAPITALISE, .capitalise = 1},
    {.filterClass = FILTER_PHONE,
     .refusedSets = CHARSET_GRAPHIC,
     .allowedSets = CHARSET_DIGIT,
     .extraAllowed = "-()/. xX"},
    {.filterClass = FILTER_WORD,
     .refusedSets = CHARSET_GRAPHIC | CHARSET_SPACE,
     .allowedSets = CHARSET_LETTER | CHARSET_DIGIT,
     .extraAllowed = "-,."},
};

const FilterRule* FindFilterRule(int filterClass) {
    for (const FilterRule& rule : FilterRules) {
        if (rule.filterClass == filterClass) {
            return &rule;
        }
    }
    return NULL;
}

int FilterAccepts(int filterClass, unsigned char code) {
    const FilterRule* rule = FindFilterRule(filterClass);
    if (rule == NULL || !CodeInSets(code, rule->refusedSets) || CodeInSets(code, rule->allowedSets)) {
        return 1;
    }
    // code is not 0 here (0 is in no set), so strchr cannot match the
    // terminator.
    return strchr(rule->extraAllowed, static_cast<char>(code)) != NULL ? 1 : 0;
}

int FilterCapitalises(int filterClass) {
    const FilterRule* rule = FindFilterRule(filterClass);
    return rule != NULL && rule->capitalise != 0 ? 1 : 0;
}

int EffectiveFilterClass(int controlId, int rowClass) {
    if (controlId == IDC_MONTH || controlId == IDC_DAY || controlId == IDC_YEAR) {
        return FILTER_DIGITS;
    }
    return rowClass;
}

int StartsWord(const char* text, size_t selectionStart) {
    if (selectionStart == 0) {
        return 1;
    }
    // A position past the text read (longer than the read capacity) has no
    // known previous character: leave the character as typed.
    if (selectionStart > strlen(text)) {
        return 0;
    }
    const char previous = text[selectionStart - 1];
    return previous == ' ' || previous == '-' || previous == ',' || previous == '.' ? 1 : 0;
}
