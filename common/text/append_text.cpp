/*
 * Builds a text one character at a time: words and digits alike pass through TextAppendChar, which
 * holds the bounds check. TextStart must come first, since it sets the buffer, the capacity and
 * both counts. An append beyond the room still raises wanted but not stored, and TextIsWhole
 * compares the two.
 */
#include "text/append_text.h"

namespace {

// Decimal digits of the largest long, 32 or 64 bits, with room to spare.
enum { DIGIT_BYTES = 24 };

// The division yields the lowest digit first, so the digits are gathered and then written
// backwards. The do loop runs at least once, which makes 0 come out as "0".
void AppendDigits(BoundedText* out, unsigned long magnitude, int negative, int minWidth) {
    char digits[DIGIT_BYTES];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && count < DIGIT_BYTES);
    if (negative) {
        TextAppendChar(out, '-');
    }
    // The sign counts towards minWidth: -5 at width 3 gets one zero and becomes "-05".
    for (int width = count + negative; width < minWidth; ++width) {
        TextAppendChar(out, '0');
    }
    while (count > 0) {
        TextAppendChar(out, digits[--count]);
    }
}

}  // namespace

void TextStart(BoundedText* out, char* buffer, size_t capacity) {
    out->buffer = capacity > 0 ? buffer : NULL;
    out->capacity = buffer != NULL ? capacity : 0;
    out->stored = 0;
    out->wanted = 0;
    if (out->buffer != NULL) {
        out->buffer[0] = '\0';
    }
}

void TextAppendChar(BoundedText* out, char c) {
    ++out->wanted;
    // The + 1 keeps a byte for the terminator, so capacity 4 stores three characters.
    if (out->buffer != NULL && out->stored + 1 < out->capacity) {
        out->buffer[out->stored++] = c;
        out->buffer[out->stored] = '\0';
    }
}

void TextAppendUpTo(BoundedText* out, const char* text, size_t maxChars) {
    if (text == NULL) {
        return;
    }
    for (size_t i = 0; i < maxChars && text[i] != '\0'; ++i) {
        TextAppendChar(out, text[i]);
    }
}

void TextAppend(BoundedText* out, const char* text) { TextAppendUpTo(out, text, static_cast<size_t>(-1)); }

void TextAppendSigned(BoundedText* out, long value, int minWidth) {
    // The magnitude in unsigned arithmetic, so the smallest value has one too.
    const unsigned long magnitude =
        value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    AppendDigits(out, magnitude, value < 0 ? 1 : 0, minWidth);
}

void TextAppendUnsigned(BoundedText* out, unsigned long value, int minWidth) {
    AppendDigits(out, value, 0, minWidth);
}

int TextStoredLength(const BoundedText* out) { return static_cast<int>(out->stored); }

int TextIsWhole(const BoundedText* out) { return out->stored == out->wanted ? 1 : 0; }
