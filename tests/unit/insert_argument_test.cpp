// Placeholder insertion.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "record/insert_argument_text.h"

namespace {

struct InsertCase {
    const char* text;
    unsigned short argumentNumber;
    const char* argument;
    unsigned short capacity;
    int expectedResult;
    const char* expectedText;
};

const InsertCase Cases[] = {
    {"%1talyfrm.mdm", 1, "C:\\TEMP\\", 259, 1, "C:\\TEMP\\talyfrm.mdm"},
    {"a%1b%1c", 1, "X", 20, 1, "aXbXc"},
    {"a%1b%1c", 1, "XYZ", 20, 1, "aXYZbXYZc"},
    {"a%1b%1c", 1, "", 20, 1, "abc"},
    {"a%1b%1c", 1, "XY", 20, 1, "aXYbXYc"},
    {"%2 and %1", 1, "X", 20, 1, "%2 and X"},
    {"%2 and %1", 2, "X", 20, 1, "X and %1"},
    {"no placeholder", 1, "X", 20, 1, "no placeholder"},
    {"%1%1%1", 1, "ab", 6, 1, "ababab"},
    {"100%", 1, "X", 20, 1, "100%"},
    {"%%1", 1, "X", 20, 1, "%X"},
    // Capacity: the refused text stays as it was; partial replacements stay.
    {"%1", 1, "ABCDEF", 5, 0, "%1"},
    {"abcdef", 1, "X", 5, 0, "abcdef"},
    {"%1%1", 1, "ABC", 5, 0, "ABC%1"},
    {"%1-%1", 1, "AB", 5, 1, "AB-AB"},
    // A result of exactly capacity characters is accepted, one more is not.
    {"%1.ini", 1, "ABCD", 8, 1, "ABCD.ini"},
    {"%1.ini", 1, "ABCDE", 8, 0, "%1.ini"},
    {"abcde", 1, "X", 5, 1, "abcde"},
    // An argument that holds the placeholder itself is inserted once,
    // verbatim: a product name or directory with "%1" in it.
    {"Register %1.", 1, "A%1B", 40, 1, "Register A%1B."},
    {"%1x", 1, "%1", 4, 1, "%1x"},
    {"%1|%1", 1, "q%1", 40, 1, "q%1|q%1"},
};

TEST(InsertArgument, TableOfCases) {
    for (const InsertCase& c : Cases) {
        char buffer[300];
        memset(buffer, '#', sizeof buffer);
        snprintf(buffer, sizeof buffer, "%s", c.text);
        int result = InsertArgument(c.argumentNumber, buffer, c.argument, c.capacity);
        EXPECT_EQ(result, c.expectedResult) << "text '" << c.text << "' argument '" << c.argument << "'";
        EXPECT_STREQ(buffer, c.expectedText) << "text '" << c.text << "' argument '" << c.argument << "'";
    }
}

TEST(InsertArgument, WritesNothingPastCapacityPlusTerminator) {
    // The buffer holds exactly capacity + 1 bytes followed by guard bytes.
    char buffer[16];
    memset(buffer, '#', sizeof buffer);
    memcpy(buffer, "%1%1", 5);
    EXPECT_EQ(InsertArgument(1, buffer, "abcd", 7), 0);  // the second would need 8
    EXPECT_STREQ(buffer, "abcd%1");
    for (size_t i = 8; i < sizeof buffer; ++i) {
        EXPECT_EQ(buffer[i], '#') << "byte " << i;
    }
    memset(buffer, '#', sizeof buffer);
    memcpy(buffer, "%1%1", 5);
    EXPECT_EQ(InsertArgument(1, buffer, "abcd", 8), 1);
    EXPECT_STREQ(buffer, "abcdabcd");
    for (size_t i = 9; i < sizeof buffer; ++i) {
        EXPECT_EQ(buffer[i], '#') << "byte " << i;
    }
}

// The character of argument 208 (and 464, ...) is the terminator: no
// placeholder can stand in a terminated text, so a "%" at its end is not
// one, and nothing past the terminator is read or written.
TEST(InsertArgument, ANumberWhoseDigitIsTheTerminatorMatchesNothing) {
    for (unsigned short number : {208, 464, 720}) {
        char buffer[16];
        memset(buffer, '#', sizeof buffer);
        memcpy(buffer, "ab%", 4);
        buffer[5] = 'q';  // what a match would move over the text
        EXPECT_EQ(InsertArgument(number, buffer, "LONG ARGUMENT", 12), 1) << number;
        EXPECT_EQ(memcmp(buffer, "ab%\0#q##########", sizeof buffer), 0) << number;
        EXPECT_FALSE(HasPlaceholder(buffer, number)) << number;
    }
}

TEST(HasPlaceholder, FindsThePlaceholderOfTheGivenNumber) {
    EXPECT_TRUE(HasPlaceholder("%1talyfrm.mdm", 1));
    EXPECT_TRUE(HasPlaceholder("C:\\%1", 1));
    EXPECT_FALSE(HasPlaceholder("C:\\TEMP\\talyfrm.mdm", 1));
    EXPECT_FALSE(HasPlaceholder("%2x", 1));
    EXPECT_FALSE(HasPlaceholder("", 1));
}

}  // namespace
