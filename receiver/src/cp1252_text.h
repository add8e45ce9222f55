// Record text is 8-bit ANSI from Windows; the receiver keeps its fields as
// UTF-8, reading the bytes as Windows-1252 (Western Windows' code page).
#ifndef TALLYFORM_RECEIVER_CP1252_TEXT_H
#define TALLYFORM_RECEIVER_CP1252_TEXT_H

#include <cstddef>
#include <string>

std::string Cp1252ToUtf8(const char* bytes, size_t length);

#endif
