// Text into a fixed-size field of the record (or any char array): copied
// up to the field's size less one, always terminated.
#ifndef TALLYFORM_TESTS_FIXED_TEXT_H
#define TALLYFORM_TESTS_FIXED_TEXT_H

#include <stddef.h>
#include <stdio.h>

#include <string>

template <size_t N>
void Put(char (&field)[N], const char* text) {
    snprintf(field, N, "%s", text);
}

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    snprintf(field, N, "%s", text.c_str());
}

#endif
