// Labels of the survey's shares.
#include "survey_shares_text.h"

#include <cstdlib>

#include "protocol/record_fields_text.h"

namespace {

// Field numbers (from 1) of the record line.
constexpr int FIELD_MEMORY = RecordFieldNumber("memory");
constexpr int FIELD_SOUND_CARD = RecordFieldNumber("sound_card");
constexpr int FIELD_WINDOWS = RecordFieldNumber("windows_version");
// With position 11 at field 35, the code starts at field 25.
constexpr int FIELD_CODE_1 = RECORD_CODE_FIRST;  // code position p is field FIELD_CODE_1 - 1 + p
static_assert(FIELD_MEMORY != 0 && FIELD_SOUND_CARD != 0 && FIELD_WINDOWS != 0,
              "the survey's fields are on the line");

// Turns a code position, counted from 1, into an index from 0: position 11 is field 35, index 34.
// A field that is absent, empty or longer than one character gives '\0', which the label functions
// send to their default branch.
char CodeAt(const std::vector<std::string>& fields, int position) {
    size_t index = static_cast<size_t>(FIELD_CODE_1 - 1 + position - 1);
    return index < fields.size() && fields[index].size() == 1 ? fields[index][0] : '\0';
}

// A field beyond the end of a short list reads as empty, so callers need no length check of their
// own.
std::string FieldAt(const std::vector<std::string>& fields, int number) {
    size_t index = static_cast<size_t>(number - 1);
    return index < fields.size() ? fields[index] : std::string();
}

// Strips spaces only, not tabs or line ends. The early return for a text of nothing but spaces
// keeps npos out of the arithmetic below.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) {
        return std::string();
    }
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

// The entries stand in the order of the SurveyShare enum, here and in SurveyShareKey. Both arrays
// are sized by SHARE_COUNT, so a new share without its entry leaves a null pointer and no build
// error.
const char* SurveyShareTitle(int share) {
    static const char* const titles[SHARE_COUNT] = {"Processor",  "Memory", "Display",
                                                    "Sound card", "Mouse",  "Windows version"};
    return share >= 0 && share < SHARE_COUNT ? titles[share] : "";
}

const char* SurveyShareKey(int share) {
    static const char* const keys[SHARE_COUNT] = {"processor",  "memory", "display",
                                                  "sound_card", "mouse",  "windows"};
    return share >= 0 && share < SHARE_COUNT ? keys[share] : "";
}

// SurveyLabel does not ask this itself, so whoever counts shares has to ask first. A record too
// short to hold the position counts as not included.
bool HardwareIncluded(const std::vector<std::string>& fields) { return CodeAt(fields, 11) == '1'; }

std::string ProcessorLabel(char code) {
    switch (code) {
        case '1':
            return "80286";
        case '2':
            return "80386";
        case '3':
            return "80486";
        case '4':
            return "80586";
        default:
            return "Unknown";
    }
}

std::string DisplayLabel(char code) {
    switch (code) {
        case '1':
            return "Monochrome CGA";
        case '2':
            return "Hercules";
        case '3':
            return "CGA";
        case '4':
            return "EGA";
        case '5':
            return "PGC";
        case '6':
            return "VGA";
        // '0' stands for unknown, none and plain monochrome alike.
        default:
            return "Unknown, none or monochrome";
    }
}

std::string MouseLabel(char code) {
    switch (code) {
        case '1':
            return "Present";
        case '2':
            return "None";
        case '3':
            return "Bus";
        case '4':
            return "Serial";
        case '5':
            return "InPort";
        case '6':
            return "PS/2";
        case '7':
            return "HP";
        default:
            return "Unknown";
    }
}

std::string MemoryBand(const std::string& memoryText) {
    // The survey writes "<kilobytes> KB".
    std::string t = Trim(memoryText);
    // The index of the first character that is not a digit is also the number of digits: 4 for
    // "8192 KB".
    size_t digits = t.find_first_not_of("0123456789");
    // The npos test has to come before substr, which throws when it starts beyond the end. It
    // catches an empty text and a number without a unit. The limit of 12 digits keeps the value
    // well inside 64 bits.
    if (digits == 0 || digits == std::string::npos || t.substr(digits) != " KB" || digits > 12) {
        return "Unknown";
    }
    unsigned long long kb = std::strtoull(t.substr(0, digits).c_str(), nullptr, 10);
    // Kilobytes in a megabyte, since kb counts kilobytes. Each band includes its lower edge: 8192
    // is not below 8 * 1024, so it falls in "8 to 16 MB", while 8191 is still "4 to 8 MB".
    const unsigned long long mb = 1024;
    if (kb < 4 * mb)
        return "under 4 MB";
    if (kb < 8 * mb)
        return "4 to 8 MB";
    if (kb < 16 * mb)
        return "8 to 16 MB";
    if (kb < 64 * mb)
        return "16 to 64 MB";
    if (kb < 1024 * mb)
        return "64 MB to 1 GB";
    if (kb < 4 * 1024 * mb)
        return "1 to 4 GB";
    return "4 GB and more";
}

std::string SoundCardLabel(const std::string& code) {
    static const char* const names[] = {"Ensoniq",      "Gravis", "Media Vision", "Roland",
                                        "SoundBlaster", "None",   "Other",        "Unknown"};
    if (code.empty()) {
        return "Not answered";  // the hardware screen was closed, not confirmed
    }
    // Accepts "00" to "07" only, which keeps the index inside the eight names: "04" gives
    // names[4], "SoundBlaster". The array is in code order and must not be sorted for display;
    // SurveyShareOrder does that.
    if (code.size() == 2 && code[0] == '0' && code[1] >= '0' && code[1] <= '7') {
        return names[code[1] - '0'];
    }
    return "Unknown";
}

std::string WindowsLabel(const std::string& versionText) {
    std::string t = Trim(versionText);
    // Drops the build so that all builds of a version count under one label: in "Windows 10.0
    // (build 19045)" the match is at 12, and the first 12 characters stay.
    size_t build = t.find(" (build");
    if (build != std::string::npos) {
        t = t.substr(0, build);
    }
    return t.empty() ? "Unknown" : t;
}

// Picks the field or code position for a share and leaves the wording to that share's function.
// Positions 3, 5 and 10 are fields 27, 29 and 34 of the line.
std::string SurveyLabel(int share, const std::vector<std::string>& fields) {
    switch (share) {
        case SHARE_PROCESSOR:
            return ProcessorLabel(CodeAt(fields, 3));
        case SHARE_MEMORY:
            return MemoryBand(FieldAt(fields, FIELD_MEMORY));
        case SHARE_DISPLAY:
            return DisplayLabel(CodeAt(fields, 5));
        case SHARE_SOUND_CARD:
            return SoundCardLabel(FieldAt(fields, FIELD_SOUND_CARD));
        case SHARE_MOUSE:
            return MouseLabel(CodeAt(fields, 10));
        case SHARE_WINDOWS:
            return WindowsLabel(FieldAt(fields, FIELD_WINDOWS));
        default:
            return std::string();
    }
}

// These texts repeat what the label functions return and must match them letter for letter; a
// label changed in one place needs the same change here. The order is for display, not by code:
// "None" is mouse code 2 but stands near the end.
std::vector<std::string> SurveyShareOrder(int share) {
    switch (share) {
        case SHARE_PROCESSOR:
            return {"80286", "80386", "80486", "80586", "Unknown"};
        case SHARE_MEMORY:
            return {"under 4 MB",    "4 to 8 MB", "8 to 16 MB",    "16 to 64 MB",
                    "64 MB to 1 GB", "1 to 4 GB", "4 GB and more", "Unknown"};
        case SHARE_DISPLAY:
            return {"Monochrome CGA", "Hercules", "CGA", "EGA", "PGC", "VGA", "Unknown, none or monochrome"};
        case SHARE_SOUND_CARD:
            return {"Ensoniq", "Gravis", "Media Vision", "Roland",      "SoundBlaster",
                    "Other",   "None",   "Unknown",      "Not answered"};
        case SHARE_MOUSE:
            return {"Present", "Bus", "Serial", "InPort", "PS/2", "HP", "None", "Unknown"};
        case SHARE_WINDOWS:
            // The version labels come from the records themselves, so only the catch-all can be
            // listed ahead.
            return {"Unknown"};
        default:
            return {};
    }
}
