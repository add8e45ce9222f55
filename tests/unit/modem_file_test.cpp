// The transmission record file: one line of 36 tab-separated fields ending
// in CR LF, written to the temporary directory.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "delivery/modem_file.h"
#include "golden_record_lines.h"
#include "record/insert_argument_text.h"
#include "record/directories.h"
#include "record/path_completion_text.h"
#include "record/product_config.h"
#include "record/record_resources.h"
#include "sample_registration.h"
#include "scratch_dir.h"

namespace {

// GoldenRecordLine is the sample registration (sample_registration.h) as the
// server receives it (tests/data/golden_record_line.txt);
// GoldenRecordLineNoHardware the same registration when the user declined to
// send the hardware description: fields 18 to 24 empty, code positions 3 to
// 12 'X' (tests/data/golden_record_line_no_hardware.txt).

// The fields of a record line (1-based: fields[0] is field 1). A line that
// does not end in CR LF, or holds another CR or LF, gives no fields.
std::vector<std::string> FieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    if (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) {
        return fields;
    }
    std::string body = line.substr(0, line.size() - 2);
    if (body.find_first_of("\r\n") != std::string::npos) {
        return fields;
    }
    size_t start = 0;
    for (;;) {
        size_t tab = body.find('\t', start);
        fields.push_back(body.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) {
            break;
        }
        start = tab + 1;
    }
    return fields;
}

std::string Repeat(size_t count, char c) { return std::string(count, c); }

class ModemFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.Ok());
        memset(&record, 0, sizeof record);
        FillSampleRegistration(&record);
        CompleteModemPath();
    }

    // modemFilePath as the registration's start leaves it: the template
    // completed with the temporary directory, or still holding its
    // placeholder when the directory could not be had.
    void CompleteModemPath() {
        snprintf(record.modemFilePath, sizeof record.modemFilePath, "%s", "%1talyfrm.mdm");
        char directory[DIRECTORY_BYTES];
        GetTempDirectory(directory, sizeof directory);
        if (directory[0] != '\0') {
            InsertArgument(1, record.modemFilePath, directory, PATH_BYTES - 1);
        }
    }

    std::string Written(bool* exists = nullptr) const { return ReadWholeFile(record.modemFilePath, exists); }

    ScratchTempDir scratch;
    RegRecord record;
};

TEST_F(ModemFileTest, WritesTheRecordLineByteForByte) {
    ASSERT_EQ(WriteModemFile(&record), 0);
    EXPECT_EQ(std::string(record.modemFilePath), scratch.File("talyfrm.mdm"));
    EXPECT_EQ(Written(), GoldenRecordLine);
    EXPECT_TRUE(OpensExclusively(record.modemFilePath)) << "the writer's handle is still open";
    // Positions 1 and 2 of the record's code now carry gender and the extra
    // choice; the rest is as the survey left it.
    EXPECT_STREQ(record.configCode, "233161120611");
}

TEST_F(ModemFileTest, WithoutTheHardwareDescription) {
    record.hardwareIncluded = 0;
    ConfigCodeAt(&record, CONFIG_POS_HARDWARE_INCLUDED) = '0';
    ASSERT_EQ(WriteModemFile(&record), 0);
    EXPECT_EQ(Written(), GoldenRecordLineNoHardware);
    // The record keeps its own code; only the written copy is masked.
    EXPECT_STREQ(record.configCode, "233161120601");
}

struct FieldCase {
    const char* what;
    void (*change)(RegRecord*);
    std::vector<std::pair<int, std::string>> expected;  // field number, content
};

TEST_F(ModemFileTest, FieldsFollowTheRecord) {
    const FieldCase cases[] = {
        {"male, no extra choice",
         [](RegRecord* r) {
             snprintf(r->gender, sizeof r->gender, "01");
             r->extraChoice[0] = '\0';
         },
         {{25, "1"}, {26, "X"}}},
        {"no gender chosen", [](RegRecord* r) { r->gender[0] = '\0'; }, {{25, "X"}, {26, "3"}}},
        {"purchase date left empty on the form",
         [](RegRecord* r) { snprintf(r->purchaseDate, sizeof r->purchaseDate, "00/00/00"); },
         {{13, "00/00/00"}}},
        {"no purchase place", [](RegRecord* r) { r->purchasePlace[0] = '\0'; }, {{14, ""}, {15, "01"}}},
        {"hardware screen confirmed without a card",
         [](RegRecord* r) { snprintf(r->soundCardCode, sizeof r->soundCardCode, "07"); },
         {{22, "07"}}},
        {"hardware screen closed",
         [](RegRecord* r) { r->soundCardCode[0] = '\0'; },
         {{22, ""}, {23, "5.00"}}},
        {"fields without a screen stay empty",
         [](RegRecord* r) {
             r->extraAnswer[0] = r->lanServices[0] = r->onlineServices[0] = r->mailingList[0] = '\0';
         },
         {{12, ""}, {15, ""}, {16, ""}, {17, ""}, {18, "1024 KB"}}},
        {"code prefix and product id are one field",
         [](RegRecord* r) { r->codePrefix[0] = '\0'; },
         {{1, "BRW"}, {2, "Ada"}}},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        memset(&record, 0, sizeof record);
        FillSampleRegistration(&record);
        CompleteModemPath();
        c.change(&record);
        char dateBefore[PURCHASE_DATE_BYTES];
        memcpy(dateBefore, record.purchaseDate, sizeof dateBefore);
        ASSERT_EQ(WriteModemFile(&record), 0);
        std::vector<std::string> fields = FieldsOf(Written());
        ASSERT_EQ(fields.size(), 36u);
        for (const auto& field : c.expected) {
            EXPECT_EQ(fields[field.first - 1], field.second) << "field " << field.first;
        }
        // The record file never changes the stored date.
        EXPECT_STREQ(record.purchaseDate, dateBefore);
    }
}

TEST_F(ModemFileTest, WritingTwiceLeavesOneLine) {
    snprintf(record.firstName, sizeof record.firstName, "Alexandrina-Theodora");
    snprintf(record.address, sizeof record.address, "1200 Long Meadow Boulevard, Apartment 17");
    ASSERT_EQ(WriteModemFile(&record), 0);
    ASSERT_GT(Written().size(), sizeof GoldenRecordLine);

    FillSampleRegistration(&record);
    ASSERT_EQ(WriteModemFile(&record), 0);
    EXPECT_EQ(Written(), GoldenRecordLine);
}

TEST_F(ModemFileTest, TabsAndLineBreaksInsideValuesBecomeSpaces) {
    snprintf(record.firstName, sizeof record.firstName, "Ada\tMae");
    snprintf(record.address, sizeof record.address, "12 Harbour\r\nRoad");
    snprintf(record.onlineServices, sizeof record.onlineServices, "Compu\nServe\r");
    snprintf(record.otherDriveList, sizeof record.otherDriveList, "D (CD)\tE ");
    ASSERT_EQ(WriteModemFile(&record), 0);
    std::vector<std::string> fields = FieldsOf(Written());
    ASSERT_EQ(fields.size(), 36u);
    EXPECT_EQ(fields[1], "Ada Mae");
    EXPECT_EQ(fields[3], "12 Harbour  Road");
    EXPECT_EQ(fields[15], "Compu Serve ");
    EXPECT_EQ(fields[20], "D (CD) E ");
    EXPECT_EQ(fields[24], "2");
    // The record itself keeps what the user typed.
    EXPECT_STREQ(record.firstName, "Ada\tMae");
}

// A record whose every byte is the same character, so that no text field has
// a terminator: each value stops at its field's width, and the line keeps
// its 36 fields.
TEST_F(ModemFileTest, ValuesWithoutTerminatorsStopAtTheirFieldWidth) {
    const struct {
        char fill;
        char value;  // what a text character becomes
        char code;   // what a code position becomes
    } fills[] = {{'A', 'A', 'A'}, {'\t', ' ', 'X'}, {'\n', ' ', 'X'}};
    for (const auto& f : fills) {
        SCOPED_TRACE(testing::Message() << "fill byte " << static_cast<int>(f.fill));
        memset(&record, f.fill, sizeof record);
        CompleteModemPath();
        ASSERT_EQ(WriteModemFile(&record), 0);
        std::vector<std::string> fields = FieldsOf(Written());
        ASSERT_EQ(fields.size(), 36u);
        const size_t widths[24] = {
            CODE_PREFIX_BYTES - 1 + PRODUCT_ID_BYTES - 1,
            FIRST_NAME_BYTES - 1,
            LAST_NAME_BYTES - 1,
            ADDRESS_BYTES - 1,
            CITY_BYTES - 1,
            STATE_BYTES - 1,
            ZIP_BYTES - 1,
            COUNTRY_BYTES - 1,
            INTERNET_ADDRESS_BYTES - 1,
            PHONE_BYTES - 1,
            AGE_BYTES - 1,
            EXTRA_ANSWER_BYTES - 1,
            PURCHASE_DATE_BYTES - 1,
            PURCHASE_PLACE_BYTES - 1,
            LAN_SERVICES_BYTES - 1,
            ONLINE_SERVICES_BYTES - 1,
            MAILING_LIST_BYTES - 1,
            MEMORY_TEXT_BYTES - 1,
            SYSTEM_STRING_BYTES - 1,
            HARD_DISK_LIST_BYTES - 1,
            OTHER_DRIVE_LIST_BYTES - 1,
            SOUND_CARD_CODE_BYTES - 1,
            VERSION_STRING_BYTES - 1,
            VERSION_STRING_BYTES - 1,
        };
        for (int i = 0; i < 24; ++i) {
            EXPECT_EQ(fields[i], Repeat(widths[i], f.value)) << "field " << i + 1;
        }
        for (int i = 24; i < 36; ++i) {
            EXPECT_EQ(fields[i], Repeat(1, f.code)) << "field " << i + 1;
        }
    }
}

// The work file cannot be created: nothing is written anywhere, neither in
// the temporary directory nor as a relative file in the current directory.
TEST_F(ModemFileTest, NoFileWhenThePathCannotBeCreated) {
    const struct {
        const char* what;
        std::string temp;         // what TMP and TEMP name
        bool placeholderRemains;  // the path could not be completed
    } cases[] = {
        {"temporary directory missing", scratch.File("missing\\"), false},
        {"temporary path too long to read", scratch.Path() + Repeat(300, 'd') + "\\", true},
        {"temporary directory too long to complete the path",
         scratch.Path() + Repeat(249 - scratch.Path().size(), 'd') + "\\", true},
    };
    scratch.EnterAsCurrentDirectory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch.SetTemp(c.temp);
        CompleteModemPath();
        ASSERT_EQ(HasPlaceholder(record.modemFilePath, 1) != 0, c.placeholderRemains) << record.modemFilePath;
        EXPECT_EQ(WriteModemFile(&record), 1);
        EXPECT_TRUE(FolderEntries(scratch.Path()).empty());
    }
}

// A link planted at the record file's path: the writer never opens it, so
// nothing is written through it, and never removes it, which under Wine
// would remove the file it leads to. The file cannot be created. Were the
// link followed, writing into the user's file or into /dev/null would
// succeed.
TEST_F(ModemFileTest, ALinkAtThePathIsNeverFollowedNorRemoved) {
    const std::string target = scratch.File("the-users-own.txt");
    ASSERT_TRUE(WriteWholeFile(target, "precious"));
    for (const PlantedLink& c : PlantedLinks) {
        SCOPED_TRACE(c.what);
        std::string why;
        if (!scratch.Plant(c, "talyfrm.mdm", target, &why)) {
            GTEST_SKIP() << why;
        }
        EXPECT_EQ(WriteModemFile(&record), 1);
        EXPECT_EQ(ReadWholeFile(target), "precious");
        EXPECT_TRUE(EntryExists(record.modemFilePath)) << "the link was removed";
        scratch.RemoveUnixLinks();
    }
}

// A temporary folder whose name holds "%1": the completed path is a path
// like any other.
TEST_F(ModemFileTest, ATemporaryFolderNamedWithThePlaceholderWorks) {
    const std::string folder = scratch.File("x%1y\\");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
    scratch.SetTemp(folder);
    CompleteModemPath();
    ASSERT_EQ(std::string(record.modemFilePath), folder + "talyfrm.mdm");
    ASSERT_EQ(WriteModemFile(&record), 0);
    EXPECT_EQ(Written(), GoldenRecordLine);
}

// A plain earlier file is removed and the new one created in its place.
TEST_F(ModemFileTest, AnEarlierFileIsReplacedByANewOne) {
    ASSERT_TRUE(WriteWholeFile(record.modemFilePath, std::string(600, 'z')));
    ASSERT_EQ(WriteModemFile(&record), 0);
    EXPECT_EQ(Written(), GoldenRecordLine);
}

// A full disk: every write fails (the program runs under a file size limit
// of 0, see UnderFileSizeLimit). The file stays as far as it was written:
// created, empty.
TEST_F(ModemFileTest, WriteFailureGivesTwoAndLeavesTheFile) {
    if (!UnderFileSizeLimit()) {
        GTEST_SKIP() << "runs as modem_file_test_write_failure, under a file size limit";
    }
    EXPECT_EQ(WriteModemFile(&record), 2);
    bool exists = false;
    EXPECT_EQ(Written(&exists), "");
    EXPECT_TRUE(exists);
}

}  // namespace
