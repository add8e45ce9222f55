#include "delivery/writer_text.h"

#include <string.h>

char writerText[WRITER_TEXT_BYTES];

const char RECORD_LINE_BREAKERS[] = "\t\r\n";
const char CARD_LINE_BREAKERS[] = "\r\n";

const char* CleanValue(CleanValues* values, const char* field, size_t width, const char* breakers) {
    if (values->used < 0 || values->used >= CLEAN_SLOT_COUNT) {
        static const char empty[] = "";
        return empty;
    }
    char* out = values->text[values->used++];
    size_t limit = width == 0 ? 0 : width - 1;
    if (limit > CLEAN_VALUE_BYTES - 1) {
        limit = CLEAN_VALUE_BYTES - 1;
    }
    size_t i = 0;
    for (; i < limit && field[i] != '\0'; ++i) {
        out[i] = strchr(breakers, field[i]) != NULL ? ' ' : field[i];
    }
    out[i] = '\0';
    return out;
}

int FormattedLength(int result, size_t capacity) {
    if (result < 0 || capacity == 0) {
        return 0;
    }
    if (static_cast<size_t>(result) >= capacity) {
        return static_cast<int>(capacity - 1);
    }
    return result;
}
