// The printed card's shape the tests hold it to: its number of lines, the
// same for every registration (no value adds or removes a line).
#ifndef TALLYFORM_TESTS_SUPPORT_CARD_SHAPE_H
#define TALLYFORM_TESTS_SUPPORT_CARD_SHAPE_H

#include <stddef.h>

const size_t CARD_LINES = 44;

#endif
