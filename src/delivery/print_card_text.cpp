#include "delivery/print_card_text.h"

#include <stdint.h>
#include <string.h>

#include "delivery/writer_text.h"
#include "record/maker_capitals_text.h"
#include "record/sound_cards_text.h"
#include "text/append_text.h"

const char* const PurchasePlaceNames[PURCHASE_PLACE_NAME_COUNT] = {
    "", "Store ", "Mail Order ", "Online ", "Other ",
};

static const char UnsetPurchaseDate[] = "00/00/00";

// Room for the names of the most codes a purchasePlace can hold (25 one-digit
// codes of 11-character names).
enum { PURCHASE_PLACE_TEXT_BYTES = 300 };

// Leading-digit values stop growing here: anything this large is above every
// table.
enum { NUMBER_LIMIT = 1000 };

void FormatCardDate(unsigned month, unsigned day, unsigned year, char* date, size_t capacity) {
    if (capacity == 0) {
        return;
    }
    BoundedText out;
    TextStart(&out, date, capacity);
    TextAppendUnsigned(&out, month % 100, 2);
    TextAppendChar(&out, '/');
    TextAppendUnsigned(&out, day % 100, 2);
    TextAppendChar(&out, '/');
    TextAppendUnsigned(&out, year % 100, 2);
}

void ClearUnsetPurchaseDate(RegRecord* record) {
    if (strncmp(record->purchaseDate, UnsetPurchaseDate, sizeof record->purchaseDate) == 0) {
        record->purchaseDate[0] = '\0';
    }
}

// The number that the decimal digits at the start of text[0..length) give;
// *hasDigits tells whether there was one.
static int LeadingNumber(const char* text, size_t length, int* hasDigits) {
    int number = 0;
    size_t i = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (number < NUMBER_LIMIT) {
            number = number * 10 + (text[i] - '0');
        }
    }
    *hasDigits = i > 0;
    return number;
}

static int IsPlaceSeparator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

void PurchasePlaceText(const char* purchasePlace, size_t width, char* text, size_t capacity) {
    BoundedText out;
    TextStart(&out, text, capacity);
    size_t length = 0;
    while (length + 1 < width && purchasePlace[length] != '\0') {
        ++length;
    }
    size_t i = 0;
    while (i < length) {
        if (IsPlaceSeparator(purchasePlace[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < length && !IsPlaceSeparator(purchasePlace[end])) {
            ++end;
        }
        int hasDigits = 0;
        int number = LeadingNumber(purchasePlace + i, end - i, &hasDigits);
        if (number < PURCHASE_PLACE_NAME_COUNT) {
            TextAppend(&out, PurchasePlaceNames[number]);
        }
        i = end;
    }
}

const char* SoundCardName(const char* soundCardCode, size_t width) {
    size_t length = 0;
    while (length + 1 < width && soundCardCode[length] != '\0') {
        ++length;
    }
    int hasDigits = 0;
    int number = LeadingNumber(soundCardCode, length, &hasDigits);
    if (!hasDigits) {
        return SoundCardNames[SOUND_CARD_UNKNOWN];
    }
    if (number >= SOUND_CARD_COUNT) {
        return "";
    }
    return SoundCardNames[number];
}

// The text of a two-digit yes/no style code by its second character.
static const char* ChoiceText(const char* field, const char* first, const char* second) {
    if (field[0] == '\0') {
        return "";
    }
    if (field[1] == '1') {
        return first;
    }
    if (field[1] == '2') {
        return second;
    }
    return "";
}

namespace {

// Labels stand right-aligned in a column this wide, followed by ": ".
enum { LABEL_COLUMN = 25 };

const char CardLineEnd[] = "\n\r";

// "<label>: <value>" and the line end, the label right-aligned.
void AppendLabel(BoundedText* out, const char* label) {
    for (size_t width = strlen(label); width < LABEL_COLUMN; ++width) {
        TextAppendChar(out, ' ');
    }
    TextAppend(out, label);
    TextAppend(out, ": ");
}

void AppendTextLine(BoundedText* out, const char* label, const char* value) {
    AppendLabel(out, label);
    TextAppend(out, value);
    TextAppend(out, CardLineEnd);
}

// A labelled line with a record value, cleaned of line breaks; hardware
// values stay empty when the description is not included.
void AppendValueLine(BoundedText* out, const char* label, const char* field, size_t width) {
    AppendLabel(out, label);
    AppendCleanValue(out, field, width, CardLineBreakers);
    TextAppend(out, CardLineEnd);
}


}  // namespace

namespace {

// What a row of the card puts down.
enum CardPart {
    CARD_TEXT,            // text, as it stands
    CARD_VALUE,           // the record field, cleaned of line breaks
    CARD_MAKER_CAPITALS,  // the maker's capitals form, or makerName in capitals
    CARD_DATE,            // today's date
    CARD_LABEL,           // the label, right-aligned, and ": " (values follow on the line)
    CARD_LINE,            // a labelled line of the record field
    CARD_HARDWARE_LINE,   // the same, its value empty when the hardware is not included
    CARD_SOUND_LINE,      // a labelled line of the sound card's name, empty the same way
    CARD_CHOICE_LINE,     // a labelled line of a two-digit choice: first for 1, second for 2
    CARD_PLACE_LINE,      // a labelled line of the purchase places' names
    CARD_CODE,            // the code's twelve characters, one by one
    CARD_DISCLOSE_LINE    // a labelled line of the disclosure answer: first yes, second no
};

// A row names what its part uses; what it leaves out is empty.
struct CardRow {
    uint8_t block;             // 1 to CARD_BLOCK_COUNT, in order
    uint8_t part;              // CardPart
    const char* text = NULL;   // the text or the label
    uint16_t offset = 0;       // of the record field
    uint16_t width = 0;        // of the record field, terminator included
    const char* first = NULL;  // texts of a choice or of the answer
    const char* second = NULL;
};

// The card label of every field of the record, as the record's list gives
// it (common/record_fields.h); NULL for a field the card has no line of.
struct CardLabels {
#define CARD_LABEL_MEMBER(member, ...) const char* member;
    RECORD_HARDWARE_FIELDS(CARD_LABEL_MEMBER)
    RECORD_USER_FIELDS(CARD_LABEL_MEMBER)
    RECORD_PRODUCT_FIELDS(CARD_LABEL_MEMBER)
#undef CARD_LABEL_MEMBER
};

#define CARD_LABEL_OF(member, width, line, part, lineName, column, cardLabel, ...) cardLabel,
constexpr CardLabels Labels = {RECORD_HARDWARE_FIELDS(CARD_LABEL_OF) RECORD_USER_FIELDS(CARD_LABEL_OF)
                                   RECORD_PRODUCT_FIELDS(CARD_LABEL_OF)};
#undef CARD_LABEL_OF

#define AT(field)                                                \
    .offset = static_cast<uint16_t>(offsetof(RegRecord, field)), \
    .width = static_cast<uint16_t>(sizeof(RegRecord::field))
// A labelled line of a record field: its label and the field.
#define LABELLED(field) .text = Labels.field, AT(field)

constexpr CardRow CardRows[] = {
    // 1: the header, with the maker's address and fax number.
    {.block = 1, .part = CARD_TEXT, .text = "\n\r    "},
    {.block = 1, .part = CARD_VALUE, AT(productName)},
    {.block = 1,
     .part = CARD_TEXT,
     .text = "\n\r    Registration Information                 Today's date: "},
    {.block = 1, .part = CARD_DATE},
    {.block = 1, .part = CARD_TEXT, .text = "\n\r\n\rPlease mail this Registration Information to "},
    {.block = 1, .part = CARD_MAKER_CAPITALS},
    {.block = 1, .part = CARD_TEXT, .text = ":\n\r\n\rFrom North America mail to...\n\r"},
    {.block = 1, .part = CARD_VALUE, AT(address1)},
    {.block = 1, .part = CARD_TEXT, .text = "; "},
    {.block = 1, .part = CARD_VALUE, AT(address2)},
    {.block = 1,
     .part = CARD_TEXT,
     .text = "\n\r\n\r    or, FAX this sheet (NO COVER SHEET REQUIRED; North American users only)\n\r"
             "    to "},
    {.block = 1, .part = CARD_VALUE, AT(makerName)},
    {.block = 1, .part = CARD_TEXT, .text = " at: "},
    {.block = 1, .part = CARD_VALUE, AT(faxNumber)},
    {.block = 1, .part = CARD_TEXT, .text = " \n\r\n\r"},
    // 2: the product code (prefix and id on one line), the name, the address.
    {.block = 2, .part = CARD_LABEL, .text = Labels.codePrefix},
    {.block = 2, .part = CARD_VALUE, AT(codePrefix)},
    {.block = 2, .part = CARD_VALUE, AT(productId)},
    {.block = 2, .part = CARD_TEXT, .text = CardLineEnd},
    {.block = 2, .part = CARD_LINE, LABELLED(firstName)},
    {.block = 2, .part = CARD_LINE, LABELLED(lastName)},
    {.block = 2, .part = CARD_TEXT, .text = CardLineEnd},
    {.block = 2, .part = CARD_LINE, LABELLED(address)},
    {.block = 2, .part = CARD_LINE, LABELLED(city)},
    {.block = 2, .part = CARD_LINE, LABELLED(state)},
    // 3
    {.block = 3, .part = CARD_LINE, LABELLED(zip)},
    {.block = 3, .part = CARD_LINE, LABELLED(country)},
    {.block = 3, .part = CARD_TEXT, .text = CardLineEnd},
    {.block = 3, .part = CARD_LINE, LABELLED(internetAddress)},
    {.block = 3, .part = CARD_LINE, LABELLED(phone)},
    {.block = 3, .part = CARD_LINE, LABELLED(age)},
    // 4: the purchase
    {.block = 4, .part = CARD_LINE, LABELLED(purchaseDate)},
    {.block = 4, .part = CARD_PLACE_LINE, LABELLED(purchasePlace)},
    // 5
    {.block = 5, .part = CARD_CHOICE_LINE, LABELLED(gender), .first = "Male", .second = "Female"},
    {.block = 5, .part = CARD_TEXT, .text = CardLineEnd},
    // 6: the services
    {.block = 6, .part = CARD_CHOICE_LINE, LABELLED(lanServices), .first = "Yes", .second = "No"},
    {.block = 6, .part = CARD_LINE, LABELLED(onlineServices)},
    {.block = 6, .part = CARD_CHOICE_LINE, LABELLED(mailingList), .first = "Yes", .second = "No"},
    {.block = 6, .part = CARD_TEXT, .text = CardLineEnd},
    // 7 to 9: the hardware, labels without values unless it is included
    {.block = 7, .part = CARD_HARDWARE_LINE, LABELLED(cpuName)},
    {.block = 7, .part = CARD_HARDWARE_LINE, LABELLED(fpuName)},
    {.block = 7, .part = CARD_HARDWARE_LINE, LABELLED(videoName)},
    {.block = 7, .part = CARD_HARDWARE_LINE, LABELLED(memoryText)},
    {.block = 8, .part = CARD_HARDWARE_LINE, LABELLED(hardDiskList)},
    {.block = 8, .part = CARD_SOUND_LINE, LABELLED(soundCardCode)},
    {.block = 9, .part = CARD_HARDWARE_LINE, LABELLED(mouseName)},
    {.block = 9, .part = CARD_HARDWARE_LINE, LABELLED(windowsVersion)},
    // 10: the code, its label one column left of the others
    {.block = 10, .part = CARD_TEXT, .text = "                    Code: "},
    {.block = 10, .part = CARD_CODE},
    {.block = 10, .part = CARD_TEXT, .text = "\n\r\n\r"},
    // 11: the disclosure answer
    {.block = 11,
     .part = CARD_DISCLOSE_LINE,
     .text = "Disclose To Third Parties",
     .first = "Yes",
     .second = "No"},
};

#undef AT
#undef LABELLED

static_assert(sizeof CardRows / sizeof CardRows[0] > 0 &&
                  CardRows[sizeof CardRows / sizeof CardRows[0] - 1].block == CARD_BLOCK_COUNT,
              "the rows end with the last block");

// Puts one row down.
void AppendCardRow(BoundedText* out, const CardRow& row, const RegRecord* record, const char* cardCode,
                   const char* dateText, int disclose) {
    const char* field = reinterpret_cast<const char*>(record) + row.offset;
    switch (row.part) {
        case CARD_TEXT:
            TextAppend(out, row.text);
            break;
        case CARD_VALUE:
            AppendCleanValue(out, field, row.width, CardLineBreakers);
            break;
        case CARD_MAKER_CAPITALS: {
            char capitals[MAKER_NAME_BYTES];
            RecordMakerCapitals(record, capitals);
            AppendCleanValue(out, capitals, sizeof capitals, CardLineBreakers);
            break;
        }
        case CARD_DATE:
            AppendCleanValue(out, dateText, CARD_DATE_BYTES, CardLineBreakers);
            break;
        case CARD_LABEL:
            AppendLabel(out, row.text);
            break;
        case CARD_LINE:
            AppendValueLine(out, row.text, field, row.width);
            break;
        case CARD_HARDWARE_LINE:
            AppendValueLine(out, row.text, field, record->hardwareIncluded ? row.width : 0);
            break;
        case CARD_SOUND_LINE:
            AppendTextLine(out, row.text, record->hardwareIncluded ? SoundCardName(field, row.width) : "");
            break;
        case CARD_CHOICE_LINE:
            AppendTextLine(out, row.text, ChoiceText(field, row.first, row.second));
            break;
        case CARD_PLACE_LINE: {
            char place[PURCHASE_PLACE_TEXT_BYTES];
            PurchasePlaceText(field, row.width, place, sizeof place);
            AppendTextLine(out, row.text, place);
            break;
        }
        case CARD_CODE:
            for (int i = 0; i < CONFIG_CODE_CHARS; ++i) {
                TextAppendChar(out, cardCode[i]);
            }
            break;
        case CARD_DISCLOSE_LINE:
            AppendTextLine(out, row.text, disclose ? row.first : row.second);
            break;
        default:
            break;
    }
}

}  // namespace

int FormatCardBlock(const RegRecord* record, const char* cardCode, const char* dateText, int disclose,
                    int block, char* buffer, size_t capacity) {
    if (capacity == 0) {
        return 0;
    }
    BoundedText out;
    TextStart(&out, buffer, capacity);
    for (const CardRow& row : CardRows) {
        if (row.block == block) {
            AppendCardRow(&out, row, record, cardCode, dateText, disclose);
        }
    }
    return TextStoredLength(&out);
}
