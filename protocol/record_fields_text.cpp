// The record line's field table and its check.
#include "protocol/record_fields_text.h"

#include <string.h>

#include "record/reg_record.h"

// Describes the fields of a record line and uses that table to check a received line and to word
// the first fault found. ValidateRecordLine looks at the line as a whole first, then splits it
// into spans and measures them against the table's widths; the small text writer below composes
// the explanation inside the caller's RecordCheck. Entries must stay in number order, because
// number - 1 serves as the index. The widths come from the record's buffer sizes less their
// terminators, and field 1 adds up two of them, since it holds the code prefix and the product id
// together.
const RecordField kRecordFields[RECORD_FIELD_COUNT] = {
    {1, "product code", "product_code", CODE_PREFIX_BYTES - 1 + PRODUCT_ID_BYTES - 1},
    {2, "first name", "first_name", FIRST_NAME_BYTES - 1},
    {3, "last name", "last_name", LAST_NAME_BYTES - 1},
    {4, "address", "address", ADDRESS_BYTES - 1},
    {5, "city", "city", CITY_BYTES - 1},
    {6, "state", "state", STATE_BYTES - 1},
    {7, "ZIP or postal code", "zip", ZIP_BYTES - 1},
    {8, "country", "country", COUNTRY_BYTES - 1},
    {9, "internet address", "internet_address", INTERNET_ADDRESS_BYTES - 1},
    {10, "phone", "phone", PHONE_BYTES - 1},
    {11, "age", "age", AGE_BYTES - 1},
    {12, "extra answer", "extra_answer", EXTRA_ANSWER_BYTES - 1},
    {13, "purchase date", "purchase_date", PURCHASE_DATE_BYTES - 1},
    {14, "purchase place", "purchase_place", PURCHASE_PLACE_BYTES - 1},
    {15, "LAN services", "lan_services", LAN_SERVICES_BYTES - 1},
    {16, "on-line services", "online_services", ONLINE_SERVICES_BYTES - 1},
    {17, "mailing list", "mailing_list", MAILING_LIST_BYTES - 1},
    {18, "memory", "memory", MEMORY_TEXT_BYTES - 1},
    {19, "system text", "system_text", SYSTEM_STRING_BYTES - 1},
    {20, "hard disks", "hard_disks", HARD_DISK_LIST_BYTES - 1},
    {21, "other drives", "other_drives", OTHER_DRIVE_LIST_BYTES - 1},
    {22, "sound card", "sound_card", SOUND_CARD_CODE_BYTES - 1},
    {23, "version text", "version_text", VERSION_STRING_BYTES - 1},
    {24, "Windows version", "windows_version", VERSION_STRING_BYTES - 1},
    {25, "code position 1", "code_01", 1},
    {26, "code position 2", "code_02", 1},
    {27, "code position 3", "code_03", 1},
    {28, "code position 4", "code_04", 1},
    {29, "code position 5", "code_05", 1},
    {30, "code position 6", "code_06", 1},
    {31, "code position 7", "code_07", 1},
    {32, "code position 8", "code_08", 1},
    {33, "code position 9", "code_09", 1},
    {34, "code position 10", "code_10", 1},
    {35, "code position 11", "code_11", 1},
    {36, "code position 12", "code_12", 1},
};

namespace {

// A bounded writer over a caller's buffer. The buffer must hold at least one byte, and used stays
// below bytes so that the terminator has a place.
struct Text {
    char* out;
    size_t bytes;
    size_t used;
};

// Text that does not fit is cut without a report, and the result is terminated after each call, so
// pieces can be added one after another.
void Put(Text* t, const char* s) {
    for (; *s != '\0' && t->used + 1 < t->bytes; ++s) {
        t->out[t->used++] = *s;
    }
    t->out[t->used] = '\0';
}

// The digits come out lowest first and are then turned round: 36 is collected as '6', '3'. The do
// loop makes 0 print as "0", and 24 bytes hold the 20 digits of a 64-bit value with its
// terminator.
void PutNumber(Text* t, unsigned long value) {
    char digits[24];
    size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    char text[24];
    for (size_t i = 0; i < n; ++i) {
        text[i] = digits[n - 1 - i];
    }
    text[n] = '\0';
    Put(t, text);
}

// "field 7 (ZIP or postal code) "
void PutField(Text* t, int number) {
    Put(t, "field ");
    PutNumber(t, static_cast<unsigned long>(number));
    Put(t, " (");
    Put(t, kRecordFields[number - 1].name);
    Put(t, ") ");
}

// Returns the fault so that a check can record it and leave in one statement. The explanation has
// to be written separately.
int Fail(RecordCheck* check, int fault, int field) {
    check->fault = fault;
    check->field = field;
    return fault;
}

// Bytes from 128 up are not control bytes, so accented letters pass. The parameter is unsigned
// because a negative char would compare as less than 32.
int IsControl(unsigned char c) {
    return c < 32 || c == 127;
}

}  // namespace

// The separators come to 35 tabs and 2 bytes of line end, 37 in all, before the widths are added.
size_t RecordLineMaxBytes() {
    size_t total = RECORD_FIELD_COUNT - 1 + 2;   // the tabs and CR LF
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        total += static_cast<size_t>(kRecordFields[i].width);
    }
    return total;
}

// The loop runs one step past the last byte so that the end of the line closes the last field.
// "a", tab, tab, "b" gives three fields at offsets 0, 2 and 3 with lengths 1, 0 and 1, and an
// empty line counts as one empty field. Spans beyond the returned count are left unset, so callers
// must look at the count first.
int SplitRecordLine(const char* bytes, size_t length, RecordFieldSpan spans[RECORD_FIELD_COUNT]) {
    if (length >= 2 && bytes[length - 2] == '\r' && bytes[length - 1] == '\n') {
        length -= 2;
    }
    int count = 0;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i) {
        // The test for the end comes first, as there is no byte to read at length.
        if (i == length || bytes[i] == '\t') {
            if (count < RECORD_FIELD_COUNT) {
                spans[count].offset = start;
                spans[count].length = i - start;
            }
            ++count;
            start = i + 1;
        }
    }
    return count;
}

// The checks run from the whole line to the single field, and each relies on those before it. The
// first fault ends the check, so a line with several faults reports one.
int ValidateRecordLine(const char* bytes, size_t length, RecordCheck* check) {
    // Clearing the block gives RECORD_OK, field 0 and an empty text, which is what a line without
    // a fault returns.
    memset(check, 0, sizeof *check);
    Text text = {check->text, sizeof check->text, 0};
    if (length < 2 || bytes[length - 2] != '\r' || bytes[length - 1] != '\n') {
        Put(&text, "the record does not end in CR LF");
        return Fail(check, RECORD_NO_LINE_END, 0);
    }
    size_t content = length - 2;
    int field = 1;
    // A CR or LF before the final pair counts as a control byte here, so two lines joined together
    // are refused.
    for (size_t i = 0; i < content; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\t') {
            ++field;
        } else if (IsControl(c)) {
            // Fields have not been counted yet, so the number may be past 36. The table has no
            // entry for such a field; it is named by number alone and reported as field 0.
            if (field <= RECORD_FIELD_COUNT) {
                PutField(&text, field);
            } else {
                Put(&text, "field ");
                PutNumber(&text, static_cast<unsigned long>(field));
                Put(&text, " ");
            }
            Put(&text, "holds control byte ");
            PutNumber(&text, c);
            return Fail(check, RECORD_CONTROL_BYTE, field <= RECORD_FIELD_COUNT ? field : 0);
        }
    }
    RecordFieldSpan spans[RECORD_FIELD_COUNT];
    int count = SplitRecordLine(bytes, length, spans);
    // Past this point all 36 spans are set and can be read.
    if (count != RECORD_FIELD_COUNT) {
        PutNumber(&text, static_cast<unsigned long>(count));
        Put(&text, count == 1 ? " field, not 36" : " fields, not 36");
        return Fail(check, RECORD_FIELD_COUNT_WRONG, 0);
    }
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        const RecordField& desc = kRecordFields[i];
        size_t n = spans[i].length;
        if (i == 0 && n == 0) {
            PutField(&text, desc.number);
            Put(&text, "is empty");
            return Fail(check, RECORD_NO_PRODUCT_CODE, desc.number);
        }
        // This comes before the width test because a code field must not be empty either, which a
        // width of 1 would allow.
        if (desc.number >= RECORD_CODE_FIRST && n != 1) {
            PutField(&text, desc.number);
            Put(&text, n == 0 ? "is empty, not one character" : "longer than one character");
            return Fail(check, RECORD_CODE_NOT_ONE, desc.number);
        }
        if (n > static_cast<size_t>(desc.width)) {
            PutField(&text, desc.number);
            Put(&text, "longer than ");
            PutNumber(&text, static_cast<unsigned long>(desc.width));
            return Fail(check, RECORD_FIELD_TOO_LONG, desc.number);
        }
    }
    return RECORD_OK;
}

// Splits the line without validating it. With the code "AB1234" and the id "1234" the last 4 of 6
// bytes are compared, from offset 2.
int RecordProductCodeEndsWith(const char* bytes, size_t length, const char* productId) {
    RecordFieldSpan spans[RECORD_FIELD_COUNT];
    if (SplitRecordLine(bytes, length, spans) < 1 || productId == NULL) {
        return 0;
    }
    size_t n = strlen(productId);
    // An empty id would match any line, and one longer than the field would make the start of the
    // comparison fall before it.
    if (n == 0 || n > spans[0].length) {
        return 0;
    }
    return memcmp(bytes + spans[0].offset + spans[0].length - n, productId, n) == 0;
}
