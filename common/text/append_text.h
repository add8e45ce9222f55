// Building a text piece by piece in a fixed buffer: every append is bounded
// by the buffer, the text is always terminated, and the full length the
// pieces would have taken is kept, so a caller can tell a cut text from a
// whole one. The modules format their few numbers and texts with this
// instead of a printf engine. Text-only: no windows.h.
#ifndef TALLYFORM_TEXT_APPEND_TEXT_H
#define TALLYFORM_TEXT_APPEND_TEXT_H

#include <stddef.h>

struct BoundedText {
    char* buffer;     // NULL or capacity 0: nothing is stored, lengths still count
    size_t capacity;  // bytes of buffer, terminator included
    size_t stored;    // characters stored, at most capacity - 1
    size_t wanted;    // characters the whole text takes
};

// Starts an empty text in buffer (terminated at once when there is room).
void TextStart(BoundedText* out, char* buffer, size_t capacity);

// Appends text (NULL counts as empty).
void TextAppend(BoundedText* out, const char* text);

// Appends at most maxChars characters of text, fewer when it ends sooner.
void TextAppendUpTo(BoundedText* out, const char* text, size_t maxChars);

void TextAppendChar(BoundedText* out, char c);

// Appends a number in decimal, a '-' ahead of a negative one, padded with
// zeros after the sign to minWidth characters in all.
// 32-bit figures are all the modules format, so no 64-bit division is
// needed.
void TextAppendSigned(BoundedText* out, long value, int minWidth);
void TextAppendUnsigned(BoundedText* out, unsigned long value, int minWidth);

// The characters stored, and whether the whole text fitted.
int TextStoredLength(const BoundedText* out);
int TextIsWhole(const BoundedText* out);

#endif
