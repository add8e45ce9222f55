// Text shared by the two delivery writers: the bounded copy that makes a
// record value safe to format. Each writer formats into a buffer of its own.
// Text-only: no windows.h.
#ifndef TALLYFORM_DELIVERY_WRITER_TEXT_H
#define TALLYFORM_DELIVERY_WRITER_TEXT_H

#include <stddef.h>

#include "text/append_text.h"

// Characters that would break a value out of its place: in the record line a
// tab splits a field and a line break the line; on the card a line break
// moves the rest of the value to a line of its own.
extern const char RecordLineBreakers[];  // tab, CR, LF
extern const char CardLineBreakers[];    // CR, LF

// The longest value either writer takes from one field: 63 characters,
// more than the widest text field of the record holds.
enum { CLEAN_VALUE_CHARS = 63 };

// Appends field, a text of at most width bytes (terminator included, though
// a field without one stops at width - 1 characters, and never more than
// CLEAN_VALUE_CHARS), to out with every character of breakers replaced by a
// space.
void AppendCleanValue(BoundedText* out, const char* field, size_t width, const char* breakers);

#endif
