// The product part of the registration record: string resources, the module
// and temporary directories, the support library's code prefix and
// product.ini, in the order the registration flow prepares them.
#include <gtest/gtest.h>

#include <windows.h>

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "state/module_state.h"
#include "fake_dovirir.h"
#include "fixed_text.h"
#include "record/insert_argument_text.h"
#include "record/directories.h"
#include "record/path_completion_text.h"
#include "record/product_config.h"
#include "record/record_resources.h"
#include "resource_script.h"
#include "resources/resource.h"
#include "record/reg_record.h"

namespace {

std::string ProgramDirectory() {
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string program(path, length);
    return program.substr(0, program.find_last_of('\\') + 1);
}

std::string TempPath() {
    char path[MAX_PATH + 1] = {};
    DWORD length = GetTempPathA(sizeof path, path);
    return std::string(path, length);
}

// A folder of its own under the temporary directory, removed with its
// files afterwards.
class TempFolder {
public:
    TempFolder() {
        static int folders = 0;
        path = TempPath() + "tf-product-config-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(++folders) + "\\";
        ok = CreateDirectoryA(path.c_str(), NULL) != 0;
    }
    ~TempFolder() {
        for (const std::string& file : files) {
            DeleteFileA(file.c_str());
        }
        RemoveDirectoryA(path.c_str());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Ok() const { return ok; }
    std::string File(const char* name) const { return path + name; }

    std::string Write(const char* name, const std::string& content) {
        std::string file = File(name);
        FILE* out = fopen(file.c_str(), "wb");
        if (out != nullptr) {
            fwrite(content.data(), 1, content.size(), out);
            fclose(out);
            files.push_back(file);
        }
        return file;
    }

private:
    std::string path;
    std::vector<std::string> files;
    bool ok = false;
};

// A zero-filled record of the module, as Tallyform_Register allocates it.
std::unique_ptr<RegRecord> FreshRecord() {
    std::unique_ptr<RegRecord> record(new RegRecord);
    memset(record.get(), 0, sizeof *record);
    return record;
}

std::string ProductIni(const std::vector<std::pair<std::string, std::string>>& keys,
                       const char* section = "Product Info") {
    std::string text = std::string("[") + section + "]\r\n";
    for (const auto& key : keys) {
        text += key.first + "=" + key.second + "\r\n";
    }
    return text;
}

class ProductConfig : public testing::Test {
protected:
    void SetUp() override {
        FakeDovirirReset();
        ASSERT_TRUE(folder.Ok());
        record = FreshRecord();
    }

    // The flow's order, with product.ini taken from the test's folder: the
    // first LoadRecordResources names the file beside the module, which the
    // test replaces by its own.
    void PrepareLikeTheFlow(const std::string& productIni) {
        LoadRecordResources(record.get(), moduleInstance);
        Put(record->productIniPath, productIni);
        ASSERT_EQ(ReadProductConfig(record.get()), 1);
        LoadRecordResources(record.get(), moduleInstance);
    }

    TempFolder folder;
    std::unique_ptr<RegRecord> record;
};

TEST_F(ProductConfig, WithoutProductIniEveryKeyHasItsDefault) {
    PrepareLikeTheFlow(folder.File("product.ini"));

    EXPECT_STREQ(record->productId, "BRW");
    EXPECT_STREQ(record->productName, "NA");
    EXPECT_EQ(record->regFilePath, ProgramDirectory() + "REG.INI");
    EXPECT_STREQ(record->faxNumber, DefaultProductInfo.faxNumber);
    EXPECT_STREQ(record->regNumber, DefaultProductInfo.regNumber);
    EXPECT_STREQ(record->address1, DefaultProductInfo.address1);
    EXPECT_STREQ(record->address2, DefaultProductInfo.address2);
    // The maker's numbers and address are real settings, not blanks.
    for (const char* value : {DefaultProductInfo.faxNumber, DefaultProductInfo.regNumber,
                              DefaultProductInfo.address1, DefaultProductInfo.address2}) {
        EXPECT_GT(strlen(value), 0u);
    }
}

TEST_F(ProductConfig, ProductIniWithoutTheSectionGivesTheDefaults) {
    PrepareLikeTheFlow(folder.Write(
        "product.ini", ProductIni({{"Product ID", "XYZ"}, {"Product Name", "Elsewhere"}}, "Other Section")));
    EXPECT_STREQ(record->productId, "BRW");
    EXPECT_STREQ(record->productName, "NA");
    EXPECT_EQ(record->regFilePath, ProgramDirectory() + "REG.INI");
}

TEST_F(ProductConfig, KeysThatAreMissingKeepTheirDefaults) {
    PrepareLikeTheFlow(folder.Write(
        "product.ini", ProductIni({{"Product Name", "Testbed Racer"}, {"Reg Num", "8005550199"}})));
    EXPECT_STREQ(record->productName, "Testbed Racer");
    EXPECT_STREQ(record->regNumber, "8005550199");
    EXPECT_STREQ(record->productId, "BRW");
    EXPECT_STREQ(record->faxNumber, DefaultProductInfo.faxNumber);
    EXPECT_STREQ(record->address1, DefaultProductInfo.address1);
    EXPECT_STREQ(record->address2, DefaultProductInfo.address2);
    EXPECT_EQ(record->regFilePath, ProgramDirectory() + "REG.INI");
}

struct KeyCase {
    const char* key;
    size_t fieldOffset;
    size_t capacity;
};

const KeyCase Keys[] = {
    {"Product ID", offsetof(RegRecord, productId), PRODUCT_ID_BYTES},
    {"Product Name", offsetof(RegRecord, productName), PRODUCT_NAME_BYTES},
    {"Fax Num", offsetof(RegRecord, faxNumber), FAX_NUMBER_BYTES},
    {"Reg Num", offsetof(RegRecord, regNumber), REG_NUMBER_BYTES},
    {"Address1", offsetof(RegRecord, address1), ADDRESS_LINE_BYTES},
    {"Address2", offsetof(RegRecord, address2), ADDRESS_LINE_BYTES},
};

const char* Field(const RegRecord& record, const KeyCase& key) {
    return reinterpret_cast<const char*>(&record) + key.fieldOffset;
}

// A distinct text of the given length for each key, so that a value that
// lands in the wrong field shows.
std::string ValueOf(const KeyCase& key, size_t length) {
    std::string value;
    for (size_t i = 0; value.size() < length; ++i) {
        value += static_cast<char>(key.key[i % strlen(key.key)] == ' ' ? '_' : key.key[i % strlen(key.key)]);
        value += static_cast<char>('0' + i % 10);
    }
    return value.substr(0, length);
}

TEST_F(ProductConfig, LongValuesAreCutToCapacityMinusOne) {
    // Product ID of five characters, Product Name of sixty, the others ten
    // characters over their fields.
    std::vector<std::pair<std::string, std::string>> keys;
    for (const KeyCase& key : Keys) {
        size_t length = key.capacity == PRODUCT_ID_BYTES ? 5 : key.capacity + 10;
        keys.push_back({key.key, ValueOf(key, length)});
    }
    PrepareLikeTheFlow(folder.Write("product.ini", ProductIni(keys)));

    for (const KeyCase& key : Keys) {
        EXPECT_EQ(Field(*record, key), ValueOf(key, key.capacity - 1)) << key.key;
    }
}

TEST_F(ProductConfig, ValuesThatFillTheFieldExactlyAreKeptWhole) {
    std::vector<std::pair<std::string, std::string>> keys;
    for (const KeyCase& key : Keys) {
        keys.push_back({key.key, ValueOf(key, key.capacity - 1)});
    }
    PrepareLikeTheFlow(folder.Write("product.ini", ProductIni(keys)));

    for (const KeyCase& key : Keys) {
        EXPECT_EQ(Field(*record, key), ValueOf(key, key.capacity - 1)) << key.key;
    }
}

TEST_F(ProductConfig, FiveCharacterProductIdKeepsItsFirstThree) {
    PrepareLikeTheFlow(folder.Write("product.ini", ProductIni({{"Product ID", "QRSTU"}})));
    EXPECT_STREQ(record->productId, "QRS");
}

TEST_F(ProductConfig, RegFileIsCompletedWithTheModuleDirectory) {
    PrepareLikeTheFlow(folder.Write("product.ini", ProductIni({{"Reg File", "%1custom.ini"}})));
    EXPECT_EQ(record->regFilePath, ProgramDirectory() + "custom.ini");

    // A further preparation changes nothing: the path holds no placeholder.
    LoadRecordResources(record.get(), moduleInstance);
    EXPECT_EQ(record->regFilePath, ProgramDirectory() + "custom.ini");
}

TEST_F(ProductConfig, LoadRecordResourcesFillsPrefixTemplatesMakerAndDirectories) {
    snprintf(FakeDovirirGetScript()->codePrefix, sizeof FakeDovirirGetScript()->codePrefix, "%s", "PX42");
    LoadRecordResources(record.get(), moduleInstance);

    EXPECT_STREQ(record->codePrefix, "PX42");
    EXPECT_EQ(FakeDovirirCountOf(30), 1);
    EXPECT_STREQ(record->printFilePath, "%1talyfrm.prt");
    EXPECT_EQ(record->modemFilePath, TempPath() + "talyfrm.mdm");
    EXPECT_EQ(record->productIniPath, ProgramDirectory() + "product.ini");
    EXPECT_EQ(record->makerName, ScriptString(IDS_MAKER_NAME));
    char directory[DIRECTORY_BYTES];
    GetModuleDirectory(moduleInstance, directory, sizeof directory);
    EXPECT_EQ(directory, ProgramDirectory());
    GetTempDirectory(directory, sizeof directory);
    EXPECT_EQ(directory, TempPath());
    // Nothing of product.ini yet: the first call only names the file.
    EXPECT_STREQ(record->productName, "");
    EXPECT_STREQ(record->regFilePath, "");
}

// The maker's name and capitals form: the built-in name where product.ini
// names none (or an empty one), the file's otherwise, cut like every value;
// both stay through the flow's second load of the resources.
TEST_F(ProductConfig, MakerNameAndCapitalsComeFromProductIniWhenGiven) {
    const std::string builtIn = ScriptString(IDS_MAKER_NAME);
    const std::string longName(60, 'n');
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> keys;
        std::string makerName;
        std::string makerCapitals;
    } cases[] = {
        {"none", {{"Product Name", "Testbed Racer"}}, builtIn, ""},
        {"name", {{"Maker Name", "Lunar Works Ltd."}}, "Lunar Works Ltd.", ""},
        {"both", {{"Maker Name", "Lunar Works"}, {"Maker Capitals", "LUNAR"}}, "Lunar Works", "LUNAR"},
        {"empty name", {{"Maker Name", ""}, {"Maker Capitals", "ACME"}}, builtIn, "ACME"},
        {"long", {{"Maker Name", longName}}, longName.substr(0, MAKER_NAME_BYTES - 1), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record = FreshRecord();
        PrepareLikeTheFlow(folder.Write("product.ini", ProductIni(c.keys)));
        EXPECT_EQ(record->makerName, c.makerName);
        EXPECT_EQ(record->makerCapitals, c.makerCapitals);
    }
}

TEST_F(ProductConfig, CodePrefixStaysWithinItsField) {
    // The double hands over up to nine characters and a terminator.
    snprintf(FakeDovirirGetScript()->codePrefix, sizeof FakeDovirirGetScript()->codePrefix, "%s",
             "ABCDEFGHIJKLMNO");
    LoadRecordResources(record.get(), moduleInstance);
    EXPECT_STREQ(record->codePrefix, "ABCDEFGHI");
    EXPECT_EQ(record->modemFilePath, TempPath() + "talyfrm.mdm");
}

TEST_F(ProductConfig, TheFlowsThreeCallsGiveTheCompleteProductPart) {
    snprintf(FakeDovirirGetScript()->codePrefix, sizeof FakeDovirirGetScript()->codePrefix, "%s", "TF");
    std::string ini = folder.Write("product.ini", ProductIni({{"Product ID", "ZAP"},
                                                              {"Product Name", "Testbed Racer"},
                                                              {"Reg File", "%1racer.ini"},
                                                              {"Fax Num", "555-0100"},
                                                              {"Reg Num", "8005550100"},
                                                              {"Address1", "1 Main St"},
                                                              {"Address2", "Springfield"}}));
    PrepareLikeTheFlow(ini);

    EXPECT_STREQ(record->codePrefix, "TF");
    EXPECT_EQ(FakeDovirirCountOf(30), 2);
    EXPECT_STREQ(record->productId, "ZAP");
    EXPECT_STREQ(record->productName, "Testbed Racer");
    EXPECT_EQ(record->regFilePath, ProgramDirectory() + "racer.ini");
    EXPECT_STREQ(record->faxNumber, "555-0100");
    EXPECT_STREQ(record->regNumber, "8005550100");
    EXPECT_STREQ(record->address1, "1 Main St");
    EXPECT_STREQ(record->address2, "Springfield");
    EXPECT_EQ(record->makerName, ScriptString(IDS_MAKER_NAME));
    EXPECT_STREQ(record->printFilePath, "%1talyfrm.prt");
    EXPECT_EQ(record->modemFilePath, TempPath() + "talyfrm.mdm");
    EXPECT_EQ(record->productIniPath, ProgramDirectory() + "product.ini");

    // The second call repeats the first one's work with the same results.
    std::unique_ptr<RegRecord> once = FreshRecord();
    LoadRecordResources(once.get(), moduleInstance);
    EXPECT_STREQ(record->codePrefix, once->codePrefix);
    EXPECT_STREQ(record->printFilePath, once->printFilePath);
    EXPECT_STREQ(record->modemFilePath, once->modemFilePath);
    EXPECT_STREQ(record->productIniPath, once->productIniPath);
    EXPECT_STREQ(record->makerName, once->makerName);
}

// TMP and TEMP pointed elsewhere for one test, and put back afterwards.
class TempVariables {
public:
    TempVariables() {
        for (int i = 0; i < 2; ++i) {
            char value[32768];
            DWORD length = GetEnvironmentVariableA(Names[i], value, sizeof value);
            had[i] = length > 0 && length < sizeof value;
            saved[i] = had[i] ? std::string(value, length) : std::string();
        }
    }
    ~TempVariables() {
        for (int i = 0; i < 2; ++i) {
            SetEnvironmentVariableA(Names[i], had[i] ? saved[i].c_str() : NULL);
        }
    }
    TempVariables(const TempVariables&) = delete;
    TempVariables& operator=(const TempVariables&) = delete;

    void Set(const std::string& value) const {
        SetEnvironmentVariableA("TMP", value.c_str());
        SetEnvironmentVariableA("TEMP", value.c_str());
    }

private:
    static constexpr const char* Names[2] = {"TMP", "TEMP"};
    bool had[2] = {};
    std::string saved[2];
};

// A syntactically valid directory of the given length, backslash included.
std::string LongDirectory(size_t length) {
    std::string directory = "C:\\";
    while (directory.size() < length) {
        size_t room = length - directory.size();
        size_t part = room > 41 ? 40 : room - 1;
        if (room - part - 1 == 1) {
            --part;  // leave room for a component of at least one character
        }
        directory += std::string(part, static_cast<char>('a' + directory.size() % 26)) + "\\";
    }
    return directory;
}

TEST(ProductConfigTemp, TemporaryDirectoryTooLongLeavesTheModemFileIncomplete) {
    FakeDovirirReset();
    // "talyfrm.mdm" has 11 characters; the path has room for 259. From 255
    // characters on, the temporary path does not fit the 255 bytes it is
    // read with, and nothing may complete the template then either: an empty
    // directory would turn it into a name relative to the current directory.
    struct LengthCase {
        size_t directoryLength;
        bool completes;
    };
    const LengthCase cases[] = {{248, true},  {249, false}, {250, false}, {254, false},
                                {255, false}, {256, false}, {258, false}};
    for (const LengthCase& c : cases) {
        std::string directory = LongDirectory(c.directoryLength);
        ASSERT_EQ(directory.size(), c.directoryLength);
        SCOPED_TRACE("temporary directory of " + std::to_string(directory.size()) + " characters");
        TempVariables variables;
        variables.Set(directory);
        ASSERT_EQ(TempPath(), directory) << "the temporary path does not follow TMP";

        std::unique_ptr<RegRecord> record = FreshRecord();
        LoadRecordResources(record.get(), moduleInstance);
        if (c.completes) {
            EXPECT_EQ(record->modemFilePath, directory + "talyfrm.mdm");
            EXPECT_EQ(strlen(record->modemFilePath), 259u);
            EXPECT_FALSE(HasPlaceholder(record->modemFilePath, 1));
        } else {
            // Not completed: left empty, so that no file operation can use
            // it, neither as the template nor as a name relative to the
            // current directory.
            EXPECT_STREQ(record->modemFilePath, "");
        }
        // The module's own paths do not depend on it.
        EXPECT_EQ(record->productIniPath, ProgramDirectory() + "product.ini");
    }
}

// A folder whose name holds "%1" is a folder like any other: a path is
// complete when its completion succeeded, whatever the result holds. So
// product.ini in a module folder of that name is read, and the record
// file's path in a temporary folder of that name is kept.
TEST(ProductConfigPlaceholderFolder, AFolderNamedWithThePlaceholderIsAFolderLikeAnyOther) {
    FakeDovirirReset();
    TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string directory = folder.File("x%1y\\");
    ASSERT_TRUE(CreateDirectoryA(directory.c_str(), NULL));
    const std::string ini =
        folder.Write("x%1y\\product.ini", ProductIni({{"Product Name", "Testbed Racer"}}));

    std::unique_ptr<RegRecord> record = FreshRecord();
    Put(record->productIniPath, "%1product.ini");
    ASSERT_EQ(CompletePath(record->productIniPath, directory.c_str()), 1);
    EXPECT_EQ(record->productIniPath, ini);
    ASSERT_EQ(ReadProductConfig(record.get()), 1);
    EXPECT_STREQ(record->productName, "Testbed Racer");

    {
        TempVariables variables;
        variables.Set(directory);
        std::unique_ptr<RegRecord> prepared = FreshRecord();
        LoadRecordResources(prepared.get(), moduleInstance);
        EXPECT_EQ(prepared->modemFilePath, directory + "talyfrm.mdm");
    }
    DeleteFileA(ini.c_str());
    RemoveDirectoryA(directory.c_str());
}

// A completion that does not fit, or has no directory, leaves the template
// as it was and says so.
TEST(ProductConfigPlaceholderFolder, CompletePathTellsWhetherItCompleted) {
    char path[PATH_BYTES] = "%1talyfrm.mdm";
    EXPECT_EQ(CompletePath(path, ""), 0);
    EXPECT_STREQ(path, "%1talyfrm.mdm");
    const std::string tooLong = "C:\\" + std::string(250, 'd') + "\\";
    EXPECT_EQ(CompletePath(path, tooLong.c_str()), 0);
    EXPECT_STREQ(path, "%1talyfrm.mdm");
    EXPECT_EQ(CompletePath(path, "C:\\T%1\\"), 1);
    EXPECT_STREQ(path, "C:\\T%1\\talyfrm.mdm");
}

}  // namespace
