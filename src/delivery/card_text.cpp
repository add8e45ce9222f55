/*
 * Turns a registration record into the text of the card, one numbered block per FormatCardBlock
 * call, each call starting its buffer afresh. No state passes between calls, so the order of
 * blocks 1 to 11 comes from the caller. Free-text values go through AppendCleanValue with the
 * width of their field, while coded answers are first turned into words by PurchasePlaceText,
 * SoundCardName and ChoiceText. ClearUnsetPurchaseDate is the one function here that changes the
 * record.
 */
#include "delivery/card_text.h"

#include <string.h>

#include "delivery/writer_text.h"
#include "record/sound_cards_text.h"
#include "text/append_text.h"

// Indexed by the code number. Entry 0 is empty, so code 0 adds nothing, and the trailing spaces
// keep several names apart in one line.
const char* const PurchasePlaceNames[PURCHASE_PLACE_NAME_COUNT] = {
    "", "Store ", "Mail Order ", "Online ", "Other ",
};

static const char UNSET_PURCHASE_DATE[] = "00/00/00";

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
    // The remainder keeps each part within two digits: the year 1995 becomes 95, and 2000 becomes
    // 0.
    TextAppendUnsigned(&out, month % 100, 2);
    TextAppendChar(&out, '/');
    TextAppendUnsigned(&out, day % 100, 2);
    TextAppendChar(&out, '/');
    TextAppendUnsigned(&out, year % 100, 2);
}

void ClearUnsetPurchaseDate(RegRecord* record) {
    // The comparison is bounded by the field's width, so a field without a terminator is not read
    // past its end. Clearing the first byte is enough to make the date line print empty.
    if (strncmp(record->purchaseDate, UNSET_PURCHASE_DATE, sizeof record->purchaseDate) == 0) {
        record->purchaseDate[0] = '\0';
    }
}

// The number that the decimal digits at the start of text[0..length) give;
// *hasDigits tells whether there was one.
static int LeadingNumber(const char* text, size_t length, int* hasDigits) {
    int number = 0;
    size_t i = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Once number reaches 1000 further digits are still consumed but no longer counted, so a
        // long run cannot overflow the int: "12345" stops at 1234.
        if (number < NUMBER_LIMIT) {
            number = number * 10 + (text[i] - '0');
        }
    }
    *hasDigits = i > 0;
    return number;
}

static int IsPlaceSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// Appends source to text (capacity bytes), as much of it as fits.
static void AppendText(char* text, size_t capacity, const char* source) {
    // Needs a terminated text and a capacity above zero. With 10 bytes of which 7 are used, a
    // source of 5 characters is cut to 2, which leaves the last byte for the terminator.
    size_t length = strlen(text);
    size_t add = strlen(source);
    if (length + add >= capacity) {
        add = capacity - 1 - length;
    }
    memcpy(text + length, source, add);
    text[length + add] = '\0';
}

// Splits the field into codes at blanks, tabs and line feeds and appends the name of each in the
// order found, duplicates included: "1 3" gives "Store Online ".
void PurchasePlaceText(const char* purchasePlace, size_t width, char* text, size_t capacity) {
    if (capacity == 0) {
        return;
    }
    text[0] = '\0';
    size_t length = 0;
    // The field's last byte is never taken as text. Writing length + 1 < width rather than
    // subtracting from width also keeps a width of 0 from wrapping around.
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
        // hasDigits is not needed here: a word without digits yields 0, whose name is empty.
        // Numbers beyond the table are skipped, and the remaining codes are still read.
        if (number < PURCHASE_PLACE_NAME_COUNT) {
            AppendText(text, capacity, PurchasePlaceNames[number]);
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
    // A field without leading digits, an empty one included, names the unknown card, while a
    // number beyond the table gives an empty text.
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
    // The second character is read only when the first is not the terminator. The first is not
    // otherwise examined, so "01" selects first, "02" selects second, and a lone "1" gives the
    // empty text.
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

// Line feed before carriage return, the reverse of ModemLineEnd. The literals in FormatCardBlock
// spell out the same order, so a change here must be made there too.
const char LINE_END[] = "\n\r";

// "<label>: <value>" and the line end, the label right-aligned.
void AppendLabel(BoundedText* out, const char* label) {
    // Writes only the label and its colon; the caller adds the value and the line end, which lets
    // one line carry two values. "First name" gets 15 spaces, and the 25 characters of "Disclose
    // To Third Parties" get none.
    for (size_t width = strlen(label); width < LABEL_COLUMN; ++width) {
        TextAppendChar(out, ' ');
    }
    TextAppend(out, label);
    TextAppend(out, ": ");
}

// The value is written uncleaned, so it must be a constant or table text and not a raw record
// field.
void AppendTextLine(BoundedText* out, const char* label, const char* value) {
    AppendLabel(out, label);
    TextAppend(out, value);
    TextAppend(out, LINE_END);
}

// A labelled line with a record value, cleaned of line breaks; hardware
// values stay empty when the description is not included.
void AppendValueLine(BoundedText* out, const char* label, const char* field, size_t width) {
    AppendLabel(out, label);
    AppendCleanValue(out, field, width, CARD_LINE_BREAKERS);
    TextAppend(out, LINE_END);
}

// A record value as AppendCleanValue takes it, its letters a to z in capitals.
void AppendCapitalValue(BoundedText* out, const char* field, size_t width) {
    // The value is built in a buffer of its own, so the capitals touch neither the const record
    // nor the text already in out.
    char value[CLEAN_VALUE_CHARS + 1];
    BoundedText capital;
    TextStart(&capital, value, sizeof value);
    AppendCleanValue(&capital, field, width, CARD_LINE_BREAKERS);
    for (char* c = value; *c != '\0'; ++c) {
        if (*c >= 'a' && *c <= 'z') {
            *c = static_cast<char>(*c - 'a' + 'A');
        }
    }
    TextAppend(out, value);
}

}  // namespace

// Expands to two arguments, the field and its width, and expects a variable called record in
// scope. The field must be an array, since sizeof of a pointer would give the pointer's size.
#define FIELD(field) record->field, sizeof record->field
// A width of 0 leaves the value empty while AppendValueLine still writes the label, so the card
// keeps the same lines with or without the hardware.
#define HARDWARE_FIELD(field) record->field, (record->hardwareIncluded ? sizeof record->field : 0)

int FormatCardBlock(const RegRecord* record, const char* cardCode, const char* dateText, int disclose,
                    int block, char* buffer, size_t capacity) {
    if (capacity == 0) {
        return 0;
    }
    BoundedText out;
    TextStart(&out, buffer, capacity);
    switch (block) {
    case 1:
        TextAppend(&out, "\n\r    ");
        AppendCleanValue(&out, FIELD(productName), CARD_LINE_BREAKERS);
        TextAppend(&out, "\n\r    Registration Information                 Today's date: ");
        // dateText arrives as a plain pointer, whose size says nothing about the text, so its
        // width is passed explicitly.
        AppendCleanValue(&out, dateText, CARD_DATE_BYTES, CARD_LINE_BREAKERS);
        TextAppend(&out,
                   "\n\r"
                   "\n\r"
                   "Please mail this Registration Information to ");
        AppendCapitalValue(&out, FIELD(makerName));
        TextAppend(&out,
                   ":\n\r"
                   "\n\r"
                   "From North America mail to...\n\r");
        AppendCleanValue(&out, FIELD(address1), CARD_LINE_BREAKERS);
        TextAppend(&out, "; ");
        AppendCleanValue(&out, FIELD(address2), CARD_LINE_BREAKERS);
        TextAppend(&out,
                   "\n\r"
                   "\n\r"
                   "    or, FAX this sheet (NO COVER SHEET REQUIRED; North American users only)\n\r"
                   "    to ");
        AppendCleanValue(&out, FIELD(makerName), CARD_LINE_BREAKERS);
        TextAppend(&out, " at: ");
        AppendCleanValue(&out, FIELD(faxNumber), CARD_LINE_BREAKERS);
        TextAppend(&out, " \n\r\n\r");
        break;
    case 2:
        AppendLabel(&out, "Product code");
        // Prefix and id follow each other without a separator and read as one code, as in the
        // first field of the modem line.
        AppendCleanValue(&out, FIELD(codePrefix), CARD_LINE_BREAKERS);
        AppendCleanValue(&out, FIELD(productId), CARD_LINE_BREAKERS);
        TextAppend(&out, LINE_END);
        AppendValueLine(&out, "First name", FIELD(firstName));
        AppendValueLine(&out, "Last name", FIELD(lastName));
        TextAppend(&out, LINE_END);
        AppendValueLine(&out, "Address", FIELD(address));
        AppendValueLine(&out, "City", FIELD(city));
        AppendValueLine(&out, "State", FIELD(state));
        break;
    case 3:
        AppendValueLine(&out, "Zip Code", FIELD(zip));
        AppendValueLine(&out, "Country", FIELD(country));
        TextAppend(&out, LINE_END);
        AppendValueLine(&out, "Internet Address", FIELD(internetAddress));
        AppendValueLine(&out, "Phone", FIELD(phone));
        AppendValueLine(&out, "Age", FIELD(age));
        break;
    case 4: {
        char place[PURCHASE_PLACE_TEXT_BYTES];
        // The codes become names before the line is written. Every name comes from the constant
        // table, so the result holds no line breaks and AppendTextLine can take it.
        PurchasePlaceText(record->purchasePlace, sizeof record->purchasePlace, place, sizeof place);
        AppendValueLine(&out, "Purchase Date", FIELD(purchaseDate));
        AppendTextLine(&out, "Purchased From", place);
        break;
    }
    case 5:
        AppendTextLine(&out, "Sex", ChoiceText(record->gender, "Male", "Female"));
        TextAppend(&out, LINE_END);
        break;
    case 6:
        AppendTextLine(&out, "LAN Services", ChoiceText(record->lanServices, "Yes", "No"));
        AppendValueLine(&out, "On-line Services", FIELD(onlineServices));
        AppendTextLine(&out, "Mailing List", ChoiceText(record->mailingList, "Yes", "No"));
        TextAppend(&out, LINE_END);
        break;
    case 7:
        AppendValueLine(&out, "Computer type", HARDWARE_FIELD(cpuName));
        AppendValueLine(&out, "Coprocessor", HARDWARE_FIELD(fpuName));
        AppendValueLine(&out, "Monitor type", HARDWARE_FIELD(videoName));
        AppendValueLine(&out, "Memory", HARDWARE_FIELD(memoryText));
        break;
    case 8:
        AppendValueLine(&out, "Hard drives", HARDWARE_FIELD(hardDiskList));
        // The hardware flag is tested here because a width of 0 would not do: SoundCardName finds
        // no digits in an empty field and returns the unknown card's name.
        AppendTextLine(&out, "Sound Card",
                       record->hardwareIncluded ? SoundCardName(record->soundCardCode, sizeof record->soundCardCode)
                                                : "");
        break;
    case 9:
        AppendValueLine(&out, "Mouse", HARDWARE_FIELD(mouseName));
        AppendValueLine(&out, "Windows version", HARDWARE_FIELD(windowsVersion));
        break;
    case 10:
        // The code's twelve characters one by one, as the card prints them;
        // its label stands one column left of the others.
        TextAppend(&out, "                    Code: ");
        // Counts characters and looks for no terminator, so cardCode must hold all twelve, as
        // PrepareCardCode leaves it.
        for (int i = 0; i < CONFIG_CODE_CHARS; ++i) {
            TextAppendChar(&out, cardCode[i]);
        }
        TextAppend(&out, "\n\r\n\r");
        break;
    case 11:
        AppendTextLine(&out, "Disclose To Third Parties", disclose ? "Yes" : "No");
        break;
    // A block number outside 1 to 11 adds no text and is not reported as an error.
    default:
        break;
    }
    return TextStoredLength(&out);
}
