// Bounded copy of a terminated text: a text of its own built with the
// bounded append (append_text.h). Text-only: no windows.h.
#ifndef TALLYFORM_TEXT_COPY_TEXT_H
#define TALLYFORM_TEXT_COPY_TEXT_H

#include <stddef.h>

// At most capacity - 1 characters and a terminator; nothing when capacity
// is 0.
void CopyText(char* destination, size_t capacity, const char* source);

// The same for at most maxChars characters of source (a word of a longer
// line), fewer when it ends sooner.
void CopyTextUpTo(char* destination, size_t capacity, const char* source, size_t maxChars);

#endif
