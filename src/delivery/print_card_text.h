// The printed registration card: eleven blocks of labelled lines, every line
// ending in LF CR. Text-only: no windows.h.
#ifndef TALLYFORM_DELIVERY_PRINT_CARD_TEXT_H
#define TALLYFORM_DELIVERY_PRINT_CARD_TEXT_H

#include <stddef.h>

#include "record/reg_record.h"

enum { CARD_BLOCK_COUNT = 11, CARD_DATE_BYTES = 9, PURCHASE_PLACE_NAME_COUNT = 5 };

// A buffer for any block, with room to spare: the header is at most 544
// bytes (with two maker names of 49 characters), the purchase block (25
// purchase-place codes) at most 364.
enum { CARD_BLOCK_BYTES = 1024 };

// Where the user buys software, by the numeric value of a purchase-place
// code; every name but the first ends in a blank that stays on the card.
extern const char* const PurchasePlaceNames[PURCHASE_PLACE_NAME_COUNT];

// The date as the card prints it, MM/DD/YY (the year modulo 100), into date,
// a buffer of capacity bytes (CARD_DATE_BYTES for the whole text).
void FormatCardDate(unsigned month, unsigned day, unsigned year, char* date, size_t capacity);

// Empties purchaseDate when it reads "00/00/00", what the details form
// stores for a date left empty, so that the card shows nothing there.
void ClearUnsetPurchaseDate(RegRecord* record);

// The names of the purchase-place codes in purchasePlace (a field of width
// bytes), split at blanks, tabs and line feeds; each piece's leading digits
// give its number (0 when it has none) and the names follow one another.
// A number above the table adds nothing. Written into text, capacity bytes.
void PurchasePlaceText(const char* purchasePlace, size_t width, char* text, size_t capacity);

// The printed name of a sound-card code (a field of width bytes), by the
// number its leading digits give. A code without digits, the empty code of a
// hardware screen that was closed instead of confirmed included, names
// "Unknown": no card was chosen. A number above the table names nothing.
const char* SoundCardName(const char* soundCardCode, size_t width);

// Formats block number block (1 to 11) of the card into buffer, capacity
// bytes, and returns its length. dateText is today's date (FormatCardDate),
// cardCode the prepared code, disclose the answer to the disclosure
// question. Values are taken up to their terminator but never past their
// field's width, and a CR or LF in a value becomes a space, so every value
// stays on its own line. Blocks 7 to 9 carry their labels with empty values
// when hardwareIncluded is 0. A block number outside 1 to 11 gives an empty
// text.
int FormatCardBlock(const RegRecord* record, const char* cardCode, const char* dateText, int disclose,
                    int block, char* buffer, size_t capacity);

#endif
