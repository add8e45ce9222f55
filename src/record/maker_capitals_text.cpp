#include "record/maker_capitals_text.h"

#include "text/append_text.h"

void MakerCapitalsOf(const char* name, char* capitals, size_t capacity) {
    BoundedText out;
    TextStart(&out, capitals, capacity);
    for (const char* c = name; *c != '\0'; ++c) {
        TextAppendChar(&out, *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c);
    }
}

void RecordMakerCapitals(const RegRecord* record, char capitals[MAKER_NAME_BYTES]) {
    const char* given = record->makerCapitals;
    char name[MAKER_NAME_BYTES];
    BoundedText out;
    if (given[0] != '\0') {
        TextStart(&out, capitals, MAKER_NAME_BYTES);
        TextAppendUpTo(&out, given, MAKER_NAME_BYTES - 1);
        return;
    }
    TextStart(&out, name, sizeof name);
    TextAppendUpTo(&out, record->makerName, MAKER_NAME_BYTES - 1);
    MakerCapitalsOf(name, capitals, MAKER_NAME_BYTES);
}
