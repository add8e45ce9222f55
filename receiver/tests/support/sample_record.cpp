/*
 * Builds registration lines in two steps: SampleFields gives the fields as a vector that a test
 * can alter one by one, and JoinRecord turns such a vector into the line to send. SampleRecord
 * does both when nothing needs altering.
 */
#include "sample_record.h"

#include "protocol/record_fields_text.h"

std::vector<std::string> SampleFields(const std::string& tag) {
    std::vector<std::string> f = {"TF1DMO",
                                  "Anna",
                                  "Lindqvist" + tag,
                                  "12 Harbour Road",
                                  "Springfield",
                                  "IL",
                                  "62704",
                                  "USA",
                                  "anna@example.org",
                                  "217-555-0142",
                                  "34",
                                  "",
                                  "03/15/96",
                                  "01",
                                  "",
                                  "",
                                  "01",
                                  "16384 KB",
                                  "MS-DOS 6.22",
                                  "C: 540 MB",
                                  "A: 1.44 MB",
                                  "03",
                                  "3.11",
                                  "3.11"};
    // A text field the line gains after these is empty in the sample.
    f.resize(RECORD_CODE_FIRST - 1);
    // The vector now holds the fields before the codes, so the first code becomes field
    // RECORD_CODE_FIRST, counted from 1. Each character is a field of its own.
    const char code[CONFIG_CODE_CHARS + 1] = "1X4213203219";
    for (int i = 0; i < CONFIG_CODE_CHARS; ++i) {
        f.push_back(std::string(1, code[i]));
    }
    return f;
}

// Nothing is checked or escaped, so spoiled fields go through as they are. An empty last field
// still gets its tab.
std::string JoinRecord(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line += '\t';
        }
        line += fields[i];
    }
    return line + "\r\n";
}

std::string SampleRecord(const std::string& tag) { return JoinRecord(SampleFields(tag)); }
