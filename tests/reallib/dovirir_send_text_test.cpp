// The support library's reading of sending settings values and its status
// lines, as text: numbers within bounds, transport names, COM port names,
// printable values, and status lines cut to any buffer.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <string>

#include "dovirir/send/dovirir_send_text.h"

namespace {

// Each row is one ParseSettingNumber call. The rows that expect -7 all have a minimum of 0 or 1,
// so a fallback can't be confused with a number that was parsed.
struct NumberCase {
    const char* value;
    long minimum;
    long maximum;
    long expected;  // with a fallback of -7
};

// Both bounds are inclusive: 1 and 600 pass, 0 and 601 don't. A sign and leading zeros are
// accepted, but anything after the digits spoils the whole value. The last two rows need a 32-bit
// long, as on Windows, where LONG_MAX is 2147483647 and the next number up no longer fits.
const NumberCase NumberCases[] = {
    {"20", 1, 600, 20},
    {"1", 1, 600, 1},
    {"600", 1, 600, 600},
    {"0", 1, 600, -7},
    {"601", 1, 600, -7},
    {"+5", 1, 600, 5},
    {"-5", -10, 10, -5},
    {"-5", 1, 600, -7},
    {"007", 1, 600, 7},
    {"", 1, 600, -7},
    {"+", 1, 600, -7},
    {"-", 1, 600, -7},
    {"12a", 1, 600, -7},
    {"1 2", 1, 600, -7},
    {"1.5", 1, 600, -7},
    {"0x10", 1, 600, -7},
    {"65535", 1, 65535, 65535},
    {"65536", 1, 65535, -7},
    {"4294967297", 1, 65535, -7},  // wraps to 1 in 32 bits
    {"99999999999999999999", 1, LONG_MAX, -7},
    {"2147483647", 0, LONG_MAX, LONG_MAX},
    {"2147483648", 0, LONG_MAX, -7},
};

TEST(SendSettingsText, NumbersOutsideTheirBoundsOrNotWholeTakeTheFallback) {
    for (const NumberCase& c : NumberCases) {
        EXPECT_EQ(ParseSettingNumber(c.value, c.minimum, c.maximum, -7), c.expected) << c.value;
    }
    // A missing value is handled like an empty one.
    EXPECT_EQ(ParseSettingNumber(NULL, 1, 600, -7), -7);
}

TEST(SendSettingsText, TransportNames) {
    EXPECT_EQ(ParseTransportName("tcp"), SEND_TRANSPORT_TCP);
    EXPECT_EQ(ParseTransportName("TCP"), SEND_TRANSPORT_TCP);
    EXPECT_EQ(ParseTransportName("Modem"), SEND_TRANSPORT_MODEM);
    EXPECT_EQ(ParseTransportName("https"), SEND_TRANSPORT_HTTPS);
    EXPECT_EQ(ParseTransportName("HTTPS"), SEND_TRANSPORT_HTTPS);
    // Near misses: the whole text has to match apart from case, so a shortened name, a longer one
    // or a leading space leaves the transport unnamed.
    for (const char* other : {"", "tcp/ip", "modems", "serial", "tc", " tcp", "http", "https:"}) {
        EXPECT_EQ(ParseTransportName(other), SEND_TRANSPORT_UNNAMED) << other;
    }
    EXPECT_EQ(ParseTransportName(NULL), SEND_TRANSPORT_UNNAMED);
}

struct PortCase {
    const char* value;
    const char* expected;  // "" names no port
};

// Ports 1 to 255 are accepted without leading zeros. The Windows file functions open only COM1 to
// COM9 by the bare name, so from COM10 on the device prefix is added. A prefix already given is
// dropped where it isn't needed: \\.\COM3 becomes COM3.
const PortCase PortCases[] = {
    {"COM1", "COM1"},
    {"com2", "COM2"},
    {"COM9", "COM9"},
    {"COM10", "\\\\.\\COM10"},
    {"COM255", "\\\\.\\COM255"},
    {"\\\\.\\COM3", "COM3"},
    {"\\\\.\\com12", "\\\\.\\COM12"},
    {"COM0", ""},
    {"COM01", ""},
    {"COM256", ""},
    {"COM1000", ""},
    {"COM", ""},
    {"COM1;ATH", ""},
    {"COM1 ", ""},
    {"LPT1", ""},
    {"\\\\?\\COM1", ""},
    {"C:\\COM1", ""},
    {"", ""},
};

TEST(SendSettingsText, ComPortNamesAreCheckedAndSpeltAsTheFileFunctionsNeedThem) {
    for (const PortCase& c : PortCases) {
        char out[16];
        // The fill shows that a refusal writes an empty text itself; a buffer left alone would
        // hold Z characters.
        memset(out, 'Z', sizeof out);
        int named = NormalizeComPort(c.value, out, sizeof out);
        EXPECT_STREQ(out, c.expected) << c.value;
        EXPECT_EQ(named, c.expected[0] != '\0') << c.value;
    }
    // COM12 and its terminator would just fit in six bytes, but the prefixed spelling has nine
    // characters and needs ten. Fit is therefore judged on the result, not on the input.
    char small[6];
    EXPECT_EQ(NormalizeComPort("COM12", small, sizeof small), 0) << "does not fit";
    EXPECT_STREQ(small, "");
    EXPECT_EQ(NormalizeComPort("COM1", small, sizeof small), 1);
    EXPECT_STREQ(small, "COM1");
}

// The second argument is the longest length allowed: 63 characters pass and 64 fail. An empty or
// NULL setting counts as printable.
TEST(SendSettingsText, PrintableValues) {
    EXPECT_TRUE(IsPrintableSetting("ATE0V1 X4 &C1", 63));
    EXPECT_TRUE(IsPrintableSetting("", 63));
    EXPECT_TRUE(IsPrintableSetting(NULL, 63));
    EXPECT_TRUE(IsPrintableSetting(std::string(63, 'A').c_str(), 63));
    EXPECT_FALSE(IsPrintableSetting(std::string(64, 'A').c_str(), 63));
    // A carriage return ends a modem command, so this value would carry a second command behind
    // the first.
    EXPECT_FALSE(IsPrintableSetting("AT\rATH", 63));
    EXPECT_FALSE(IsPrintableSetting("AT\tZ", 63));
    EXPECT_FALSE(IsPrintableSetting("AT\x7f", 63));
    EXPECT_FALSE(IsPrintableSetting("AT\xe9", 63));
}

TEST(SendSettingsText, StatusLinesAreCutToTheBufferAndAlwaysTerminated) {
    char full[88];
    long length = ComposeStatusText(full, sizeof full, 3);
    // The loop below cuts to at most five characters, so the full line must have at least five for
    // each cut to fill its buffer.
    ASSERT_GT(length, 4);
    // With 6 bytes, five characters and the terminator are stored, and out[6] must still hold the
    // fill.
    for (size_t bytes = 1; bytes <= 6; ++bytes) {
        char out[8];
        memset(out, 'Z', sizeof out);
        long cut = ComposeStatusText(out, bytes, 3);
        EXPECT_EQ(cut, static_cast<long>(bytes - 1));
        EXPECT_EQ(std::string(out), std::string(full, bytes - 1));
        EXPECT_EQ(out[bytes], 'Z') << "nothing beyond the buffer";
    }
    char out[8];
    EXPECT_EQ(ComposeStatusText(out, 0, 3), 0);
    EXPECT_EQ(ComposeStatusText(NULL, 8, 3), 0);
    memset(out, 'Z', sizeof out);
    // The smallest 32-bit number is written as a subtraction because 2147483648 doesn't fit a
    // 32-bit long. The eight bytes hold the seven characters of "Status " and the terminator, and
    // the return value counts the characters stored, not the length of the uncut line.
    EXPECT_EQ(ComposeStatusText(out, sizeof out, -2147483647L - 1), 7);
    EXPECT_STREQ(out, "Status ");
    char wide[32];
    ComposeStatusText(wide, sizeof wide, -2147483647L - 1);
    EXPECT_STREQ(wide, "Status -2147483648");
}

}  // namespace
