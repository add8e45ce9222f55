// The printed registration card: written to the temporary directory, handed
// to the support library to print, deleted.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "card_shape.h"
#include "delivery/print_card.h"
#include "fake_dovirir.h"
#include "record/insert_argument_text.h"
#include "record/sound_cards_text.h"
#include "sample_registration.h"
#include "scratch_dir.h"
#include "state/module_state.h"
#include "supportlib/dovirir.h"

namespace {

// The sample registration (sample_registration.h) as the card prints it, on
// the given date.
std::string GoldenCard(const std::string& date) {
    return std::string(
               "\n\r"
               "    Ironclad Harbour\n\r"
               "    Registration Information                 Today's date: ") +
           date +
           "\n\r"
           "\n\r"
           "Please mail this Registration Information to BRELLWICK:\n\r"
           "\n\r"
           "From North America mail to...\n\r"
           "P.O. Box 77; Lakeview, OR 97630\n\r"
           "\n\r"
           "    or, FAX this sheet (NO COVER SHEET REQUIRED; North American users only)\n\r"
           "    to Brellwick at: (541) 555-0199 \n\r"
           "\n\r"
           "             Product code: TFBRW\n\r"
           "               First name: Ada\n\r"
           "                Last name: Quill\n\r"
           "\n\r"
           "                  Address: 12 Harbour Road\n\r"
           "                     City: Port Ellen\n\r"
           "                    State: OR\n\r"
           "                 Zip Code: 97555-0101\n\r"
           "                  Country: USA\n\r"
           "\n\r"
           "         Internet Address: ada@quill.example\n\r"
           "                    Phone: 5035550188\n\r"
           "                      Age: 34\n\r"
           "            Purchase Date: 03/15/95\n\r"
           "           Purchased From: Mail Order \n\r"
           "                      Sex: Female\n\r"
           "\n\r"
           "             LAN Services: Yes\n\r"
           "         On-line Services: CompuServe\n\r"
           "             Mailing List: No\n\r"
           "\n\r"
           "            Computer type: 80486\n\r"
           "              Coprocessor: Present\n\r"
           "             Monitor type: VGA\n\r"
           "                   Memory: 1024 KB\n\r"
           "              Hard drives: C (540)\n\r"
           "               Sound Card: SoundBlaster\n\r"
           "                    Mouse: PS/2\n\r"
           "          Windows version: 3.11\n\r"
           "                    Code: 233161120611\n\r"
           "\n\r"
           "Disclose To Third Parties: Yes\n\r";
}

// Today's date the way the card shows it: MM/DD/YY from the local time.
std::string Today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char date[16];
    snprintf(date, sizeof date, "%02u/%02u/%02u", static_cast<unsigned>(now.wMonth),
             static_cast<unsigned>(now.wDay), static_cast<unsigned>(now.wYear % 100));
    return date;
}

// The lines of a card; empty unless every line, the last included, ends in
// LF CR and no line holds another LF or CR.
std::vector<std::string> LinesOf(const std::string& card) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < card.size()) {
        size_t end = card.find("\n\r", start);
        if (end == std::string::npos) {
            return std::vector<std::string>();
        }
        std::string line = card.substr(start, end - start);
        if (line.find_first_of("\r\n") != std::string::npos) {
            return std::vector<std::string>();
        }
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

// What follows a label on its line: labels end with their colon in column
// 26 (the code line's in column 25) and one blank separates the value.
// "<no such line>" when no line carries the label.
std::string ValueOf(const std::vector<std::string>& lines, const std::string& label) {
    size_t column = label == "Code:" ? 25 : 26;
    std::string prefix = std::string(column - label.size(), ' ') + label + " ";
    for (const std::string& line : lines) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            return line.substr(prefix.size());
        }
    }
    return "<no such line>";
}

std::string Repeat(size_t count, char c) { return std::string(count, c); }

class PrintCardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.Ok());
        FakeDovirirReset();
        savedDisclose = discloseToThirdParties;
        discloseToThirdParties = 1;
        NewRegistration();
    }
    void TearDown() override { discloseToThirdParties = savedDisclose; }

    // The sample registration with printFilePath as the registration's
    // start leaves it: the template, completed by the first print.
    void NewRegistration() {
        memset(&record, 0, sizeof record);
        FillSampleRegistration(&record);
        snprintf(record.printFilePath, sizeof record.printFilePath, "%s", "%1talyfrm.prt");
    }

    // Prints and returns the result; *date is today's date at the call
    // (taken again after it, should the call have run over midnight).
    int Print(std::string* date = nullptr) {
        std::string before = Today();
        int result = PrintRegistration(&record);
        if (date != nullptr) {
            *date = before;
            const FakeDovirirCall* call = LastPrint();
            if (call != nullptr && PrintedCard().find(before) == std::string::npos) {
                *date = Today();
            }
        }
        return result;
    }

    static const FakeDovirirCall* LastPrint() { return FakeDovirirLastOf(DOVIRIR_ORD_PRINT_FILE); }
    // The file's bytes as the support library found them.
    static std::string PrintedCard() {
        const FakeDovirirCall* call = LastPrint();
        return call == nullptr ? std::string() : std::string(call->file, call->fileBytes);
    }

    ScratchTempDir scratch;
    RegRecord record;
    int savedDisclose = 1;
};

TEST_F(PrintCardTest, PrintsTheCardByteForByteAndDeletesIt) {
    std::string date;
    ASSERT_EQ(Print(&date), 0);
    std::string path = scratch.File("talyfrm.prt");
    EXPECT_EQ(std::string(record.printFilePath), path);

    ASSERT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_PRINT_FILE), 1);
    const FakeDovirirCall* call = LastPrint();
    EXPECT_EQ(std::string(call->text1), path);
    EXPECT_EQ(call->args[1], 1);
    ASSERT_TRUE(call->fileExisted);
    EXPECT_EQ(PrintedCard(), GoldenCard(date));
    EXPECT_EQ(LinesOf(PrintedCard()).size(), CARD_LINES);

    EXPECT_FALSE(EntryExists(path));
    EXPECT_STREQ(record.configCode, "233161120611");
}

struct CardCase {
    const char* what;
    void (*change)(RegRecord*);
    std::vector<std::pair<std::string, std::string>> expected;  // label, value
};

#define SET(field, value) snprintf(r->field, sizeof r->field, "%s", value)

TEST_F(PrintCardTest, LinesFollowTheRecord) {
    const CardCase cases[] = {
        {"hardware description not included",
         [](RegRecord* r) {
             r->hardwareIncluded = 0;
             ConfigCodeAt(r, CONFIG_POS_HARDWARE_INCLUDED) = '0';
         },
         {{"Computer type:", ""},
          {"Coprocessor:", ""},
          {"Monitor type:", ""},
          {"Memory:", ""},
          {"Hard drives:", ""},
          {"Sound Card:", ""},
          {"Mouse:", ""},
          {"Windows version:", ""},
          {"Code:", "23XXXXXXXXXX"},
          {"Age:", "34"}}},
        {"male, no extra choice",
         [](RegRecord* r) {
             SET(gender, "01");
             r->extraChoice[0] = '\0';
         },
         {{"Sex:", "Male"}, {"Code:", "1X3161120611"}}},
        {"no gender chosen",
         [](RegRecord* r) { r->gender[0] = '\0'; },
         {{"Sex:", ""}, {"Code:", "X33161120611"}}},
        {"no purchase place", [](RegRecord* r) { r->purchasePlace[0] = '\0'; }, {{"Purchased From:", ""}}},
        {"two purchase places",
         [](RegRecord* r) { SET(purchasePlace, " 01  04 "); },
         {{"Purchased From:", "Store Other "}}},
        {"purchase place between tabs and line feeds",
         [](RegRecord* r) { SET(purchasePlace, "\t03\n"); },
         {{"Purchased From:", "Online "}}},
        {"purchase place by its leading digits",
         [](RegRecord* r) { SET(purchasePlace, "1x 4"); },
         {{"Purchased From:", "Store Other "}}},
        {"purchase place without digits",
         [](RegRecord* r) { SET(purchasePlace, "x1"); },
         {{"Purchased From:", ""}}},
        {"purchase place above the table",
         [](RegRecord* r) { SET(purchasePlace, "05 99999999999 02"); },
         {{"Purchased From:", "Mail Order "}}},
        {"sound card not chosen (07)",
         [](RegRecord* r) { SET(soundCardCode, "07"); },
         {{"Sound Card:", "Unknown"}}},
        // The hardware screen was closed instead of confirmed: no card was
        // chosen, so the card says so rather than naming code 00.
        {"sound card code empty",
         [](RegRecord* r) { r->soundCardCode[0] = '\0'; },
         {{"Sound Card:", "Unknown"}}},
        {"sound card 00", [](RegRecord* r) { SET(soundCardCode, "00"); }, {{"Sound Card:", "Ensoniq"}}},
        {"sound card 02", [](RegRecord* r) { SET(soundCardCode, "02"); }, {{"Sound Card:", "Media Vision"}}},
        {"sound card above the table", [](RegRecord* r) { SET(soundCardCode, "08"); }, {{"Sound Card:", ""}}},
        {"services answered the other way",
         [](RegRecord* r) {
             SET(lanServices, "02");
             SET(mailingList, "01");
         },
         {{"LAN Services:", "No"}, {"Mailing List:", "Yes"}}},
        {"services without a screen",
         [](RegRecord* r) { r->lanServices[0] = r->onlineServices[0] = r->mailingList[0] = '\0'; },
         {{"LAN Services:", ""}, {"On-line Services:", ""}, {"Mailing List:", ""}}},
        {"services with codes of their own",
         [](RegRecord* r) {
             SET(lanServices, "1");
             SET(mailingList, "03");
         },
         {{"LAN Services:", ""}, {"Mailing List:", ""}}},
        {"disclosure declined",
         [](RegRecord*) { discloseToThirdParties = 0; },
         {{"Disclose To Third Parties:", "No"}}},
        {"disclosure allowed",
         [](RegRecord*) { discloseToThirdParties = 1; },
         {{"Disclose To Third Parties:", "Yes"}}},
        // Line breaks inside values would move the rest to a line of its own.
        {"line breaks inside values",
         [](RegRecord* r) {
             SET(firstName, "Ada\r\nMae");
             SET(city, "Port\nEllen");
             SET(onlineServices, "Compu\rServe");
         },
         {{"First name:", "Ada  Mae"}, {"City:", "Port Ellen"}, {"On-line Services:", "Compu Serve"}}},
    };
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.what);
        NewRegistration();
        discloseToThirdParties = 1;
        FakeDovirirClearCalls();
        c.change(&record);
        ASSERT_EQ(Print(), 0);
        std::vector<std::string> lines = LinesOf(PrintedCard());
        ASSERT_EQ(lines.size(), CARD_LINES);
        for (const auto& line : c.expected) {
            EXPECT_EQ(ValueOf(lines, line.first), line.second) << line.first;
        }
    }
}

TEST_F(PrintCardTest, PurchaseDateLeftEmptyPrintsNothingAndStaysEmpty) {
    snprintf(record.purchaseDate, sizeof record.purchaseDate, "%s", "00/00/00");
    ASSERT_EQ(Print(), 0);
    EXPECT_EQ(ValueOf(LinesOf(PrintedCard()), "Purchase Date:"), "");
    EXPECT_STREQ(record.purchaseDate, "");
}

TEST_F(PrintCardTest, HeaderLinesStayWholeAroundLineBreaks) {
    snprintf(record.productName, sizeof record.productName, "%s", "Ironclad\r\nHarbour");
    snprintf(record.address2, sizeof record.address2, "%s", "Lakeview,\nOR 97630");
    snprintf(record.faxNumber, sizeof record.faxNumber, "%s", "(541)\r555-0199");
    ASSERT_EQ(Print(), 0);
    std::vector<std::string> lines = LinesOf(PrintedCard());
    ASSERT_EQ(lines.size(), CARD_LINES);
    EXPECT_EQ(lines[1], "    Ironclad  Harbour");
    EXPECT_EQ(lines[7], "P.O. Box 77; Lakeview, OR 97630");
    EXPECT_EQ(lines[10], "    to Brellwick at: (541) 555-0199 ");
}

// The maker's name on the card's header: the capitals form product.ini
// gives, or the name in capitals (letters a to z only), and the name itself.
TEST_F(PrintCardTest, TheHeaderNamesTheMakerInBothForms) {
    const struct {
        const char* name;
        const char* capitals;
        const char* mailLine;
        const char* faxLine;
    } cases[] = {
        {"Lunar Works Ltd.", "", "Please mail this Registration Information to LUNAR WORKS LTD.:",
         "    to Lunar Works Ltd. at: (541) 555-0199 "},
        {"Lunar Works Ltd.", "LUNAR WORKS", "Please mail this Registration Information to LUNAR WORKS:",
         "    to Lunar Works Ltd. at: (541) 555-0199 "},
        {"M\xfcller & S\xf6hne", "M\xdcLLER & S\xd6HNE",
         "Please mail this Registration Information to M\xdcLLER & S\xd6HNE:",
         "    to M\xfcller & S\xf6hne at: (541) 555-0199 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        snprintf(record.makerName, sizeof record.makerName, "%s", c.name);
        snprintf(record.makerCapitals, sizeof record.makerCapitals, "%s", c.capitals);
        ASSERT_EQ(Print(), 0);
        std::vector<std::string> lines = LinesOf(PrintedCard());
        ASSERT_EQ(lines.size(), CARD_LINES);
        EXPECT_EQ(lines[4], c.mailLine);
        EXPECT_EQ(lines[10], c.faxLine);
    }
}

// A record whose every byte is the same character, so that no text field has
// a terminator: each value stops at its field's width and keeps its line.
TEST_F(PrintCardTest, ValuesWithoutTerminatorsStopAtTheirFieldWidth) {
    const struct {
        char fill;
        char value;  // what a text character becomes
        char code;   // what a code position becomes
    } fills[] = {{'A', 'A', 'A'}, {'\n', ' ', 'X'}, {'\r', ' ', 'X'}};
    for (const auto& f : fills) {
        SCOPED_TRACE(testing::Message() << "fill byte " << static_cast<int>(f.fill));
        memset(&record, f.fill, sizeof record);
        snprintf(record.printFilePath, sizeof record.printFilePath, "%s", "%1talyfrm.prt");
        FakeDovirirClearCalls();
        ASSERT_EQ(Print(), 0);
        std::vector<std::string> lines = LinesOf(PrintedCard());
        ASSERT_EQ(lines.size(), CARD_LINES);
        EXPECT_EQ(lines[1], "    " + Repeat(PRODUCT_NAME_BYTES - 1, f.value));
        EXPECT_EQ(lines[7],
                  Repeat(ADDRESS_LINE_BYTES - 1, f.value) + "; " + Repeat(ADDRESS_LINE_BYTES - 1, f.value));
        EXPECT_EQ(ValueOf(lines, "Product code:"),
                  Repeat(CODE_PREFIX_BYTES - 1 + PRODUCT_ID_BYTES - 1, f.value));
        EXPECT_EQ(ValueOf(lines, "Address:"), Repeat(ADDRESS_BYTES - 1, f.value));
        EXPECT_EQ(ValueOf(lines, "State:"), Repeat(STATE_BYTES - 1, f.value));
        EXPECT_EQ(ValueOf(lines, "Purchase Date:"), Repeat(PURCHASE_DATE_BYTES - 1, f.value));
        EXPECT_EQ(ValueOf(lines, "Hard drives:"), Repeat(HARD_DISK_LIST_BYTES - 1, f.value));
        EXPECT_EQ(ValueOf(lines, "Windows version:"), Repeat(VERSION_STRING_BYTES - 1, f.value));
        EXPECT_EQ(ValueOf(lines, "Sound Card:"), "Unknown");
        EXPECT_EQ(ValueOf(lines, "Code:"), Repeat(CONFIG_CODE_CHARS, f.code));
    }
}

// The longest purchase-place text a record can hold: 25 codes of the
// longest name, printed whole.
TEST_F(PrintCardTest, LongestPurchasePlaceTextIsPrintedWhole) {
    std::string codes;
    for (int i = 0; i < 25; ++i) {
        codes += i == 0 ? "2" : " 2";
    }
    ASSERT_EQ(codes.size(), static_cast<size_t>(PURCHASE_PLACE_BYTES - 1));
    snprintf(record.purchasePlace, sizeof record.purchasePlace, "%s", codes.c_str());
    ASSERT_EQ(Print(), 0);
    std::string expected;
    for (int i = 0; i < 25; ++i) {
        expected += "Mail Order ";
    }
    EXPECT_EQ(ValueOf(LinesOf(PrintedCard()), "Purchased From:"), expected);
}

TEST_F(PrintCardTest, PrintingTwiceReusesTheCompletedPath) {
    ASSERT_EQ(Print(), 0);
    std::string path = record.printFilePath;
    ASSERT_EQ(path, scratch.File("talyfrm.prt"));
    std::string firstCard = PrintedCard();

    // Another temporary directory now: the completed path no longer has a
    // placeholder for it.
    scratch.SetTemp(scratch.File("elsewhere\\"));
    std::string date;
    ASSERT_EQ(Print(&date), 0);
    EXPECT_EQ(std::string(record.printFilePath), path);
    ASSERT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_PRINT_FILE), 2);
    EXPECT_EQ(std::string(LastPrint()->text1), path);
    EXPECT_EQ(PrintedCard(), GoldenCard(date));
    EXPECT_FALSE(EntryExists(path));
}

// A temporary folder whose name holds "%1": the first print completes the
// template, the second takes the completed path as it is rather than
// completing the "%1" of the folder's name once more.
TEST_F(PrintCardTest, ATemporaryFolderNamedWithThePlaceholderWorks) {
    const std::string folder = scratch.File("x%1y\\");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
    scratch.SetTemp(folder);
    for (int print = 1; print <= 2; ++print) {
        SCOPED_TRACE("print " + std::to_string(print));
        ASSERT_EQ(Print(), 0);
        EXPECT_EQ(std::string(record.printFilePath), folder + "talyfrm.prt");
        ASSERT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_PRINT_FILE), print);
        EXPECT_TRUE(LastPrint()->fileExisted);
        EXPECT_FALSE(EntryExists(folder + "talyfrm.prt"));
    }
}

TEST_F(PrintCardTest, PrintFailureIsPassedOnAndTheFileStillDeleted) {
    FakeDovirirGetScript()->printResult = 5;
    std::string date;
    EXPECT_EQ(Print(&date), 5);
    ASSERT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_PRINT_FILE), 1);
    EXPECT_EQ(PrintedCard(), GoldenCard(date));
    EXPECT_FALSE(EntryExists(record.printFilePath));
}

// A full disk: every write fails (the program runs under a file size limit
// of 0, see UnderFileSizeLimit). The file stays as the empty start of the
// card; nothing is printed.
TEST_F(PrintCardTest, WriteFailureGivesTwoPrintsNothingAndKeepsTheFile) {
    if (!UnderFileSizeLimit()) {
        GTEST_SKIP() << "runs as print_card_test_write_failure, under a file size limit";
    }
    EXPECT_EQ(Print(), 2);
    EXPECT_EQ(std::string(record.printFilePath), scratch.File("talyfrm.prt"));
    EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_PRINT_FILE), 0);
    EXPECT_TRUE(EntryExists(record.printFilePath));
}

// A link planted at the print file's path: never opened, so nothing is
// written through it or printed, and never removed, which under Wine would
// remove the file it leads to.
TEST_F(PrintCardTest, ALinkAtThePathIsNeverFollowedNorRemoved) {
    const std::string target = scratch.File("the-users-own.txt");
    ASSERT_TRUE(WriteWholeFile(target, "precious"));
    for (const PlantedLink& c : PlantedLinks) {
        SCOPED_TRACE(c.what);
        NewRegistration();
        FakeDovirirClearCalls();
        std::string why;
        if (!scratch.Plant(c, "talyfrm.prt", target, &why)) {
            GTEST_SKIP() << why;
        }
        EXPECT_EQ(Print(), 1);
        EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_PRINT_FILE), 0);
        EXPECT_EQ(ReadWholeFile(target), "precious");
        EXPECT_TRUE(EntryExists(scratch.File("talyfrm.prt"))) << "the link was removed";
        scratch.RemoveUnixLinks();
    }
}

// The print file cannot be created: 1, the support library is not called,
// and no file appears, neither in the temporary directory nor as a relative
// file in the current directory.
TEST_F(PrintCardTest, CreateFailureGivesOneWithoutPrinting) {
    const struct {
        const char* what;
        std::string temp;         // what TMP and TEMP name
        bool placeholderRemains;  // the template could not be completed
    } cases[] = {
        {"temporary directory missing", scratch.File("missing\\"), false},
        {"temporary path too long to read", scratch.Path() + Repeat(300, 'd') + "\\", true},
        {"temporary directory too long to complete the path",
         scratch.Path() + Repeat(249 - scratch.Path().size(), 'd') + "\\", true},
    };
    scratch.EnterAsCurrentDirectory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewRegistration();
        FakeDovirirClearCalls();
        scratch.SetTemp(c.temp);
        EXPECT_EQ(Print(), 1);
        EXPECT_EQ(HasPlaceholder(record.printFilePath, 1) != 0, c.placeholderRemains) << record.printFilePath;
        EXPECT_EQ(FakeDovirirCallCount(), 0);
        EXPECT_TRUE(FolderEntries(scratch.Path()).empty());
    }
}

}  // namespace
