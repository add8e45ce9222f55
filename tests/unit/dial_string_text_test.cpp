// Composing the dial string as text: the outside-line prefix, the 1 to dial
// first, and the registration number, within the dial string's size.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "record/reg_record.h"
#include "screens/dial_string_text.h"

namespace {

struct ComposeCase {
    const char* prefix;
    int dialOne;
    const char* regNumber;
    size_t capacity;
    const char* expected;
    int expectedComplete;
};

const ComposeCase ComposeCases[] = {
    {"9", 1, "18005550123", 50, "9,118005550123", 1},
    {"", 0, "18005550123", 50, "18005550123", 1},
    {"", 1, "18005550123", 50, "118005550123", 1},
    {"   ", 1, "800", 50, "   ,1800", 1},
    {"9", 0, "", 50, "9,", 1},
    {"", 0, "", 50, "", 1},
    // capacity 10: 9 characters of room; "1" and "123" leave 4 for the
    // prefix and 1 for the comma.
    {"abcd", 1, "123", 10, "abcd,1123", 1},
    {"abcde", 1, "123", 10, "abcd,1123", 0},
    {"abcde", 0, "123", 10, "abcde,123", 1},
    // The number alone fills the room: the prefix and its comma go.
    {"9", 1, "12345", 7, "112345", 0},
    // Not even the number fits: its end is cut, the text stays terminated.
    {"9", 1, "12345", 4, "112", 0},
    {"9", 1, "12345", 1, "", 0},
};

TEST(ComposeDialString, TableOfCases) {
    for (const ComposeCase& c : ComposeCases) {
        SCOPED_TRACE(testing::Message() << '"' << c.prefix << "\" " << c.dialOne << " \"" << c.regNumber
                                        << "\" capacity " << c.capacity);
        char buffer[64];
        memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(ComposeDialString(c.prefix, c.dialOne, c.regNumber, buffer, c.capacity),
                  c.expectedComplete);
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(buffer[c.capacity], '#') << "wrote past the capacity";
    }
}

TEST(ComposeDialString, APrefixAtTheLimitAlwaysFitsExactly) {
    for (size_t numberLength = 0; numberLength < REG_NUMBER_BYTES; ++numberLength) {
        SCOPED_TRACE(numberLength);
        const size_t limit = DialPrefixLimit(numberLength, DIAL_STRING_BYTES);
        ASSERT_EQ(limit, DIAL_STRING_BYTES - 1 - 2 - numberLength);
        const std::string prefix(limit, '9');
        const std::string number(numberLength, '5');
        char dial[DIAL_STRING_BYTES];
        EXPECT_EQ(ComposeDialString(prefix.c_str(), 1, number.c_str(), dial, sizeof dial), 1);
        EXPECT_EQ(strlen(dial), static_cast<size_t>(DIAL_STRING_BYTES - 1));
        EXPECT_EQ(ComposeDialString(prefix.c_str(), 0, number.c_str(), dial, sizeof dial), 1);
    }
}

TEST(DialPrefixLimit, IsZeroWhenTheNumberLeavesNoRoom) {
    EXPECT_EQ(DialPrefixLimit(46, 50), 1u);
    EXPECT_EQ(DialPrefixLimit(47, 50), 0u);
    EXPECT_EQ(DialPrefixLimit(60, 50), 0u);
    EXPECT_EQ(DialPrefixLimit(0, 0), 0u);
}

}  // namespace
