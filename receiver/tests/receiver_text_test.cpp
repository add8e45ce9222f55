// CSV quoting and the code page of record text.
#include <gtest/gtest.h>

#include <string>

#include "cp1252_text.h"
#include "csv_text.h"

namespace {

// Commas, double quotes, CR and LF call for quoting; blanks, tabs, single quotes and UTF-8 bytes
// do not. A quote inside is doubled, so a lone quote becomes four: two that enclose and two for
// itself.
TEST(CsvField, QuotesOnlyWhatNeedsIt) {
    struct {
        std::string value;
        std::string csv;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"two words", "two words"},
        {"Smith, Jr.", "\"Smith, Jr.\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"line\r\nbreak", "\"line\r\nbreak\""},
        {"cr\ronly", "\"cr\ronly\""},
        {"lf\nonly", "\"lf\nonly\""},
        {"tab\there", "tab\there"},
        {"'single'", "'single'"},
        {"M\xC3\xBCller", "M\xC3\xBCller"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.csv, CsvField(c.value)) << c.value;
    }
}

// A row without fields is still a line end, while two empty fields leave one comma.
TEST(CsvRow, SeparatesByCommasAndEndsInCrLf) {
    EXPECT_EQ("a,\"b,c\",,d\r\n", CsvRow({"a", "b,c", "", "d"}));
    EXPECT_EQ("\r\n", CsvRow({}));
    EXPECT_EQ(",\r\n", CsvRow({"", ""}));
}

TEST(Cp1252, BecomesUtf8) {
    struct {
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"M\xFCller", "M\xC3\xBCller"},
        {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
        {"\x80", "\xE2\x82\xAC"},  // euro sign
        {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
        {"\x81", "\xC2\x81"},  // unassigned: kept as its C1 code point
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
        {"\x9F", "\xC5\xB8"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.utf8, Cp1252ToUtf8(c.bytes.data(), c.bytes.size())) << c.bytes;
    }
    EXPECT_EQ(std::string("a\0b", 3), Cp1252ToUtf8("a\0b", 3));
}

}  // namespace
