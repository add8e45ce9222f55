// Inputs the fuzzers of the text routines found faults with, kept as tests
// of the Windows build: each case once broke a bound or read past a text.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "record/insert_argument_text.h"

namespace {

// An argument number whose character is the terminator ('0' + 208 wraps to
// 0): a '%' at the end of the text once matched it, and the move of "the
// rest" then ran backwards past the buffer.
TEST(FuzzFindings, ArgumentNumberWhoseCharacterIsTheTerminator) {
    for (unsigned short number : {208, 464, 65488}) {
        SCOPED_TRACE(number);
        // Exactly the bytes the contract asks for, and a guard after them.
        std::vector<char> buffer = {'a', '%', '\0', 'G', 'G'};
        EXPECT_EQ(InsertArgument(number, buffer.data(), "XYZ", 2), 1);
        EXPECT_STREQ(buffer.data(), "a%");
        EXPECT_EQ(buffer[3], 'G');
        EXPECT_EQ(buffer[4], 'G');
        EXPECT_EQ(HasPlaceholder(buffer.data(), number), 0);
    }
}

}  // namespace
