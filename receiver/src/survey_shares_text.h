// What a registration's hardware survey says, as the labels the console's
// overview counts: the processor, display and mouse from the configuration
// code's characters (the record carries no names for them), the memory band,
// sound card and Windows version from their own fields.
#ifndef TALLYFORM_RECEIVER_SURVEY_SHARES_TEXT_H
#define TALLYFORM_RECEIVER_SURVEY_SHARES_TEXT_H

#include <string>
#include <vector>

enum SurveyShare {
    SHARE_PROCESSOR = 0,
    SHARE_MEMORY,
    SHARE_DISPLAY,
    SHARE_SOUND_CARD,
    SHARE_MOUSE,
    SHARE_WINDOWS,
    SHARE_COUNT
};

// The share's title and the key the console's data uses: "Processor",
// "processor"; ...
const char* SurveyShareTitle(int share);
const char* SurveyShareKey(int share);

// Whether the line's fields say that the hardware went with the registration
// (code position 11, field 35, is '1'). The other survey fields of a record
// without it are empty or 'X' and count in no share.
bool HardwareIncluded(const std::vector<std::string>& fields);

// The share's label for one registration's fields (all of the line's).
std::string SurveyLabel(int share, const std::vector<std::string>& fields);

// The share's labels in their natural order (processors oldest first, memory
// small to large, ...), the catch-alls ("Unknown", "Not answered") last.
// Labels a share takes from free text (Windows versions) are not listed:
// they go, in alphabetical order, before the catch-alls.
std::vector<std::string> SurveyShareOrder(int share);

// The pieces, for the documentation's table and the tests.
std::string ProcessorLabel(char code);                     // code position 3
std::string DisplayLabel(char code);                       // code position 5
std::string MouseLabel(char code);                         // code position 10
std::string MemoryBand(const std::string& memoryText);     // "8192 KB" -> "8 to 16 MB"
std::string SoundCardLabel(const std::string& code);       // "04" -> "SoundBlaster"
std::string WindowsLabel(const std::string& versionText);  // "Windows 10.0 (build 19045)" -> "Windows 10.0"

#endif
