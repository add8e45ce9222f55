#include "record/insert_argument_text.h"

#include <string.h>

int InsertArgument(unsigned short argumentNumber, char* text, const char* argument, unsigned short capacity) {
    size_t length = strlen(text);
    if (length > capacity) {
        return 0;
    }
    const char digit = static_cast<char>('0' + argumentNumber);
    if (digit == '\0') {
        // The number's character is the terminator (argument 208, for one):
        // no placeholder can stand inside a terminated text, and matching
        // "%" at its end would move and copy bytes past the terminator.
        return 1;
    }
    const size_t argumentLength = strlen(argument);

    size_t position = 0;
    while (text[position] != '\0') {
        if (text[position] != '%' || text[position + 1] != digit) {
            ++position;
            continue;
        }
        const size_t newLength = length + argumentLength - 2;
        if (newLength > capacity) {
            return 0;
        }
        // Move the rest of the text, terminator included, so that the
        // argument takes the place of the two placeholder characters.
        memmove(text + position + argumentLength, text + position + 2, length - position - 2 + 1);
        memcpy(text + position, argument, argumentLength);
        length = newLength;
        position += argumentLength;
    }
    return 1;
}

int HasPlaceholder(const char* text, unsigned short argumentNumber) {
    const char digit = static_cast<char>('0' + argumentNumber);
    if (digit == '\0') {
        return 0;
    }
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == digit) {
            return 1;
        }
    }
    return 0;
}
