// Bounded copy of a terminated text. Text-only: no windows.h.
#ifndef TALLYFORM_TEXT_COPY_TEXT_H
#define TALLYFORM_TEXT_COPY_TEXT_H

#include <stddef.h>

// At most capacity - 1 characters and a terminator; nothing when capacity
// is 0.
void CopyText(char* destination, size_t capacity, const char* source);

#endif
