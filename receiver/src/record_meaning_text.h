// What the coded fields of a record mean, in words, for the record's page:
// the sound card and each position of the configuration code.
#ifndef TALLYFORM_RECEIVER_RECORD_MEANING_TEXT_H
#define TALLYFORM_RECEIVER_RECORD_MEANING_TEXT_H

#include <string>
#include <vector>

// The meaning of field number (from 1) of a record's fields, or empty for a
// field that is plain text already. A code position the hardware survey
// fills says "not included" when the player kept the hardware back.
std::string FieldMeaning(int number, const std::vector<std::string>& fields);

#endif
