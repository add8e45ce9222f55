// Our DOVIRIR.dll's settings file (dovirir.ini beside the library): the code
// prefix it sets and the print-to-file folder that TalyPrintFile copies to.
// The tests write the settings file in the library's directory and remove
// it afterwards; they are the only tests here that do.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "supportlib/dovirir.h"

namespace {

std::string LibraryDirectory() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(GetModuleHandleA("DOVIRIR.dll"), path, sizeof path);
    std::string full(path, length);
    return full.substr(0, full.find_last_of("\\/") + 1);
}

std::string SettingsPath() { return LibraryDirectory() + "dovirir.ini"; }

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()),
                                         &written, NULL);
    CloseHandle(file);
    return ok && written == bytes.size();
}

bool ReadFileBytes(const std::string& path, std::string* bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    bytes->clear();
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, NULL) && got > 0) {
        bytes->append(chunk, got);
    }
    CloseHandle(file);
    return true;
}

// Names of the files in a folder, in no particular order.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            names.push_back(found.cFileName);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

void RemoveFolder(const std::string& folder) {
    for (const std::string& name : FilesIn(folder)) {
        DeleteFileA((folder + "\\" + name).c_str());
    }
    RemoveDirectoryA(folder.c_str());
}

// card-YYYYMMDD-HHMMSS-n.txt
bool IsCopyName(const std::string& name) {
    const char* p = name.c_str();
    if (strncmp(p, "card-", 5) != 0) {
        return false;
    }
    p += 5;
    for (int i = 0; i < 8; ++i, ++p) {
        if (*p < '0' || *p > '9') return false;
    }
    if (*p++ != '-') return false;
    for (int i = 0; i < 6; ++i, ++p) {
        if (*p < '0' || *p > '9') return false;
    }
    if (*p++ != '-') return false;
    if (*p < '1' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
    return strcmp(p, ".txt") == 0;
}

std::string CopyNameAt(const SYSTEMTIME& t, int n) {
    char name[64];
    snprintf(name, sizeof name, "card-%04u%02u%02u-%02u%02u%02u-%d.txt", t.wYear, t.wMonth, t.wDay,
             t.wHour, t.wMinute, t.wSecond, n);
    return name;
}

SYSTEMTIME SecondsLater(const SYSTEMTIME& t, int seconds) {
    FILETIME asFileTime;
    SystemTimeToFileTime(&t, &asFileTime);
    ULARGE_INTEGER ticks;
    ticks.LowPart = asFileTime.dwLowDateTime;
    ticks.HighPart = asFileTime.dwHighDateTime;
    ticks.QuadPart += static_cast<unsigned long long>(seconds) * 10000000ULL;
    asFileTime.dwLowDateTime = ticks.LowPart;
    asFileTime.dwHighDateTime = ticks.HighPart;
    SYSTEMTIME later;
    FileTimeToSystemTime(&asFileTime, &later);
    return later;
}

// Starts and ends every test without a settings file, and gives each test a
// print folder and a folder for the files it prints, both beside the library.
class LibrarySettings : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteFileA(SettingsPath().c_str());
        std::string tag = std::to_string(GetCurrentProcessId());
        printFolderName = "print-out-" + tag;
        printFolder = LibraryDirectory() + printFolderName;
        sourceFolder = LibraryDirectory() + "print-src-" + tag;
        RemoveFolder(printFolder);
        RemoveFolder(sourceFolder);
        ASSERT_TRUE(CreateDirectoryA(printFolder.c_str(), NULL));
        ASSERT_TRUE(CreateDirectoryA(sourceFolder.c_str(), NULL));
    }

    void TearDown() override {
        DeleteFileA(SettingsPath().c_str());
        RemoveFolder(printFolder);
        RemoveFolder(sourceFolder);
    }

    void WriteSettings(const std::string& text) { ASSERT_TRUE(WriteFileBytes(SettingsPath(), text)); }

    void UsePrintFolder(const std::string& folder) {
        WriteSettings("[Library]\r\nPrint Folder=" + folder + "\r\n");
    }

    std::string Source(const std::string& name, const std::string& bytes) {
        std::string path = sourceFolder + "\\" + name;
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }

    std::string CodePrefix() {
        char buffer[16];
        memset(buffer, 0x5A, sizeof buffer);
        EXPECT_EQ(TalyCodePrefix(buffer), 0);
        EXPECT_NE(memchr(buffer, '\0', DOVIRIR_CODE_PREFIX_BYTES), nullptr)
            << "terminated within 10 bytes";
        for (size_t i = DOVIRIR_CODE_PREFIX_BYTES; i < sizeof buffer; ++i) {
            EXPECT_EQ(buffer[i], 0x5A) << "byte " << i << " is beyond the caller's buffer";
        }
        buffer[DOVIRIR_CODE_PREFIX_BYTES - 1] = '\0';
        return buffer;
    }

    std::string printFolderName;
    std::string printFolder;
    std::string sourceFolder;
};

// --- Code prefix ---------------------------------------------------------

struct PrefixCase {
    const char* settings;  // nullptr: no settings file
    const char* expected;
};

const PrefixCase kPrefixCases[] = {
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
    for (const PrefixCase& c : kPrefixCases) {
        if (c.settings != nullptr) {
            WriteSettings(c.settings);
        } else {
            DeleteFileA(SettingsPath().c_str());
        }
        EXPECT_EQ(CodePrefix(), c.expected) << "settings: " << (c.settings ? c.settings : "(none)");
    }
}

TEST_F(LibrarySettings, CodePrefixFollowsAChangedOrRemovedFile) {
    WriteSettings("[Library]\nCode Prefix=ONE\n");
    EXPECT_EQ(CodePrefix(), "ONE");
    WriteSettings("[Library]\nCode Prefix=TWO\n");
    EXPECT_EQ(CodePrefix(), "TWO");
    ASSERT_TRUE(DeleteFileA(SettingsPath().c_str()));
    EXPECT_EQ(CodePrefix(), "TF1");
}

TEST_F(LibrarySettings, CodePrefixRefusesANullBuffer) { EXPECT_NE(TalyCodePrefix(NULL), 0); }

// --- Printing to the print folder ----------------------------------------

std::string MixedBytes(size_t size) {
    std::string bytes;
    for (size_t i = 0; i < size; ++i) {
        bytes.push_back(static_cast<char>((i * 7 + 3) & 0xFF));
    }
    return bytes;
}

TEST_F(LibrarySettings, PrintCopiesTheFileByteForByte) {
    UsePrintFolder(printFolder);
    const std::string contents[] = {
        "Name: Ann Example\n\rCity: Springfield\n\r",
        std::string("line\r\nwith\0zero\tand \xE9\xFF bytes\r\n", 31),
        "",
        MixedBytes(100000),  // more than one read of the copy loop
    };
    for (const std::string& bytes : contents) {
        RemoveFolder(printFolder);
        ASSERT_TRUE(CreateDirectoryA(printFolder.c_str(), NULL));
        std::string source = Source("talyfrm.prt", bytes);

        ASSERT_EQ(TalyPrintFile(source.c_str(), 1), 0) << bytes.size() << " bytes";

        std::vector<std::string> copies = FilesIn(printFolder);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(IsCopyName(copies[0])) << copies[0];
        std::string copied;
        ASSERT_TRUE(ReadFileBytes(printFolder + "\\" + copies[0], &copied));
        EXPECT_EQ(copied == bytes, true) << bytes.size() << " bytes in, " << copied.size() << " out";
        std::string left;
        ASSERT_TRUE(ReadFileBytes(source, &left));
        EXPECT_EQ(left == bytes, true) << "the file to print stays as it was";
    }
}

TEST_F(LibrarySettings, PrintNeverOverwritesAnEarlierCopy) {
    UsePrintFolder(printFolder);
    // The copies that prints during the next few seconds would be given first.
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::vector<std::string> earlier;
    for (int s = 0; s < 3; ++s) {
        std::string name = CopyNameAt(SecondsLater(now, s), 1);
        ASSERT_TRUE(WriteFileBytes(printFolder + "\\" + name, "EARLIER"));
        earlier.push_back(name);
    }
    std::string source = Source("talyfrm.prt", "CARD\n\r");
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(TalyPrintFile(source.c_str(), 1), 0) << "print " << i;
    }

    std::vector<std::string> files = FilesIn(printFolder);
    EXPECT_EQ(files.size(), earlier.size() + 3);
    for (const std::string& name : files) {
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(printFolder + "\\" + name, &bytes));
        bool isEarlier = false;
        for (const std::string& e : earlier) {
            isEarlier = isEarlier || e == name;
        }
        EXPECT_TRUE(IsCopyName(name)) << name;
        EXPECT_EQ(bytes, isEarlier ? "EARLIER" : "CARD\n\r") << name;
    }
}

TEST_F(LibrarySettings, PrintFolderMayBeGivenRelativeToTheLibrary) {
    UsePrintFolder(printFolderName);
    std::string source = Source("talyfrm.prt", "RELATIVE");
    ASSERT_EQ(TalyPrintFile(source.c_str(), 1), 0);
    std::vector<std::string> copies = FilesIn(printFolder);
    ASSERT_EQ(copies.size(), 1u);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(printFolder + "\\" + copies[0], &bytes));
    EXPECT_EQ(bytes, "RELATIVE");
}

TEST_F(LibrarySettings, TheSourcesNameAndFolderDoNotChooseTheCopy) {
    UsePrintFolder(printFolder);
    // A source named like a copy, reached through a detour in its path.
    std::string source = Source("card-20990101-000000-1.txt", "ONLY BYTES COUNT");
    std::string detour = printFolder + "\\..\\" + sourceFolder.substr(sourceFolder.find_last_of('\\') + 1) +
                         "\\card-20990101-000000-1.txt";
    ASSERT_EQ(TalyPrintFile(detour.c_str(), 1), 0);

    std::vector<std::string> copies = FilesIn(printFolder);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(copies[0], "card-20990101-000000-1.txt");
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(printFolder + "\\" + copies[0], &bytes));
    EXPECT_EQ(bytes, "ONLY BYTES COUNT");
    EXPECT_EQ(FilesIn(sourceFolder).size(), 1u) << "nothing is written beside the source";
}

// Failure codes of TalyPrintFile.
const LONG kNoPrintFolder = 1;
const LONG kPrintFolderMissing = 2;
const LONG kSourceUnreadable = 3;

struct PrintFailure {
    const char* what;
    std::string settings;  // "" : no settings file
    const char* source;    // name in the source folder; nullptr: a null path
    bool createSource;
    LONG expected;
};

TEST_F(LibrarySettings, PrintFailsWithoutAUsableFolderOrSource) {
    std::string existingFile = sourceFolder + "\\not-a-folder.txt";
    const PrintFailure failures[] = {
        {"no settings file", "", "card.prt", true, kNoPrintFolder},
        {"no Print Folder key", "[Library]\nCode Prefix=AB\n", "card.prt", true, kNoPrintFolder},
        {"empty Print Folder", "[Library]\nPrint Folder=\n", "card.prt", true, kNoPrintFolder},
        {"Print Folder in another section", "[Other]\nPrint Folder=" + printFolder + "\n",
         "card.prt", true, kNoPrintFolder},
        {"missing folder", "[Library]\nPrint Folder=" + printFolder + "\\missing\n", "card.prt",
         true, kPrintFolderMissing},
        {"missing relative folder", "[Library]\nPrint Folder=no-such-print-folder\n", "card.prt",
         true, kPrintFolderMissing},
        {"folder is a file", "[Library]\nPrint Folder=" + existingFile + "\n", "card.prt", true,
         kPrintFolderMissing},
        {"missing source", "[Library]\nPrint Folder=" + printFolder + "\n", "missing.prt", false,
         kSourceUnreadable},
        {"null source", "[Library]\nPrint Folder=" + printFolder + "\n", nullptr, false,
         kSourceUnreadable},
    };
    ASSERT_TRUE(WriteFileBytes(existingFile, "x"));
    for (const PrintFailure& f : failures) {
        if (f.settings.empty()) {
            DeleteFileA(SettingsPath().c_str());
        } else {
            WriteSettings(f.settings);
        }
        std::string source = f.source ? sourceFolder + "\\" + f.source : "";
        if (f.createSource) {
            ASSERT_TRUE(WriteFileBytes(source, "CARD"));
        }
        EXPECT_EQ(TalyPrintFile(f.source ? source.c_str() : NULL, 1), f.expected) << f.what;
        EXPECT_TRUE(FilesIn(printFolder).empty()) << f.what;
    }
    UsePrintFolder(printFolder);
    EXPECT_EQ(TalyPrintFile("", 1), kSourceUnreadable) << "empty source path";
    EXPECT_EQ(TalyPrintFile(sourceFolder.c_str(), 1), kSourceUnreadable) << "a folder as source";
    EXPECT_TRUE(FilesIn(printFolder).empty());
}

}  // namespace
