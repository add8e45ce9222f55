/*
 * Both copies drop the counts of their BoundedText, so a cut goes unreported; a NULL source leaves
 * an empty text.
 */
#include "text/copy_text.h"

#include "text/append_text.h"

void CopyText(char* destination, size_t capacity, const char* source) {
    BoundedText copy;
    TextStart(&copy, destination, capacity);
    TextAppend(&copy, source);
}

void CopyTextUpTo(char* destination, size_t capacity, const char* source, size_t maxChars) {
    BoundedText copy;
    TextStart(&copy, destination, capacity);
    TextAppendUpTo(&copy, source, maxChars);
}
