// Composing the number the modem dials from the outside-line prefix, the
// long-distance "1" and the registration number. Text-only: no windows.h.
#ifndef TALLYFORM_SCREENS_DIAL_STRING_TEXT_H
#define TALLYFORM_SCREENS_DIAL_STRING_TEXT_H

#include <stddef.h>

// The most prefix characters that always fit into a dial string buffer of
// capacity bytes (terminator included) next to a registration number of
// regNumberLength characters: room is kept for the comma after the prefix
// and for the "1", whichever radio button the user ends up choosing. 0 when
// the number alone leaves no room for a prefix.
size_t DialPrefixLimit(size_t regNumberLength, size_t capacity);

// Writes prefix (followed by "," when it is not empty), then "1" when
// dialOne is nonzero, then regNumber into dialString, a buffer of capacity
// bytes, always terminated. Returns 1 when the whole text fitted; 0 when it
// had to be shortened. Shortening takes characters from the end of the
// prefix first, so that the "1" and the registration number stay whole; only
// when those alone do not fit (prefix and comma are then dropped) is the end
// of the number cut.
int ComposeDialString(const char* prefix, int dialOne, const char* regNumber, char* dialString,
                      size_t capacity);

#endif
