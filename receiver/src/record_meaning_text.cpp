// The coded fields in words.
#include "record_meaning_text.h"

#include "protocol/record_fields_text.h"
#include "survey_shares_text.h"

namespace {

constexpr int FIELD_SOUND_CARD = RecordFieldNumber("sound_card");
constexpr int FIELD_CODE_1 = RECORD_CODE_FIRST;  // code position p is field FIELD_CODE_1 - 1 + p
constexpr int FIELD_CODE_12 = RECORD_FIELD_COUNT;
static_assert(FIELD_SOUND_CARD != 0, "the sound card is on the line");

enum {
    POSITION_HARDWARE = 11,
    POSITION_SURVEY_FIRST = 3  // positions 3 to 12 come from the survey
};

std::string Count(char c, const char* one, const char* many) {
    if (c < '0' || c > '9') {
        return "Unknown";
    }
    std::string n(1, c);
    if (c == '9') {
        return "9 or more " + std::string(many);
    }
    return n + " " + (c == '1' ? one : many);
}

std::string CodeMeaning(int position, char c) {
    switch (position) {
        case 1:
            return c == '1' ? "Male" : c == '2' ? "Female" : c == 'X' ? "Not given" : "Unknown";
        case 2:
            return c == 'X' ? "Not asked" : std::string("Choice ") + c;
        case 3:
            return ProcessorLabel(c);
        case 4:
            return c == '1' ? "Coprocessor present" : c == '2' ? "No coprocessor" : "Unknown";
        case 5:
            return DisplayLabel(c);
        case 6:
            return Count(c, "fixed disk", "fixed disks");
        case 7:
            return Count(c, "floppy drive", "floppy drives");
        case 8:
            return Count(c, "serial port", "serial ports");
        case 9:
            return Count(c, "parallel port", "parallel ports");
        case 10:
            return "Mouse: " + MouseLabel(c);
        case 11:
            return c == '1' ? "Hardware information included" : "Hardware information not included";
        case 12:
            return Count(c, "CD drive", "CD drives");
        default:
            return std::string();
    }
}

}  // namespace

std::string FieldMeaning(int number, const std::vector<std::string>& fields) {
    if (number < 1 || static_cast<size_t>(number) > fields.size()) {
        return std::string();
    }
    const std::string& value = fields[static_cast<size_t>(number - 1)];
    if (number == FIELD_SOUND_CARD) {
        return SoundCardLabel(value);
    }
    if (number < FIELD_CODE_1 || number > FIELD_CODE_12) {
        return std::string();
    }
    int position = number - FIELD_CODE_1 + 1;
    if (position >= POSITION_SURVEY_FIRST && position != POSITION_HARDWARE && !HardwareIncluded(fields)) {
        return "Not included";
    }
    return value.size() == 1 ? CodeMeaning(position, value[0]) : "Unknown";
}
