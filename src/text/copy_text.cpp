/*
 * Cuts an overlong text to fit: with capacity 4, "ABCDEF" becomes "ABC". The source must not be
 * NULL.
 */
#include "text/copy_text.h"

#include <string.h>

void CopyText(char* destination, size_t capacity, const char* source) {
    if (capacity == 0) {
        return;
    }
    size_t length = strlen(source);
    if (length >= capacity) {
        length = capacity - 1;
    }
    memcpy(destination, source, length);
    destination[length] = '\0';
}
