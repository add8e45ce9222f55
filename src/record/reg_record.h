// The registration record: one fixed-size block of fixed-width terminated
// text fields and a few handles, allocated zero-filled for one registration
// and handed to every screen, the survey and both delivery writers.
//
// Text-only: no windows.h here, so the text routines that take a record can
// be built and fuzzed natively. Handles are kept as opaque pointers and cast
// by the Win32 code that uses them.
#ifndef TALLYFORM_RECORD_REG_RECORD_H
#define TALLYFORM_RECORD_REG_RECORD_H

#include <stddef.h>
#include <stdint.h>

struct FieldDesc;

// Widths in bytes, terminator included.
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

struct RegRecord {
    char cpuName[CPU_NAME_BYTES];
    char fpuName[FPU_NAME_BYTES];
    char memoryText[MEMORY_TEXT_BYTES];
    char videoName[VIDEO_NAME_BYTES];
    char floppyList[FLOPPY_LIST_BYTES];
    char hardDiskList[HARD_DISK_LIST_BYTES];
    char otherDriveList[OTHER_DRIVE_LIST_BYTES];
    char deviceCount2Text[DEVICE_COUNT_TEXT_BYTES];
    char deviceCount1Text[DEVICE_COUNT_TEXT_BYTES];
    char mouseName[MOUSE_NAME_BYTES];
    char systemString[SYSTEM_STRING_BYTES];
    char versionString1[VERSION_STRING_BYTES];
    char windowsVersion[VERSION_STRING_BYTES];
    char soundCardCode[SOUND_CARD_CODE_BYTES];
    char configCode[CONFIG_CODE_BYTES];
    int32_t hardwareIncluded;
    char firstName[FIRST_NAME_BYTES];
    char lastName[LAST_NAME_BYTES];
    char address[ADDRESS_BYTES];
    char city[CITY_BYTES];
    char state[STATE_BYTES];
    char zip[ZIP_BYTES];
    char country[COUNTRY_BYTES];
    char phone[PHONE_BYTES];
    char age[AGE_BYTES];
    char gender[GENDER_BYTES];
    char extraChoice[EXTRA_CHOICE_BYTES];
    char purchasePlace[PURCHASE_PLACE_BYTES];
    char purchaseDate[PURCHASE_DATE_BYTES];
    char extraAnswer[EXTRA_ANSWER_BYTES];
    char internetAddress[INTERNET_ADDRESS_BYTES];
    char lanServices[LAN_SERVICES_BYTES];
    char onlineServices[ONLINE_SERVICES_BYTES];
    char mailingList[MAILING_LIST_BYTES];
    char productId[PRODUCT_ID_BYTES];
    char codePrefix[CODE_PREFIX_BYTES];
    char modemFilePath[PATH_BYTES];
    char printFilePath[PATH_BYTES];
    char regFilePath[PATH_BYTES];
    char productName[PRODUCT_NAME_BYTES];
    char makerName[MAKER_NAME_BYTES];
    char address1[ADDRESS_LINE_BYTES];
    char address2[ADDRESS_LINE_BYTES];
    char faxNumber[FAX_NUMBER_BYTES];
    char regNumber[REG_NUMBER_BYTES];
    char dialString[DIAL_STRING_BYTES];
    char productIniPath[PATH_BYTES];
    // The maker's name in capitals as product.ini gives it; empty when it
    // gives none, and the capitals are then made from makerName.
    char makerCapitals[MAKER_NAME_BYTES];
    void* instance;                  // HINSTANCE of the module holding the resources
    // No edit procedure is kept here: the input filter is a subclass of each
    // text field of its own (see screens/input_filter.h).
    const FieldDesc* fieldTable;     // field table of the form loaded last
};

// Position 11 of the configuration code (1-based positions throughout).
enum { CONFIG_POS_GENDER = 1, CONFIG_POS_EXTRA = 2, CONFIG_POS_HARDWARE_INCLUDED = 11 };

// Character of the configuration code at a 1-based position.
inline char& ConfigCodeAt(RegRecord* record, int position) {
    return record->configCode[position - 1];
}

#endif
