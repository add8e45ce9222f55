// Placeholder insertion for paths, screen texts and the missing-field prompt.
// Text-only: no windows.h.
#ifndef TALLYFORM_RECORD_INSERT_ARGUMENT_TEXT_H
#define TALLYFORM_RECORD_INSERT_ARGUMENT_TEXT_H

// Replaces every "%" followed by the digit of argumentNumber in text, in
// place, by argument. text is terminated and lives in a buffer of at least
// capacity + 1 bytes; capacity counts characters. Returns 1 when the text is
// complete; 0 when the text was already longer than capacity (unchanged) or
// a replacement would make it longer (the replacements made so far stay).
// The scan goes on after each inserted argument, so an argument that itself
// holds the placeholder is inserted verbatim, once.
int InsertArgument(unsigned short argumentNumber, char* text, const char* argument, unsigned short capacity);

// Nonzero when text holds the placeholder of argumentNumber. Says nothing
// about whether a path was completed: a completed path may hold "%1" from a
// directory's name.
int HasPlaceholder(const char* text, unsigned short argumentNumber);

#endif
