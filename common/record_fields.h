// The registration record's fields, all of them, in one list: what each text
// field is called in the record, how wide it is, where it stands on the
// record line and what the line's table, the card and the forms call it.
// The record structure, the record line's rows, the line's field table (and
// through it the receiver's columns), the card's labels and the forms' text
// rows are all made from this list; a new field is one row here.
//
// Text-only and free of any program's headers: the DLL, the support library,
// the protocol and the receiver include it alike. Columns that name a
// constant of one program (a control id, a filter class) are only expanded
// where that program's header is at hand.
#ifndef TALLYFORM_COMMON_RECORD_FIELDS_H
#define TALLYFORM_COMMON_RECORD_FIELDS_H

#include <stddef.h>

// Widths in bytes, terminator included. Several fields share a width.
enum {
    CPU_NAME_BYTES = 20,
    FPU_NAME_BYTES = 20,
    MEMORY_TEXT_BYTES = 20,
    VIDEO_NAME_BYTES = 20,
    FLOPPY_LIST_BYTES = 50,
    HARD_DISK_LIST_BYTES = 50,
    OTHER_DRIVE_LIST_BYTES = 50,
    DEVICE_COUNT_TEXT_BYTES = 6,
    MOUSE_NAME_BYTES = 20,
    SYSTEM_STRING_BYTES = 50,
    VERSION_STRING_BYTES = 40,
    SOUND_CARD_CODE_BYTES = 40,
    CONFIG_CODE_BYTES = 13,
    CONFIG_CODE_CHARS = 12,
    FIRST_NAME_BYTES = 26,
    LAST_NAME_BYTES = 26,
    ADDRESS_BYTES = 52,
    CITY_BYTES = 20,
    STATE_BYTES = 3,
    ZIP_BYTES = 12,
    COUNTRY_BYTES = 20,
    PHONE_BYTES = 15,
    AGE_BYTES = 3,
    GENDER_BYTES = 10,
    EXTRA_CHOICE_BYTES = 10,
    PURCHASE_PLACE_BYTES = 50,
    PURCHASE_DATE_BYTES = 32,
    EXTRA_ANSWER_BYTES = 50,
    INTERNET_ADDRESS_BYTES = 50,
    LAN_SERVICES_BYTES = 4,
    ONLINE_SERVICES_BYTES = 20,
    MAILING_LIST_BYTES = 6,
    PRODUCT_ID_BYTES = 4,
    CODE_PREFIX_BYTES = 10,
    PATH_BYTES = 260,
    PRODUCT_NAME_BYTES = 50,
    MAKER_NAME_BYTES = 50,
    ADDRESS_LINE_BYTES = 50,
    FAX_NUMBER_BYTES = 40,
    REG_NUMBER_BYTES = 40,
    DIAL_STRING_BYTES = 50
};

// The record's text fields in record order, in three groups: the hardware
// description, the user's answers (the fields a form may write), and the
// product's own texts. Between the first two the record keeps the flag
// telling whether the hardware description is included.
//
// X(member, width, line, part, lineName, column, cardLabel, control, requiredLabel, filter)
//   member        the field's name in the record
//   width         its width constant, terminator included
//   line          its field number on the record line, 0 when it is not sent
//   part          0 for a line field's first value, 1 for a value joined to it
//   lineName      the line field's name in its documentation (on part 0)
//   column        the line field's database and file column name (on part 0)
//   cardLabel     the label of its line on the printed card, NULL for none
//   control       the edit control of its form row, 0 for none
//   requiredLabel the label of a required field's row, 0 for an optional one
//   filter        the input filter class of its form row
// On the line, hardware fields are empty when the description is not
// included; on the card they carry their labels with empty values.
#define RECORD_HARDWARE_FIELDS(X)                                                                           \
    X(cpuName, CPU_NAME_BYTES, 0, 0, NULL, NULL, "Computer type", 0, 0, FILTER_NONE)                        \
    X(fpuName, FPU_NAME_BYTES, 0, 0, NULL, NULL, "Coprocessor", 0, 0, FILTER_NONE)                          \
    X(memoryText, MEMORY_TEXT_BYTES, 18, 0, "memory", "memory", "Memory", 0, 0, FILTER_NONE)                \
    X(videoName, VIDEO_NAME_BYTES, 0, 0, NULL, NULL, "Monitor type", 0, 0, FILTER_NONE)                     \
    X(floppyList, FLOPPY_LIST_BYTES, 0, 0, NULL, NULL, NULL, 0, 0, FILTER_NONE)                             \
    X(hardDiskList, HARD_DISK_LIST_BYTES, 20, 0, "hard disks", "hard_disks", "Hard drives", 0, 0,           \
      FILTER_NONE)                                                                                          \
    X(otherDriveList, OTHER_DRIVE_LIST_BYTES, 21, 0, "other drives", "other_drives", NULL, 0, 0,            \
      FILTER_NONE)                                                                                          \
    X(deviceCount2Text, DEVICE_COUNT_TEXT_BYTES, 0, 0, NULL, NULL, NULL, 0, 0, FILTER_NONE)                 \
    X(deviceCount1Text, DEVICE_COUNT_TEXT_BYTES, 0, 0, NULL, NULL, NULL, 0, 0, FILTER_NONE)                 \
    X(mouseName, MOUSE_NAME_BYTES, 0, 0, NULL, NULL, "Mouse", 0, 0, FILTER_NONE)                            \
    X(systemString, SYSTEM_STRING_BYTES, 19, 0, "system text", "system_text", NULL, 0, 0, FILTER_NONE)      \
    X(versionString1, VERSION_STRING_BYTES, 23, 0, "version text", "version_text", NULL, 0, 0, FILTER_NONE) \
    X(windowsVersion, VERSION_STRING_BYTES, 24, 0, "Windows version", "windows_version", "Windows version", \
      0, 0, FILTER_NONE)                                                                                    \
    X(soundCardCode, SOUND_CARD_CODE_BYTES, 22, 0, "sound card", "sound_card", "Sound Card", 0, 0,          \
      FILTER_NONE)                                                                                          \
    X(configCode, CONFIG_CODE_BYTES, 0, 0, NULL, NULL, NULL, 0, 0, FILTER_NONE)

#define RECORD_USER_FIELDS(X)                                                                               \
    X(firstName, FIRST_NAME_BYTES, 2, 0, "first name", "first_name", "First name", IDC_FIRST_NAME,          \
      IDC_LABEL_FIRST_NAME, FILTER_NAME)                                                                    \
    X(lastName, LAST_NAME_BYTES, 3, 0, "last name", "last_name", "Last name", IDC_LAST_NAME,                \
      IDC_LABEL_LAST_NAME, FILTER_NAME)                                                                     \
    X(address, ADDRESS_BYTES, 4, 0, "address", "address", "Address", IDC_ADDRESS, IDC_LABEL_ADDRESS,        \
      FILTER_CAPITALISE)                                                                                    \
    X(city, CITY_BYTES, 5, 0, "city", "city", "City", IDC_CITY, IDC_LABEL_CITY, FILTER_NAME)                \
    X(state, STATE_BYTES, 6, 0, "state", "state", "State", IDC_STATE, IDC_LABEL_STATE, FILTER_NAME)         \
    X(zip, ZIP_BYTES, 7, 0, "ZIP or postal code", "zip", "Zip Code", IDC_ZIP, IDC_LABEL_ZIP, FILTER_POSTAL) \
    X(country, COUNTRY_BYTES, 8, 0, "country", "country", "Country", IDC_COUNTRY, 0, FILTER_NAME)           \
    X(phone, PHONE_BYTES, 10, 0, "phone", "phone", "Phone", IDC_PHONE, 0, FILTER_PHONE)                     \
    X(age, AGE_BYTES, 11, 0, "age", "age", "Age", IDC_AGE, 0, FILTER_DIGITS)                                \
    X(gender, GENDER_BYTES, 0, 0, NULL, NULL, "Sex", 0, 0, FILTER_NONE)                                     \
    X(extraChoice, EXTRA_CHOICE_BYTES, 0, 0, NULL, NULL, NULL, 0, 0, FILTER_NONE)                           \
    X(purchasePlace, PURCHASE_PLACE_BYTES, 14, 0, "purchase place", "purchase_place", "Purchased From", 0,  \
      0, FILTER_NONE)                                                                                       \
    X(purchaseDate, PURCHASE_DATE_BYTES, 13, 0, "purchase date", "purchase_date", "Purchase Date", 0, 0,    \
      FILTER_NONE)                                                                                          \
    X(extraAnswer, EXTRA_ANSWER_BYTES, 12, 0, "extra answer", "extra_answer", NULL, 0, 0, FILTER_NONE)      \
    X(internetAddress, INTERNET_ADDRESS_BYTES, 9, 0, "internet address", "internet_address",                \
      "Internet Address", IDC_INTERNET, 0, FILTER_ANY)                                                      \
    X(lanServices, LAN_SERVICES_BYTES, 15, 0, "LAN services", "lan_services", "LAN Services", 0, 0,         \
      FILTER_NONE)                                                                                          \
    X(onlineServices, ONLINE_SERVICES_BYTES, 16, 0, "on-line services", "online_services",                  \
      "On-line Services", 0, 0, FILTER_NONE)                                                                \
    X(mailingList, MAILING_LIST_BYTES, 17, 0, "mailing list", "mailing_list", "Mailing List", 0, 0,         \
      FILTER_NONE)

// Field 1 of the line is the product code: the prefix, then the id joined
// to it.
#define RECORD_PRODUCT_FIELDS(X)                                                                 \
    X(productId, PRODUCT_ID_BYTES, 1, 1, NULL, NULL, NULL, 0, 0, FILTER_NONE)                    \
    X(codePrefix, CODE_PREFIX_BYTES, 1, 0, "product code", "product_code", "Product code", 0, 0, \
      FILTER_NONE)                                                                               \
    X(modemFilePath, PATH_BYTES, 0, 0, NULL, NULL, NULL, 0, 0, FILTER_NONE)                      \
    X(printFilePath, PATH_BYTES, 0, 0, NULL, NULL, NULL, 0, 0, FILTER_NONE)                      \
    X(regFilePath, PATH_BYTES, 0, 0, NULL, NULL, NULL, 0, 0, FILTER_NONE)                        \
    X(productName, PRODUCT_NAME_BYTES, 0, 0, NULL, NULL, NULL, 0, 0, FILTER_NONE)                \
    X(makerName, MAKER_NAME_BYTES, 0, 0, NULL, NULL, NULL, 0, 0, FILTER_NONE)                    \
    X(address1, ADDRESS_LINE_BYTES, 0, 0, NULL, NULL, NULL, 0, 0, FILTER_NONE)                   \
    X(address2, ADDRESS_LINE_BYTES, 0, 0, NULL, NULL, NULL, 0, 0, FILTER_NONE)                   \
    X(faxNumber, FAX_NUMBER_BYTES, 0, 0, NULL, NULL, NULL, 0, 0, FILTER_NONE)                    \
    X(regNumber, REG_NUMBER_BYTES, 0, 0, NULL, NULL, NULL, 0, 0, FILTER_NONE)                    \
    X(dialString, DIAL_STRING_BYTES, 0, 0, NULL, NULL, NULL, 0, 0, FILTER_NONE)                  \
    X(productIniPath, PATH_BYTES, 0, 0, NULL, NULL, NULL, 0, 0, FILTER_NONE)                     \
    /* The maker's name in capitals as product.ini gives it; empty when it gives */              \
    /* none, and the capitals are then made from makerName. */                                   \
    X(makerCapitals, MAKER_NAME_BYTES, 0, 0, NULL, NULL, NULL, 0, 0, FILTER_NONE)

// The record line: the text fields above (numbers 1 to 24), then the
// configuration code, one character a field.
enum {
    RECORD_LINE_FIELDS = 36,
    RECORD_LINE_CODE_FIRST = 25,  // fields 25 to 36 hold one code character each
    RECORD_LINE_TEXT_FIELDS = RECORD_LINE_CODE_FIRST - 1
};

// One line field as the list gives it: its name and column, and the most
// characters its values hold together (each value's width less its
// terminator).
struct RecordLineField {
    const char* name;
    const char* column;
    int chars;
};

namespace record_fields_detail {

struct LineValue {
    int line;
    int part;
    const char* name;
    const char* column;
    int chars;
};

#define RECORD_FIELDS_LINE_VALUE(member, width, line, part, lineName, column, ...) \
    {line, part, lineName, column, (width)-1},
constexpr LineValue LineValues[] = {RECORD_HARDWARE_FIELDS(RECORD_FIELDS_LINE_VALUE) RECORD_USER_FIELDS(
    RECORD_FIELDS_LINE_VALUE) RECORD_PRODUCT_FIELDS(RECORD_FIELDS_LINE_VALUE)};
#undef RECORD_FIELDS_LINE_VALUE

}  // namespace record_fields_detail

// Line field number (1 to RECORD_LINE_TEXT_FIELDS) as the list gives it;
// every member empty for a number no field has.
constexpr RecordLineField RecordLineFieldAt(int number) {
    RecordLineField field = {NULL, NULL, 0};
    for (const record_fields_detail::LineValue& value : record_fields_detail::LineValues) {
        if (value.line != number) {
            continue;
        }
        if (value.part == 0) {
            field.name = value.name;
            field.column = value.column;
        }
        field.chars += value.chars;
    }
    return field;
}

#endif
