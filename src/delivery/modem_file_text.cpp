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

#define LINE_VALUE(member, line, part, hardware)                       \
    {static_cast<uint8_t>(line), static_cast<uint8_t>(part), hardware, \
     static_cast<uint16_t>(offsetof(RegRecord, member)), static_cast<uint16_t>(sizeof(RegRecord::member))},
#define HARDWARE_VALUE(member, width, line, part, ...) LINE_VALUE(member, line, part, 1)
#define USER_VALUE(member, width, line, part, ...) LINE_VALUE(member, line, part, 0)

constexpr LineValue LineValues[] = {RECORD_HARDWARE_FIELDS(HARDWARE_VALUE) RECORD_USER_FIELDS(USER_VALUE)
                                        RECORD_PRODUCT_FIELDS(USER_VALUE)};

#undef LINE_VALUE
#undef HARDWARE_VALUE
#undef USER_VALUE

// The first field of each piece, and one past the last piece's last field.
// Piece 9 ends with the last text field, whatever its number; piece 10 holds
// the code's first two characters, piece 11 the other ten.
constexpr uint8_t PieceFirstField[MODEM_PIECE_COUNT + 1] = {1,
                                                            4,
                                                            9,
                                                            11,
                                                            12,
                                                            13,
                                                            15,
                                                            18,
                                                            21,
                                                            RECORD_LINE_CODE_FIRST,
                                                            RECORD_LINE_CODE_FIRST + 2,
                                                            MODEM_FIELD_COUNT + 1};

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

// What a row of the line puts down.
enum LinePart {
    LINE_VALUE,           // the record field, cleaned of tabs and line breaks
    LINE_HARDWARE_VALUE,  // the same, empty when the hardware is not included
    LINE_CODE_CHAR        // one character of the code
};

// How a row's field ends.
enum {
    LINE_TAB = 0,     // a tab follows
    LINE_JOINED = 1,  // no tab: the next row's value continues the field
    LINE_LAST = 2     // no tab: the line's last field, the line end follows
};

// One row of the line, in line order: a value of a text field, or one
// character of the code.
struct LineRow {
    uint8_t piece;    // 1 to MODEM_PIECE_COUNT, in order
    uint8_t part;     // LinePart
    uint16_t offset;  // of the record field, or the code position (0-based)
    uint16_t width;   // of the record field, terminator included
    uint8_t end;      // LINE_TAB, LINE_JOINED or LINE_LAST
};

constexpr int CountSentValues() {
    int count = 0;
    for (const LineValue& value : LineValues) {
        count += value.line != 0 ? 1 : 0;
    }
    return count;
}

enum { LINE_ROW_COUNT = CountSentValues() + CONFIG_CODE_CHARS };

struct LineRowTable {
    LineRow rows[LINE_ROW_COUNT];
    int complete;  // every text field of the line has a value
};

// The rows of the line made from the list, at compile time: piece by piece,
// each text field's first value, then the one joined to it; then the code.
constexpr LineRowTable MakeLineRows() {
    LineRowTable table = {};
    table.complete = 1;
    int n = 0;
    for (int piece = 1; piece <= MODEM_PIECE_COUNT; ++piece) {
        for (int number = PieceFirstField[piece - 1]; number < PieceFirstField[piece]; ++number) {
            const uint8_t end = number == MODEM_FIELD_COUNT ? LINE_LAST : LINE_TAB;
            if (number >= RECORD_LINE_CODE_FIRST) {
                table.rows[n++] = LineRow{static_cast<uint8_t>(piece), LINE_CODE_CHAR,
                                          static_cast<uint16_t>(number - RECORD_LINE_CODE_FIRST), 0, end};
                continue;
            }
            const int first = n;
            for (int part = 0; part <= 1; ++part) {
                for (const LineValue& value : LineValues) {
                    if (value.line == number && value.part == part) {
                        table.rows[n++] =
                            LineRow{static_cast<uint8_t>(piece),
                                    static_cast<uint8_t>(value.hardware ? LINE_HARDWARE_VALUE : LINE_VALUE),
                                    value.offset, value.width, LINE_JOINED};
                    }
                }
            }
            if (n == first) {
                table.complete = 0;
            } else {
                table.rows[n - 1].end = end;
            }
        }
    }
    return table;
}

constexpr LineRowTable LineRows = MakeLineRows();
static_assert(LineRows.complete, "every text field of the line has a value in the record");

}  // namespace

int FormatModemPiece(const RegRecord* record, const char* cardCode, int piece, char* buffer,
                     size_t capacity) {
    if (capacity == 0) {
        return 0;
    }
    BoundedText out;
    TextStart(&out, buffer, capacity);
    for (const LineRow& row : LineRows.rows) {
        if (row.piece != piece) {
            continue;
        }
        const char* field = reinterpret_cast<const char*>(record) + row.offset;
        if (row.part == LINE_CODE_CHAR) {
            TextAppendChar(&out, cardCode[row.offset]);
        } else if (row.part == LINE_VALUE || record->hardwareIncluded) {
            AppendCleanValue(&out, field, row.width, RecordLineBreakers);
        }
        if (row.end == LINE_TAB) {
            TextAppendChar(&out, TAB);
        }
    }
    return TextStoredLength(&out);
}
