/*
 * Copies a record field into a bounded text, turning each listed breaker into a space.
 */
#include "delivery/writer_text.h"

#include <string.h>

const char RecordLineBreakers[] = "\t\r\n";
const char CardLineBreakers[] = "\r\n";

void AppendCleanValue(BoundedText* out, const char* field, size_t width, const char* breakers) {
    // A zero width would otherwise wrap to a huge limit.
    size_t limit = width == 0 ? 0 : width - 1;
    if (limit > CLEAN_VALUE_CHARS) {
        limit = CLEAN_VALUE_CHARS;
    }
    for (size_t i = 0; i < limit && field[i] != '\0'; ++i) {
        TextAppendChar(out, strchr(breakers, field[i]) != NULL ? ' ' : field[i]);
    }
}
