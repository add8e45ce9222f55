// The record line's field table and the check of a line: each kind of
// fault found, and found first in the order the line is read.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/record_fields.h"
#include "golden_record_lines.h"
#include "protocol/record_fields_text.h"
#include "protocol/tfrp_text.h"
#include "sample_record.h"

namespace {

// The length is passed along with the bytes, so a line with a NUL inside is checked to its end.
RecordCheck Check(const std::string& line) {
    RecordCheck check;
    ValidateRecordLine(line.data(), line.size(), &check);
    return check;
}

TEST(RecordFieldTable, NumbersNamesAndWidthsOfTheLine) {
    std::set<std::string> names;
    std::set<std::string> columns;
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        const RecordField& f = RecordFields[i];
        EXPECT_EQ(i + 1, f.number);
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        EXPECT_TRUE(columns.insert(f.column).second) << f.column;
        for (const char* c = f.column; *c != '\0'; ++c) {
            EXPECT_TRUE((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '_') << f.column;
        }
        EXPECT_EQ(i + 1 >= RECORD_CODE_FIRST ? 1 : f.width, f.width);
        EXPECT_GT(f.width, 0);
    }
    EXPECT_STREQ("product code", RecordFields[0].name);
    EXPECT_EQ(12, RecordFields[0].width);  // code prefix and product id
    EXPECT_STREQ("ZIP or postal code", RecordFields[6].name);
    EXPECT_EQ(ZIP_BYTES - 1, RecordFields[6].width);
    EXPECT_STREQ("Windows version", RecordFields[23].name);
    EXPECT_EQ(VERSION_STRING_BYTES - 1, RecordFields[23].width);
    EXPECT_STREQ("memory", RecordFields[17].name);
    EXPECT_EQ(MEMORY_TEXT_BYTES - 1, RecordFields[17].width);
    // The longest record the widths allow fits in one RECORD.
    EXPECT_LE(RecordLineMaxBytes(), static_cast<size_t>(TFRP_RECORD_MAX));
}

TEST(RecordCheck, TakesASoundLine) {
    RecordCheck check = Check(SampleRecord());
    EXPECT_EQ(RECORD_OK, check.fault);
    EXPECT_STREQ("", check.text);
    // Every field at its full width; bytes from 128 (ANSI letters) are text.
    std::vector<std::string> full;
    for (const RecordField& f : RecordFields) {
        full.push_back(std::string(static_cast<size_t>(f.width), f.number == 2 ? '\xE9' : 'W'));
    }
    std::string line = JoinRecord(full);
    EXPECT_EQ(RecordLineMaxBytes(), line.size());
    EXPECT_EQ(RECORD_OK, Check(line).fault) << Check(line).text;
}

TEST(RecordCheck, TakesTheLinesTheCardWritesWithAndWithoutTheHardware) {
    // The sender's record files for the sample registration, as its tests
    // hold them (tests/data/golden_record_line*.txt).
    const char* lines[] = {GoldenRecordLine, GoldenRecordLineNoHardware};
    for (const char* line : lines) {
        RecordCheck check = Check(line);
        EXPECT_EQ(RECORD_OK, check.fault) << check.text;
        EXPECT_EQ(1, RecordProductCodeEndsWith(line, strlen(line), "BRW"));
    }
}

TEST(RecordCheck, RefusesEveryFieldOneByteOverItsWidth) {
    for (const RecordField& f : RecordFields) {
        std::vector<std::string> fields = SampleFields();
        fields[f.number - 1] = std::string(static_cast<size_t>(f.width) + 1, 'W');
        RecordCheck check = Check(JoinRecord(fields));
        EXPECT_EQ(f.number, check.field) << f.name;
        if (f.number >= RECORD_CODE_FIRST) {
            EXPECT_EQ(RECORD_CODE_NOT_ONE, check.fault) << f.name;
        } else {
            EXPECT_EQ(RECORD_FIELD_TOO_LONG, check.fault) << f.name;
            EXPECT_EQ("field " + std::to_string(f.number) + " (" + f.name + ") longer than " +
                          std::to_string(f.width),
                      std::string(check.text));
        }
    }
}

struct FaultCase {
    const char* what;
    std::string line;
    int fault;
    int field;
    const char* text;  // the explanation, or null to leave it unchecked
};

// Takes the number as the record counts it, from 1; a number outside 1 to 36 would write past the
// vector.
std::string WithField(int number, const std::string& value) {
    std::vector<std::string> fields = SampleFields();
    fields[number - 1] = value;
    return JoinRecord(fields);
}

std::string Without(const std::string& line, size_t tail) { return line.substr(0, line.size() - tail); }

TEST(RecordCheck, NamesTheFirstFault) {
    std::string good = SampleRecord();
    std::vector<std::string> f35 = SampleFields();
    f35.pop_back();
    std::vector<std::string> f37 = SampleFields();
    f37.push_back("X");
    std::string line36 = Without(good, 2);
    const FaultCase cases[] = {
        {"35 fields", JoinRecord(f35), RECORD_FIELD_COUNT_WRONG, 0, "35 fields, not 36"},
        {"37 fields", JoinRecord(f37), RECORD_FIELD_COUNT_WRONG, 0, "37 fields, not 36"},
        {"one field", "TF1DMO\r\n", RECORD_FIELD_COUNT_WRONG, 0, "1 field, not 36"},
        {"no CR LF", line36, RECORD_NO_LINE_END, 0, "the record does not end in CR LF"},
        {"LF only", line36 + "\n", RECORD_NO_LINE_END, 0, nullptr},
        {"CR only", line36 + "\r", RECORD_NO_LINE_END, 0, nullptr},
        {"LF CR", line36 + "\n\r", RECORD_NO_LINE_END, 0, nullptr},
        {"two lines", good + good, RECORD_CONTROL_BYTE, 36,
         "field 36 (code position 12) holds control byte 13"},
        {"CR inside a field", WithField(4, "12 Harbour\rRoad"), RECORD_CONTROL_BYTE, 4,
         "field 4 (address) holds control byte 13"},
        {"NUL inside a field", WithField(2, std::string("An\0na", 5)), RECORD_CONTROL_BYTE, 2, nullptr},
        {"DEL inside a field", WithField(5, "Spring\x7f"), RECORD_CONTROL_BYTE, 5, nullptr},
        {"control byte beyond field 36", JoinRecord(f37).substr(0, JoinRecord(f37).size() - 3) + "\x01\r\n",
         RECORD_CONTROL_BYTE, 0, "field 37 holds control byte 1"},
        {"empty product code", WithField(1, ""), RECORD_NO_PRODUCT_CODE, 1,
         "field 1 (product code) is empty"},
        {"product code too long", WithField(1, "TF1234567DMOX"), RECORD_FIELD_TOO_LONG, 1,
         "field 1 (product code) longer than 12"},
        {"code field of 2", WithField(27, "42"), RECORD_CODE_NOT_ONE, 27,
         "field 27 (code position 3) longer than one character"},
        {"empty code field", WithField(36, ""), RECORD_CODE_NOT_ONE, 36,
         "field 36 (code position 12) is empty, not one character"},
        {"state of three", WithField(6, "ILL"), RECORD_FIELD_TOO_LONG, 6, "field 6 (state) longer than 2"},
        {"only CR LF", "\r\n", RECORD_FIELD_COUNT_WRONG, 0, "1 field, not 36"},
        {"nothing", "", RECORD_NO_LINE_END, 0, nullptr},
    };
    for (const FaultCase& c : cases) {
        RecordCheck check = Check(c.line);
        EXPECT_EQ(c.fault, check.fault) << c.what << ": " << check.text;
        EXPECT_EQ(c.field, check.field) << c.what;
        if (c.text != nullptr) {
            EXPECT_STREQ(c.text, check.text) << c.what;
        }
        EXPECT_LE(std::string(check.text).size(), static_cast<size_t>(RECORD_FAULT_TEXT_MAX));
    }
}

TEST(RecordCheck, ReadsTheLineInOrder) {
    // A control byte is found before a wrong count, a wrong count before a
    // field's width, an earlier field before a later one.
    std::vector<std::string> f = SampleFields();
    // Field 2 is too long and field 31 has two characters, so two faults compete and the lower
    // number must win.
    f[1] = std::string(40, 'a');
    f[30] = "ab";
    EXPECT_EQ(2, Check(JoinRecord(f)).field);
    // The line now has 37 fields and a control byte in the last. The control byte is reported
    // although the count is wrong too; once it is gone, the count comes before both width faults.
    f.push_back("extra\x02");
    EXPECT_EQ(RECORD_CONTROL_BYTE, Check(JoinRecord(f)).fault);
    f.back() = "extra";
    EXPECT_EQ(RECORD_FIELD_COUNT_WRONG, Check(JoinRecord(f)).fault);
}

TEST(RecordSplit, GivesEachFieldItsBytes) {
    std::string line = SampleRecord();
    RecordFieldSpan spans[RECORD_FIELD_COUNT];
    ASSERT_EQ(RECORD_FIELD_COUNT, SplitRecordLine(line.data(), line.size(), spans));
    std::vector<std::string> fields = SampleFields();
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        // Offsets count from the start of the line, so a span can be cut out of it directly.
        EXPECT_EQ(fields[i], line.substr(spans[i].offset, spans[i].length)) << i + 1;
    }
    // 99 tabs separate 100 fields, yet spans has room for only 36. The result is the true count,
    // so a caller must compare it with RECORD_FIELD_COUNT before using the spans.
    std::string many = std::string(99, '\t') + "\r\n";
    EXPECT_EQ(100, SplitRecordLine(many.data(), many.size(), spans));
    // An empty line counts as one empty field, not as none.
    EXPECT_EQ(1, SplitRecordLine("", 0, spans));
}

TEST(RecordProductCode, MustEndInTheLoggedOnIdentifier) {
    std::string line = SampleRecord();  // product code TF1DMO
    struct {
        const char* id;
        int ends;
    } cases[] = {{"DMO", 1}, {"1DMO", 1},    {"TF1DMO", 1}, {"MO", 1}, {"DM", 0},
                 {"dmo", 0}, {"XTF1DMO", 0}, {"", 0},       {"ABC", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.ends, RecordProductCodeEndsWith(line.data(), line.size(), c.id)) << c.id;
    }
    EXPECT_EQ(0, RecordProductCodeEndsWith(line.data(), line.size(), nullptr));
}

}  // namespace
