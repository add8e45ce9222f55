// Our DOVIRIR.dll's settings file (dovirir.ini beside the library) and the
// code prefix it sets (the print settings are tested with printing, in
// dovirir_print_test.cpp). The tests write the settings file in the
// library's directory and remove it afterwards.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "file_bytes.h"
#include "library_settings.h"
#include "supportlib/dovirir.h"

namespace {

// Starts and ends every test without a settings file.
class LibrarySettings : public ::testing::Test {
protected:
    // The result is ignored because the file is normally absent here.
    void SetUp() override { DeleteFileA(LibrarySettingsFile().c_str()); }
    void TearDown() override { DeleteFileA(LibrarySettingsFile().c_str()); }

    // ASSERT_TRUE returns from this helper only; after a failed write the calling test is marked
    // as failed but runs on.
    void WriteSettings(const std::string& text) { ASSERT_TRUE(WriteWholeFile(LibrarySettingsFile(), text)); }

    // Reads the prefix into a buffer longer than the export may use, so that writes past
    // DOVIRIR_CODE_PREFIX_BYTES show up. Only EXPECT macros can be used here, since the ASSERT
    // ones need a function that returns void.
    std::string CodePrefix() {
        char buffer[16];
        memset(buffer, 0x5A, sizeof buffer);
        EXPECT_EQ(TalyCodePrefix(buffer), 0);
        EXPECT_NE(memchr(buffer, '\0', DOVIRIR_CODE_PREFIX_BYTES), nullptr) << "terminated within 10 bytes";
        for (size_t i = DOVIRIR_CODE_PREFIX_BYTES; i < sizeof buffer; ++i) {
            EXPECT_EQ(buffer[i], 0x5A) << "byte " << i << " is beyond the caller's buffer";
        }
        // The checks above don't stop the function, so a terminator is forced in to keep the
        // returned string inside the buffer even after one has failed.
        buffer[DOVIRIR_CODE_PREFIX_BYTES - 1] = '\0';
        return buffer;
    }
};

// --- Code prefix ---------------------------------------------------------

struct PrefixCase {
    const char* settings;  // nullptr: no settings file
    const char* expected;
};

// Section and key names match regardless of case and surrounding blanks, and a UTF-8 byte order
// mark is skipped. Blanks, tabs and quotes are dropped even inside the value, so "Q 1" gives Q1.
// Sixteen letters are cut to nine, leaving room for the terminator in ten bytes. Of two equal keys
// the first counts, and an empty value gives the default TF1.
const PrefixCase PrefixCases[] = {
    {nullptr, "TF1"},
    {"[Library]\r\nCode Prefix=AB7\r\n", "AB7"},
    {"[library]\n  code prefix  =  XY  \n", "XY"},
    {"[ Library ]\nCode Prefix=LF\n", "LF"},
    {"\xEF\xBB\xBF[Library]\nCode Prefix=BOM\n", "BOM"},
    {"[Library]\nCode Prefix=ABCDEFGHIJKLMNOP\n", "ABCDEFGHI"},
    {"[Library]\nCode Prefix=\"Q 1\"\n", "Q1"},
    {"[Library]\nCode Prefix=A\tB\n", "AB"},
    {"[Library]\nCode Prefix=FIRST\nCode Prefix=SECOND\n", "FIRST"},
    {"[Library]\nCode Prefix=\n", "TF1"},
    {"[Library]\nCode Prefix=   \n", "TF1"},
    {"[Library]\n;Code Prefix=NO\n#Code Prefix=NO\n", "TF1"},
    {"[Other]\nCode Prefix=NO\n", "TF1"},
    {"Code Prefix=NO\n[Library]\nPrint Folder=C:\\\n", "TF1"},
    {"[Library]\nCode Prefixes=NO\nCode=NO\n", "TF1"},
    {"[Other]\nCode Prefix=NO\n[Library]\nCode Prefix=YES\n", "YES"},
    {"", "TF1"},
};

TEST_F(LibrarySettings, CodePrefixComesFromTheSettingsFileOrTheDefault) {
    for (const PrefixCase& c : PrefixCases) {
        if (c.settings != nullptr) {
            WriteSettings(c.settings);
        } else {
            // SetUp runs once per test, not once per row, so a row without a file has to remove
            // what an earlier row may have left.
            DeleteFileA(LibrarySettingsFile().c_str());
        }
        EXPECT_EQ(CodePrefix(), c.expected) << "settings: " << (c.settings ? c.settings : "(none)");
    }
}

// All three answers are asked for in one process with no reload call between them, so a prefix
// kept from the first reading would fail here.
TEST_F(LibrarySettings, CodePrefixFollowsAChangedOrRemovedFile) {
    WriteSettings("[Library]\nCode Prefix=ONE\n");
    EXPECT_EQ(CodePrefix(), "ONE");
    WriteSettings("[Library]\nCode Prefix=TWO\n");
    EXPECT_EQ(CodePrefix(), "TWO");
    // With the file still in place the last check would prove nothing, so a failed deletion ends
    // the test.
    ASSERT_TRUE(DeleteFileA(LibrarySettingsFile().c_str()));
    EXPECT_EQ(CodePrefix(), "TF1");
}

TEST_F(LibrarySettings, CodePrefixRefusesANullBuffer) { EXPECT_NE(TalyCodePrefix(NULL), 0); }

}  // namespace
