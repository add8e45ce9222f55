#include "delivery/modem_file_text.h"

#include <stdint.h>

#include "delivery/writer_text.h"
#include "text/append_text.h"

const char ModemLineEnd[] = "\r\n";

namespace {

const char TAB = '\t';

// The record's values on the line, in record order: the line field each
// belongs to and its place in it (common/record_fields.h).
struct LineValue {
    uint8_t line;      // field number, 0 for a value that is not sent
    uint8_t part;      // 0, or 1 for a value joined to the field's first
    uint8_t hardware;  // empty unless the hardware description is included
    uint16_t offset;   // of the record field
    uint16_t width;    // of the record field, terminator included
};

#define LINE_VALUE(member, line, part, hardware)                                                         \
    {static_cast<uint8_t>(line), static_cast<uint8_t>(part), hardware,                                   \
     static_cast<uint16_t>(offsetof(RegRecord, member)), static_cast<uint16_t>(sizeof(RegRecord::member))},
#define HARDWARE_VALUE(member, width, line, part, ...) LINE_VALUE(member, line, part, 1)
#define USER_VALUE(member, width, line, part, ...) LINE_VALUE(member, line, part, 0)

constexpr LineValue LineValues[] = {
    RECORD_HARDWARE_FIELDS(HARDWARE_VALUE)
    RECORD_USER_FIELDS(USER_VALUE)
    RECORD_PRODUCT_FIELDS(USER_VALUE)
};

#undef LINE_VALUE
#undef HARDWARE_VALUE
#undef USER_VALUE

// The first field of each piece, and one past the last piece's last field.
// Piece 9 ends with the last text field, whatever its number; piece 10 holds
// the code's first two characters, piece 11 the other ten.
constexpr uint8_t PieceFirstField[MODEM_PIECE_COUNT + 1] = {
    1, 4, 9, 11, 12, 13, 15, 18, 21, RECORD_LINE_CODE_FIRST, RECORD_LINE_CODE_FIRST + 2, MODEM_FIELD_COUNT + 1};

constexpr int LineValuesFit() {
    for (const LineValue& value : LineValues) {
        if (value.line >= RECORD_LINE_CODE_FIRST || value.part > 1) {
            return 0;
        }
    }
    return 1;
}
static_assert(LineValuesFit(), "the record's values stand on the text fields of the line");

// The most bytes a piece can take: every value at its width (but no more
// than a clean value takes), one character a code field, and the tabs.
constexpr int LongestPiece() {
    int longest = 0;
    for (int piece = 1; piece <= MODEM_PIECE_COUNT; ++piece) {
        int length = 0;
        for (int number = PieceFirstField[piece - 1]; number < PieceFirstField[piece]; ++number) {
            length += number < MODEM_FIELD_COUNT ? 1 : 0;
            if (number >= RECORD_LINE_CODE_FIRST) {
                length += 1;
            }
            for (const LineValue& value : LineValues) {
                if (value.line == number) {
                    length += value.width - 1 < CLEAN_VALUE_CHARS ? value.width - 1 : CLEAN_VALUE_CHARS;
                }
            }
        }
        longest = length > longest ? length : longest;
    }
    return longest;
}
static_assert(LongestPiece() < MODEM_PIECE_BYTES, "a piece fits its buffer");

// Puts down the values of text field number of the line, its first value
// and then the one joined to it.
void AppendLineField(BoundedText* out, const RegRecord* record, int number) {
    for (int part = 0; part <= 1; ++part) {
        for (const LineValue& value : LineValues) {
            if (value.line != number || value.part != part) {
                continue;
            }
            if (!value.hardware || record->hardwareIncluded) {
                const char* field = reinterpret_cast<const char*>(record) + value.offset;
                AppendCleanValue(out, field, value.width, RecordLineBreakers);
            }
        }
    }
}

}  // namespace

int FormatModemPiece(const RegRecord* record, const char* cardCode, int piece, char* buffer,
                     size_t capacity) {
    if (capacity == 0) {
        return 0;
    }
    BoundedText out;
    TextStart(&out, buffer, capacity);
    if (piece < 1 || piece > MODEM_PIECE_COUNT) {
        return TextStoredLength(&out);
    }
    for (int number = PieceFirstField[piece - 1]; number < PieceFirstField[piece]; ++number) {
        if (number < RECORD_LINE_CODE_FIRST) {
            AppendLineField(&out, record, number);
        } else {
            TextAppendChar(&out, cardCode[number - RECORD_LINE_CODE_FIRST]);
        }
        if (number < MODEM_FIELD_COUNT) {
            TextAppendChar(&out, TAB);
        }
    }
    return TextStoredLength(&out);
}
