#include "delivery/modem_line_text.h"

#include <stdint.h>

#include "delivery/writer_text.h"
#include "text/append_text.h"

const char MODEM_LINE_END[] = "\r\n";

namespace {

const char TAB = '\t';

enum {
    LINE_HARDWARE = 1,  // empty when the hardware description is not included
    LINE_JOINED = 2     // no tab after it: the next value continues the field
};

// One record value of the line, in the order the line carries them.
struct LineValue {
    uint16_t offset;  // of the field in RegRecord
    uint8_t width;    // of the field, terminator included
    uint8_t flags;
};

#define VALUE(field, flags) {static_cast<uint16_t>(offsetof(RegRecord, field)), \
                             static_cast<uint8_t>(sizeof(((RegRecord*)0)->field)), flags}

const LineValue kLineValues[] = {
    // piece 1: the product code (prefix and id in one field) and the name
    VALUE(codePrefix, LINE_JOINED), VALUE(productId, 0), VALUE(firstName, 0), VALUE(lastName, 0),
    // piece 2: the address
    VALUE(address, 0), VALUE(city, 0), VALUE(state, 0), VALUE(zip, 0), VALUE(country, 0),
    // piece 3
    VALUE(internetAddress, 0), VALUE(phone, 0),
    // pieces 4 and 5
    VALUE(age, 0),
    VALUE(extraAnswer, 0),
    // piece 6: the purchase
    VALUE(purchaseDate, 0), VALUE(purchasePlace, 0),
    // piece 7: the services
    VALUE(lanServices, 0), VALUE(onlineServices, 0), VALUE(mailingList, 0),
    // pieces 8 and 9: the hardware
    VALUE(memoryText, LINE_HARDWARE), VALUE(systemString, LINE_HARDWARE),
    VALUE(hardDiskList, LINE_HARDWARE),
    VALUE(otherDriveList, LINE_HARDWARE), VALUE(soundCardCode, LINE_HARDWARE),
    VALUE(versionString1, LINE_HARDWARE), VALUE(windowsVersion, LINE_HARDWARE),
};

#undef VALUE

// Where the values of pieces 1 to 9 start in kLineValues; the last entry
// ends piece 9.
const uint8_t kPieceStart[] = {0, 4, 9, 11, 12, 13, 15, 18, 21, 25};

static_assert(sizeof kLineValues / sizeof kLineValues[0] == 25, "the values of pieces 1 to 9");

}  // namespace

int FormatModemPiece(const RegRecord* record, const char* cardCode, int piece, char* buffer,
                     size_t capacity) {
    if (capacity == 0) {
        return 0;
    }
    BoundedText out;
    TextStart(&out, buffer, capacity);
    if (piece >= 1 && piece <= 9) {
        for (int i = kPieceStart[piece - 1]; i < kPieceStart[piece]; ++i) {
            const LineValue& value = kLineValues[i];
            if ((value.flags & LINE_HARDWARE) == 0 || record->hardwareIncluded) {
                AppendCleanValue(&out, reinterpret_cast<const char*>(record) + value.offset, value.width,
                                 RECORD_LINE_BREAKERS);
            }
            if ((value.flags & LINE_JOINED) == 0) {
                TextAppendChar(&out, TAB);
            }
        }
    } else if (piece == 10) {
        // The code's first two characters, one field each.
        TextAppendChar(&out, cardCode[0]);
        TextAppendChar(&out, TAB);
        TextAppendChar(&out, cardCode[1]);
        TextAppendChar(&out, TAB);
    } else if (piece == 11) {
        // The other ten, the last without a tab after it.
        for (int i = 2; i < CONFIG_CODE_CHARS; ++i) {
            if (i > 2) {
                TextAppendChar(&out, TAB);
            }
            TextAppendChar(&out, cardCode[i]);
        }
    }
    return TextStoredLength(&out);
}
