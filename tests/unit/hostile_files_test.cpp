// The files a registration reads and writes, at their worst: a product.ini
// that is missing, empty, binary, with values far over every capacity or
// full of placeholders; a temporary directory that is missing, a file, read
// only or too long. The calls end, every field stays within its width and
// what the writers make keeps its shape, or nothing is written at all.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "state/module_state.h"
#include "delivery/card_code_text.h"
#include "delivery/print_card_text.h"
#include "delivery/modem_file.h"
#include "delivery/modem_file_text.h"
#include "delivery/print_card.h"
#include "fake_dovirir.h"
#include "linux_side.h"
#include "record/directories.h"
#include "record/path_completion_text.h"
#include "record/product_config.h"
#include "record/record_resources.h"
#include "record/reg_record.h"
#include "sample_registration.h"
#include "scratch_dir.h"
#include "supportlib/dovirir.h"

namespace {

// Returns the text joined to itself count times, or an empty string for a count of 0. A length in
// repeats keeps a multi-character unit whole: 400 times "%1" is 800 characters with no half
// placeholder at the end.
std::string Repeat(size_t count, const std::string& text) {
    std::string repeated;
    for (size_t i = 0; i < count; ++i) {
        repeated += text;
    }
    return repeated;
}

std::string ProductIni(const std::string& value) {
    static const char* const keys[] = {"Product ID", "Product Name", "Reg File", "Fax Num",
                                       "Reg Num",    "Address1",     "Address2"};
    std::string text = "[Product Info]\r\n";
    for (const char* key : keys) {
        text += std::string(key) + "=" + value + "\r\n";
    }
    return text;
}

// Four rounds of 256 bytes, 1024 in all. Since 37 is odd, c * 37 modulo 256 takes each byte value
// once per round, in scattered order: 0, 37, 74 and so on. Adding round shifts the sequence, so
// each round starts on a different byte, the first on a null.
std::string AllBytes() {
    std::string bytes;
    for (int round = 0; round < 4; ++round) {
        for (int c = 0; c < 256; ++c) {
            bytes += static_cast<char>((c * 37 + round) & 0xFF);
        }
    }
    return bytes;
}

struct IniCase {
    const char* what;
    // Tells a missing file from an empty one; when false, content is not used.
    bool exists;
    std::string content;
};

std::vector<IniCase> IniCases() {
    return {
        {"missing", false, ""},
        {"empty", true, ""},
        {"binary", true, AllBytes()},
        {"section, then binary values", true, "[Product Info]\r\n" + ProductIni(AllBytes())},
        {"values far over capacity", true, ProductIni(std::string(20000, 'W'))},
        {"values full of placeholders", true, ProductIni(Repeat(400, "%1"))},
        {"placeholders and separators", true, ProductIni(Repeat(60, "%1\t;:,\r"))},
    };
}

// The record's product fields, each within its width.
#define EXPECT_WITHIN(field) \
    EXPECT_NE(memchr(record.field, '\0', sizeof record.field), nullptr) << #field " passes its width"

size_t Count(const std::string& text, char c) {
    size_t n = 0;
    for (char x : text) {
        // The comparison adds 1 for a match and 0 otherwise.
        n += x == c;
    }
    return n;
}

std::string WholeLine(const RegRecord& record) {
    char cardCode[CONFIG_CODE_BYTES];
    PrepareCardCode(&record, cardCode);
    std::string line;
    for (int piece = 1; piece <= MODEM_PIECE_COUNT; ++piece) {
        char buffer[1024];
        line.append(buffer,
                    static_cast<size_t>(FormatModemPiece(&record, cardCode, piece, buffer, sizeof buffer)));
    }
    return line;
}

std::string WholeCard(const RegRecord& record) {
    char cardCode[CONFIG_CODE_BYTES];
    PrepareCardCode(&record, cardCode);
    std::string card;
    for (int block = 1; block <= CARD_BLOCK_COUNT; ++block) {
        char buffer[1024];
        card.append(buffer, static_cast<size_t>(FormatCardBlock(&record, cardCode, "12/24/95", 1, block,
                                                                buffer, sizeof buffer)));
    }
    return card;
}

TEST(HostileProductIni, FieldsStayWithinTheirWidthsAndTheOutputsKeepTheirShape) {
    FakeDovirirReset();
    ScratchTempDir scratch;
    ASSERT_TRUE(scratch.Ok());
    // The shape of the outputs with the defaults, to compare with.
    RegRecord plain;
    memset(&plain, 0, sizeof plain);
    FillSampleRegistration(&plain);
    const size_t plainCardLines = Count(WholeCard(plain), '\n');

    for (const IniCase& c : IniCases()) {
        SCOPED_TRACE(c.what);
        const std::string path = scratch.File("product.ini");
        DeleteFileA(path.c_str());
        if (c.exists) {
            ASSERT_TRUE(WriteWholeFile(path, c.content));
        }
        RegRecord record;
        memset(&record, 0, sizeof record);
        FillSampleRegistration(&record);
        // The flow's order, with product.ini taken from the scratch folder.
        LoadRecordResources(&record, moduleInstance);
        snprintf(record.productIniPath, sizeof record.productIniPath, "%s", path.c_str());
        EXPECT_EQ(ReadProductConfig(&record), 1);
        LoadRecordResources(&record, moduleInstance);

        EXPECT_WITHIN(productId);
        EXPECT_WITHIN(productName);
        EXPECT_WITHIN(regFilePath);
        EXPECT_WITHIN(faxNumber);
        EXPECT_WITHIN(regNumber);
        EXPECT_WITHIN(address1);
        EXPECT_WITHIN(address2);
        EXPECT_WITHIN(codePrefix);
        EXPECT_WITHIN(modemFilePath);
        EXPECT_WITHIN(printFilePath);
        const std::string line = WholeLine(record);
        EXPECT_EQ(Count(line, '\t'), RECORD_LINE_FIELDS - 1u) << line;
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        EXPECT_EQ(Count(WholeCard(record), '\n'), plainCardLines);
        DeleteFileA(path.c_str());
    }
}

// --- The temporary directory -------------------------------------------

bool CanCreateIn(const std::string& folder) {
    // The folder must end in a backslash, since the name is simply appended. CREATE_NEW also fails
    // if the probe already exists, so it is deleted after each success; that also leaves the
    // folder empty for removal.
    const std::string probe = folder + "probe.tmp";
    HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    DeleteFileA(probe.c_str());
    return true;
}

// A folder nobody may create files in, not even the superuser the tests may
// run as: the file system's immutable flag (chattr +i). Taken off again
// however the test ends.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& path) : folder(path) {
        CreateDirectoryA(folder.c_str(), NULL);
        unix = UnixPathOf(folder);
        if (!unix.empty()) {
            ok = RunUnixUntil("/usr/bin/chattr +i \"" + unix + "\"", [&] { return !CanCreateIn(folder); });
        }
    }
    ~ReadOnlyFolder() {
        if (!unix.empty()) {
            RunUnixUntil("/usr/bin/chattr -i \"" + unix + "\"", [&] { return CanCreateIn(folder); });
        }
        RemoveDirectoryA(folder.c_str());
    }
    bool Ok() const { return ok; }

private:
    std::string folder;
    std::string unix;
    bool ok = false;
};

TEST(HostileTempDirectory, NothingIsWrittenAndBothWritersReportIt) {
    FakeDovirirReset();
    ScratchTempDir scratch;
    ASSERT_TRUE(scratch.Ok());
    const std::string aFile = scratch.File("a-file");
    ASSERT_TRUE(WriteWholeFile(aFile, "not a folder"));
    ReadOnlyFolder readOnly(scratch.File("read-only\\"));

    struct Case {
        const char* what;
        std::string temp;
        bool available;
    };
    const Case cases[] = {
        {"missing", scratch.File("missing\\"), true},
        {"a file", aFile + "\\", true},
        {"read only", scratch.File("read-only\\"), readOnly.Ok()},
        {"too long", scratch.Path() + std::string(300, 'd') + "\\", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.available) {
            ADD_FAILURE() << "could not make a read-only folder (chattr through Wine)";
            continue;
        }
        scratch.SetTemp(c.temp);
        RegRecord record;
        memset(&record, 0, sizeof record);
        FillSampleRegistration(&record);
        LoadRecordResources(&record, moduleInstance);
        EXPECT_NE(WriteModemFile(&record), 0);
        EXPECT_NE(PrintRegistration(&record), 0);
        EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_PRINT_FILE), 0) << "nothing to print";
    }
    // Only what the test made is there.
    std::vector<std::string> entries = FolderEntries(scratch.Path());
    EXPECT_EQ(entries.size(), 2u);
}

}  // namespace
