// Text shared by the two delivery writers: the module-wide buffer that every
// piece of the record file and every block of the printed card is formatted
// into, and the bounded copy that makes a record value safe to format.
// Text-only: no windows.h.
#ifndef TALLYFORM_DELIVERY_WRITER_TEXT_H
#define TALLYFORM_DELIVERY_WRITER_TEXT_H

#include <stddef.h>

// Large enough for the longest text either writer formats, with room to
// spare: the card's header at most 464 bytes, its purchase block (25
// purchase-place codes) at most 364, a record-line piece at most 107. The
// writers format one piece or block at a time into it.
enum { WRITER_TEXT_BYTES = 1024 };
extern char writerText[WRITER_TEXT_BYTES];

// Room for a cleaned copy of the widest record text field (52 bytes).
enum { CLEAN_VALUE_BYTES = 64, CLEAN_SLOT_COUNT = 8 };

// Cleaned copies of the values of one piece or block.
struct CleanValues {
    char text[CLEAN_SLOT_COUNT][CLEAN_VALUE_BYTES];
    int used;
};

// Characters that would break a value out of its place: in the record line a
// tab splits a field and a line break the line; on the card a line break
// moves the rest of the value to a line of its own.
extern const char RECORD_LINE_BREAKERS[];  // tab, CR, LF
extern const char CARD_LINE_BREAKERS[];    // CR, LF

// Copies field, a text of at most width bytes (terminator included, though a
// field without one stops at width - 1 characters), into the next free slot
// of values with every character of breakers replaced by a space, and
// returns the copy. When every slot is taken the result is an empty text.
const char* CleanValue(CleanValues* values, const char* field, size_t width, const char* breakers);

// The length of what snprintf put into a buffer of capacity bytes, given its
// result: 0 after an error, at most capacity - 1 when the text was cut.
int FormattedLength(int result, size_t capacity);

#endif
