#include "screens/dial_string_text.h"

#include <string.h>

#include "text/append_text.h"

enum { PREFIX_SEPARATOR_CHARS = 1, DIAL_ONE_CHARS = 1 };

size_t DialPrefixLimit(size_t regNumberLength, size_t capacity) {
    if (capacity == 0) {
        return 0;
    }
    const size_t room = capacity - 1;
    const size_t reserved = PREFIX_SEPARATOR_CHARS + DIAL_ONE_CHARS + regNumberLength;
    // Compared before subtracting because size_t would wrap. Capacity 50 and an 11-character
    // number leave 49 - 13 = 36.
    return room > reserved ? room - reserved : 0;
}

int ComposeDialString(const char* prefix, int dialOne, const char* regNumber, char* dialString,
                      size_t capacity) {
    if (capacity == 0) {
        return 0;
    }
    const char* one = dialOne != 0 ? "1" : "";
    const size_t room = capacity - 1;
    const size_t tail = strlen(one) + strlen(regNumber);
    const size_t wanted = strlen(prefix);

    size_t prefixLength = wanted;
    if (prefixLength > 0) {
        const size_t prefixRoom =
            room > tail + PREFIX_SEPARATOR_CHARS ? room - tail - PREFIX_SEPARATOR_CHARS : 0;
        if (prefixLength > prefixRoom) {
            prefixLength = prefixRoom;
        }
    }
    BoundedText out;
    TextStart(&out, dialString, capacity);
    TextAppendUpTo(&out, prefix, prefixLength);
    TextAppend(&out, prefixLength > 0 ? "," : "");
    TextAppend(&out, one);
    TextAppend(&out, regNumber);
    return prefixLength == wanted && TextIsWhole(&out) ? 1 : 0;
}
