#include "delivery/modem_line_text.h"

#include <stdio.h>

#include "delivery/writer_text.h"

const char MODEM_LINE_END[] = "\r\n";

static const char TAB = '\t';

// One field value of the line, cleaned into the next slot of values.
#define LINE_VALUE(field) CleanValue(&values, record->field, sizeof record->field, RECORD_LINE_BREAKERS)
// A hardware value: empty when the description is not included.
#define HARDWARE_VALUE(field) (record->hardwareIncluded ? LINE_VALUE(field) : "")

int FormatModemPiece(const RegRecord* record, const char* cardCode, int piece, char* buffer,
                     size_t capacity) {
    if (capacity == 0) {
        return 0;
    }
    CleanValues values;
    values.used = 0;
    int result = 0;
    switch (piece) {
    case 1: {
        const char* prefix = LINE_VALUE(codePrefix);
        const char* id = LINE_VALUE(productId);
        const char* first = LINE_VALUE(firstName);
        const char* last = LINE_VALUE(lastName);
        result = snprintf(buffer, capacity, "%s%s%c%s%c%s%c", prefix, id, TAB, first, TAB, last, TAB);
        break;
    }
    case 2: {
        const char* address = LINE_VALUE(address);
        const char* city = LINE_VALUE(city);
        const char* state = LINE_VALUE(state);
        const char* zip = LINE_VALUE(zip);
        const char* country = LINE_VALUE(country);
        result = snprintf(buffer, capacity, "%s%c%s%c%s%c%s%c%s%c", address, TAB, city, TAB, state, TAB,
                          zip, TAB, country, TAB);
        break;
    }
    case 3: {
        const char* internet = LINE_VALUE(internetAddress);
        const char* phone = LINE_VALUE(phone);
        result = snprintf(buffer, capacity, "%s%c%s%c", internet, TAB, phone, TAB);
        break;
    }
    case 4:
        result = snprintf(buffer, capacity, "%s%c", LINE_VALUE(age), TAB);
        break;
    case 5:
        result = snprintf(buffer, capacity, "%s%c", LINE_VALUE(extraAnswer), TAB);
        break;
    case 6: {
        const char* date = LINE_VALUE(purchaseDate);
        const char* place = LINE_VALUE(purchasePlace);
        result = snprintf(buffer, capacity, "%s%c%s%c", date, TAB, place, TAB);
        break;
    }
    case 7: {
        const char* lan = LINE_VALUE(lanServices);
        const char* online = LINE_VALUE(onlineServices);
        const char* mailing = LINE_VALUE(mailingList);
        result = snprintf(buffer, capacity, "%s%c%s%c%s%c", lan, TAB, online, TAB, mailing, TAB);
        break;
    }
    case 8: {
        const char* memory = HARDWARE_VALUE(memoryText);
        const char* system = HARDWARE_VALUE(systemString);
        const char* disks = HARDWARE_VALUE(hardDiskList);
        result = snprintf(buffer, capacity, "%s%c%s%c%s%c", memory, TAB, system, TAB, disks, TAB);
        break;
    }
    case 9: {
        const char* drives = HARDWARE_VALUE(otherDriveList);
        const char* sound = HARDWARE_VALUE(soundCardCode);
        const char* version = HARDWARE_VALUE(versionString1);
        const char* windows = HARDWARE_VALUE(windowsVersion);
        result = snprintf(buffer, capacity, "%s%c%s%c%s%c%s%c", drives, TAB, sound, TAB, version, TAB,
                          windows, TAB);
        break;
    }
    case 10:
        result = snprintf(buffer, capacity, "%c%c%c%c", cardCode[0], TAB, cardCode[1], TAB);
        break;
    case 11:
        result = snprintf(buffer, capacity, "%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c", cardCode[2], TAB,
                          cardCode[3], TAB, cardCode[4], TAB, cardCode[5], TAB, cardCode[6], TAB,
                          cardCode[7], TAB, cardCode[8], TAB, cardCode[9], TAB, cardCode[10], TAB,
                          cardCode[11]);
        break;
    default:
        buffer[0] = '\0';
        break;
    }
    return FormattedLength(result, capacity);
}
