// The line of the transmission record file: RECORD_LINE_FIELDS tab-separated fields ending
// in CR LF, the record that the maker's registration server parses.
// Text-only: no windows.h.
#ifndef TALLYFORM_DELIVERY_MODEM_FILE_TEXT_H
#define TALLYFORM_DELIVERY_MODEM_FILE_TEXT_H

#include <stddef.h>

#include "record/reg_record.h"

enum { MODEM_PIECE_COUNT = 11, MODEM_FIELD_COUNT = RECORD_LINE_FIELDS };

// A buffer for any piece: the longest piece fits (checked where the pieces
// are made).
enum { MODEM_PIECE_BYTES = 256 };

// The line end written after the eleven pieces.
extern const char ModemLineEnd[];  // "\r\n"

// Formats piece number piece (1 to 11) of the line into buffer, a buffer of
// capacity bytes, and returns its length. cardCode is the prepared code
// (twelve printable characters). Every text value is taken up to its
// terminator but never past its field's width, and a tab, CR or LF in it
// becomes a space, so that the line keeps exactly its fields. The hardware
// values of pieces 8 and 9 are empty when hardwareIncluded is 0. A piece
// number outside 1 to 11 gives an empty text.
int FormatModemPiece(const RegRecord* record, const char* cardCode, int piece, char* buffer, size_t capacity);

#endif
