#include "delivery/card_text.h"

#include <stdio.h>
#include <string.h>

#include "delivery/writer_text.h"
#include "survey/sound_cards_text.h"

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
    snprintf(date, capacity, "%02u/%02u/%02u", month % 100, day % 100, year % 100);
}

void ClearUnsetPurchaseDate(RegRecord* record) {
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
    size_t length = strlen(text);
    size_t add = strlen(source);
    if (length + add >= capacity) {
        add = capacity - 1 - length;
    }
    memcpy(text + length, source, add);
    text[length + add] = '\0';
}

void PurchasePlaceText(const char* purchasePlace, size_t width, char* text, size_t capacity) {
    if (capacity == 0) {
        return;
    }
    text[0] = '\0';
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

// One value of the card, cleaned into the next slot of values.
#define CARD_VALUE(field) CleanValue(&values, record->field, sizeof record->field, CARD_LINE_BREAKERS)
// A hardware value: empty when the description is not included.
#define HARDWARE_VALUE(field) (record->hardwareIncluded ? CARD_VALUE(field) : "")

int FormatCardBlock(const RegRecord* record, const char* cardCode, const char* dateText, int disclose,
                    int block, char* buffer, size_t capacity) {
    if (capacity == 0) {
        return 0;
    }
    CleanValues values;
    values.used = 0;
    int result = 0;
    switch (block) {
    case 1: {
        const char* product = CARD_VALUE(productName);
        const char* date = CleanValue(&values, dateText, CARD_DATE_BYTES, CARD_LINE_BREAKERS);
        const char* address1 = CARD_VALUE(address1);
        const char* address2 = CARD_VALUE(address2);
        const char* fax = CARD_VALUE(faxNumber);
        result = snprintf(buffer, capacity,
                          "\n\r"
                          "    %s\n\r"
                          "    Registration Information                 Today's date: %s\n\r"
                          "\n\r"
                          "Please mail this Registration Information to BRELLWICK:\n\r"
                          "\n\r"
                          "From North America mail to...\n\r"
                          "%s; %s\n\r"
                          "\n\r"
                          "    or, FAX this sheet (NO COVER SHEET REQUIRED; North American users only)\n\r"
                          "    to Brellwick at: %s \n\r"
                          "\n\r",
                          product, date, address1, address2, fax);
        break;
    }
    case 2: {
        const char* prefix = CARD_VALUE(codePrefix);
        const char* id = CARD_VALUE(productId);
        const char* first = CARD_VALUE(firstName);
        const char* last = CARD_VALUE(lastName);
        const char* address = CARD_VALUE(address);
        const char* city = CARD_VALUE(city);
        const char* state = CARD_VALUE(state);
        result = snprintf(buffer, capacity,
                          "             Product code: %s%s\n\r"
                          "               First name: %s\n\r"
                          "                Last name: %s\n\r"
                          "\n\r"
                          "                  Address: %s\n\r"
                          "                     City: %s\n\r"
                          "                    State: %s\n\r",
                          prefix, id, first, last, address, city, state);
        break;
    }
    case 3: {
        const char* zip = CARD_VALUE(zip);
        const char* country = CARD_VALUE(country);
        const char* internet = CARD_VALUE(internetAddress);
        const char* phone = CARD_VALUE(phone);
        const char* age = CARD_VALUE(age);
        result = snprintf(buffer, capacity,
                          "                 Zip Code: %s\n\r"
                          "                  Country: %s\n\r"
                          "\n\r"
                          "         Internet Address: %s\n\r"
                          "                    Phone: %s\n\r"
                          "                      Age: %s\n\r",
                          zip, country, internet, phone, age);
        break;
    }
    case 4: {
        const char* date = CARD_VALUE(purchaseDate);
        char place[PURCHASE_PLACE_TEXT_BYTES];
        PurchasePlaceText(record->purchasePlace, sizeof record->purchasePlace, place, sizeof place);
        result = snprintf(buffer, capacity,
                          "            Purchase Date: %s\n\r"
                          "           Purchased From: %s\n\r",
                          date, place);
        break;
    }
    case 5:
        result = snprintf(buffer, capacity, "                      Sex: %s\n\r\n\r",
                          ChoiceText(record->gender, "Male", "Female"));
        break;
    case 6: {
        const char* online = CARD_VALUE(onlineServices);
        result = snprintf(buffer, capacity,
                          "             LAN Services: %s\n\r"
                          "         On-line Services: %s\n\r"
                          "             Mailing List: %s\n\r"
                          "\n\r",
                          ChoiceText(record->lanServices, "Yes", "No"), online,
                          ChoiceText(record->mailingList, "Yes", "No"));
        break;
    }
    case 7: {
        const char* cpu = HARDWARE_VALUE(cpuName);
        const char* fpu = HARDWARE_VALUE(fpuName);
        const char* video = HARDWARE_VALUE(videoName);
        const char* memory = HARDWARE_VALUE(memoryText);
        result = snprintf(buffer, capacity,
                          "            Computer type: %s\n\r"
                          "              Coprocessor: %s\n\r"
                          "             Monitor type: %s\n\r"
                          "                   Memory: %s\n\r",
                          cpu, fpu, video, memory);
        break;
    }
    case 8: {
        const char* disks = HARDWARE_VALUE(hardDiskList);
        const char* sound = record->hardwareIncluded
                                ? SoundCardName(record->soundCardCode, sizeof record->soundCardCode)
                                : "";
        result = snprintf(buffer, capacity,
                          "              Hard drives: %s\n\r"
                          "               Sound Card: %s\n\r",
                          disks, sound);
        break;
    }
    case 9: {
        const char* mouse = HARDWARE_VALUE(mouseName);
        const char* windows = HARDWARE_VALUE(windowsVersion);
        result = snprintf(buffer, capacity,
                          "                    Mouse: %s\n\r"
                          "          Windows version: %s\n\r",
                          mouse, windows);
        break;
    }
    case 10:
        result = snprintf(buffer, capacity, "                    Code: %c%c%c%c%c%c%c%c%c%c%c%c\n\r\n\r",
                          cardCode[0], cardCode[1], cardCode[2], cardCode[3], cardCode[4], cardCode[5],
                          cardCode[6], cardCode[7], cardCode[8], cardCode[9], cardCode[10], cardCode[11]);
        break;
    case 11:
        result = snprintf(buffer, capacity, "Disclose To Third Parties: %s\n\r", disclose ? "Yes" : "No");
        break;
    default:
        buffer[0] = '\0';
        break;
    }
    return FormattedLength(result, capacity);
}
