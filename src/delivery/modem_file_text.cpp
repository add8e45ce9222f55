#include "delivery/modem_file_text.h"

#include <stdint.h>

#include "delivery/writer_text.h"
#include "text/append_text.h"

const char ModemLineEnd[] = "\r\n";

namespace {

const char TAB = '\t';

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

// One row of the line: 37 rows, 36 fields (the product code is two values).
struct LineRow {
    uint8_t piece;   // 1 to MODEM_PIECE_COUNT, in order
    uint8_t part;    // LinePart
    uint16_t offset; // of the record field, or the code position (0-based)
    uint16_t width;  // of the record field, terminator included
    uint8_t end;     // LINE_TAB, LINE_JOINED or LINE_LAST
};

#define AT(field) static_cast<uint16_t>(offsetof(RegRecord, field)), \
                  static_cast<uint16_t>(sizeof(((RegRecord*)0)->field))
#define CODE(position) static_cast<uint16_t>(position), 0

constexpr LineRow LineRows[] = {
    // 1: the product code (prefix and id in one field) and the name
    {1, LINE_VALUE, AT(codePrefix), LINE_JOINED},
    {1, LINE_VALUE, AT(productId), LINE_TAB},
    {1, LINE_VALUE, AT(firstName), LINE_TAB},
    {1, LINE_VALUE, AT(lastName), LINE_TAB},
    // 2: the address
    {2, LINE_VALUE, AT(address), LINE_TAB},
    {2, LINE_VALUE, AT(city), LINE_TAB},
    {2, LINE_VALUE, AT(state), LINE_TAB},
    {2, LINE_VALUE, AT(zip), LINE_TAB},
    {2, LINE_VALUE, AT(country), LINE_TAB},
    // 3
    {3, LINE_VALUE, AT(internetAddress), LINE_TAB},
    {3, LINE_VALUE, AT(phone), LINE_TAB},
    // 4 and 5
    {4, LINE_VALUE, AT(age), LINE_TAB},
    {5, LINE_VALUE, AT(extraAnswer), LINE_TAB},
    // 6: the purchase
    {6, LINE_VALUE, AT(purchaseDate), LINE_TAB},
    {6, LINE_VALUE, AT(purchasePlace), LINE_TAB},
    // 7: the services
    {7, LINE_VALUE, AT(lanServices), LINE_TAB},
    {7, LINE_VALUE, AT(onlineServices), LINE_TAB},
    {7, LINE_VALUE, AT(mailingList), LINE_TAB},
    // 8 and 9: the hardware, empty fields unless it is included
    {8, LINE_HARDWARE_VALUE, AT(memoryText), LINE_TAB},
    {8, LINE_HARDWARE_VALUE, AT(systemString), LINE_TAB},
    {8, LINE_HARDWARE_VALUE, AT(hardDiskList), LINE_TAB},
    {9, LINE_HARDWARE_VALUE, AT(otherDriveList), LINE_TAB},
    {9, LINE_HARDWARE_VALUE, AT(soundCardCode), LINE_TAB},
    {9, LINE_HARDWARE_VALUE, AT(versionString1), LINE_TAB},
    {9, LINE_HARDWARE_VALUE, AT(windowsVersion), LINE_TAB},
    // 10: the code's first two characters, one field each
    {10, LINE_CODE_CHAR, CODE(0), LINE_TAB},
    {10, LINE_CODE_CHAR, CODE(1), LINE_TAB},
    // 11: the other ten
    {11, LINE_CODE_CHAR, CODE(2), LINE_TAB},
    {11, LINE_CODE_CHAR, CODE(3), LINE_TAB},
    {11, LINE_CODE_CHAR, CODE(4), LINE_TAB},
    {11, LINE_CODE_CHAR, CODE(5), LINE_TAB},
    {11, LINE_CODE_CHAR, CODE(6), LINE_TAB},
    {11, LINE_CODE_CHAR, CODE(7), LINE_TAB},
    {11, LINE_CODE_CHAR, CODE(8), LINE_TAB},
    {11, LINE_CODE_CHAR, CODE(9), LINE_TAB},
    {11, LINE_CODE_CHAR, CODE(10), LINE_TAB},
    {11, LINE_CODE_CHAR, CODE(11), LINE_LAST},
};

#undef AT
#undef CODE

enum { LINE_ROW_COUNT = sizeof LineRows / sizeof LineRows[0] };

constexpr int CountJoinedRows() {
    int joined = 0;
    for (int i = 0; i < LINE_ROW_COUNT; ++i) {
        joined += LineRows[i].end == LINE_JOINED ? 1 : 0;
    }
    return joined;
}

static_assert(LINE_ROW_COUNT - CountJoinedRows() == MODEM_FIELD_COUNT, "the line's 36 fields");
static_assert(LineRows[LINE_ROW_COUNT - 1].piece == MODEM_PIECE_COUNT &&
                  LineRows[LINE_ROW_COUNT - 1].end == LINE_LAST,
              "the rows end with the last piece's last field");

}  // namespace

int FormatModemPiece(const RegRecord* record, const char* cardCode, int piece, char* buffer,
                     size_t capacity) {
    if (capacity == 0) {
        return 0;
    }
    BoundedText out;
    TextStart(&out, buffer, capacity);
    for (const LineRow& row : LineRows) {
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
