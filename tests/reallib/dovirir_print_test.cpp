// Printing with our DOVIRIR.dll through the Windows print system of Wine,
// to the private print server of tests/print/cups-private.sh: its PDF queue
// keeps, for every job, the PDF, the job's title and the PDF's text laid out
// in columns (see that script). CTest starts the server, points CUPS_SERVER
// at it and names its jobs folder in TALLYFORM_PRINT_JOBS (a Unix path).
//
// The suites NoPrinter and RefusingQueue run in processes of their own
// whose CUPS_SERVER leads to a server without queues or to none at all, or
// to one whose queue refuses every job: Wine reads the list of printers
// once, when a process starts.
//
// The tests write the settings file beside the library and remove it
// afterwards; they run alone (no other test at the same time), so no other
// process reads or writes it meanwhile.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "library_settings.h"
#include "supportlib/dovirir.h"
#include "wait_until.h"

#include <winspool.h>

namespace {

// Results of TalyPrintFile.
const LONG PRINTED = 0;
const LONG NO_PRINTER = 1;
const LONG COPY_FOLDER_MISSING = 2;
const LONG SOURCE_UNREADABLE = 3;
const LONG JOB_FAILED = 5;

const char Queue[] = "Tallyform-PDF";
// The page: A4 (595 x 842 points), margins of 54 points, 10-point cells of
// 6 points: the text starts in column 9 of the laid-out text.
const double PAGE_WIDTH = 595.0;
const double PAGE_HEIGHT = 842.0;
const double MARGIN = 54.0;
const size_t MARGIN_COLUMNS = 9;

// What the print tests read is opened with write sharing too: a file that
// another handle still writes can be read.
const DWORD READ_SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE;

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
        if (*p < '0' || *p > '9')
            return false;
    }
    if (*p++ != '-')
        return false;
    for (int i = 0; i < 6; ++i, ++p) {
        if (*p < '0' || *p > '9')
            return false;
    }
    if (*p++ != '-')
        return false;
    if (*p < '1' || *p > '9')
        return false;
    while (*p >= '0' && *p <= '9')
        ++p;
    return strcmp(p, ".txt") == 0;
}

std::string CopyNameAt(const SYSTEMTIME& t, int n) {
    char name[64];
    snprintf(name, sizeof name, "card-%04u%02u%02u-%02u%02u%02u-%d.txt", t.wYear, t.wMonth, t.wDay, t.wHour,
             t.wMinute, t.wSecond, n);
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

// --- The jobs of the private queue ----------------------------------------

// The Windows path of a Unix folder, through Wine's own mapping.
std::string WindowsPathOf(const std::string& unixPath) {
    typedef WCHAR*(CDECL * DosFileName)(const char*);
    DosFileName toDos = reinterpret_cast<DosFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
    if (toDos == nullptr) {
        return std::string();
    }
    WCHAR* wide = toDos(unixPath.c_str());
    if (wide == nullptr) {
        return std::string();
    }
    char path[MAX_PATH * 2];
    int length = WideCharToMultiByte(CP_ACP, 0, wide, -1, path, sizeof path, NULL, NULL);
    HeapFree(GetProcessHeap(), 0, wide);
    return length > 0 ? std::string(path) : std::string();
}

std::string JobsFolder() {
    char value[1024];
    DWORD length = GetEnvironmentVariableA("TALLYFORM_PRINT_JOBS", value, sizeof value);
    if (length == 0 || length >= sizeof value) {
        return std::string();
    }
    return WindowsPathOf(std::string(value, length));
}

// Numbers of the jobs the queue has finished.
std::set<long> FinishedJobs(const std::string& folder) {
    std::set<long> jobs;
    for (const std::string& name : FilesIn(folder)) {
        long number = 0;
        char rest[16] = "";
        if (sscanf(name.c_str(), "job-%ld.%15s", &number, rest) == 2 && strcmp(rest, "done") == 0) {
            jobs.insert(number);
        }
    }
    return jobs;
}

struct Word {
    double xMin, yMin, xMax, yMax;
    std::string text;
};

// One finished job: its title, its pages as lines of text (the left margin
// taken off), and the words of each page with their boxes in points.
struct PrintedJob {
    long number = 0;
    std::string title;
    std::vector<std::vector<std::string>> pages;
    std::vector<std::vector<Word>> words;
    std::string marginFault;  // a line with text inside the left margin
};

double Attribute(const std::string& tag, const char* name) {
    size_t at = tag.find(std::string(name) + "=\"");
    return at == std::string::npos ? -1.0 : atof(tag.c_str() + at + strlen(name) + 2);
}

// The words of pdftotext -bbox output, page by page.
std::vector<std::vector<Word>> ParseWords(const std::string& html) {
    std::vector<std::vector<Word>> pages;
    size_t at = 0;
    while ((at = html.find('<', at)) != std::string::npos) {
        size_t end = html.find('>', at);
        if (end == std::string::npos)
            break;
        std::string tag = html.substr(at, end - at + 1);
        if (tag.compare(0, 5, "<page") == 0) {
            pages.emplace_back();
        } else if (tag.compare(0, 5, "<word") == 0 && !pages.empty()) {
            size_t close = html.find("</word>", end);
            Word word = {Attribute(tag, "xMin"), Attribute(tag, "yMin"), Attribute(tag, "xMax"),
                         Attribute(tag, "yMax"), html.substr(end + 1, close - end - 1)};
            pages.back().push_back(word);
        }
        at = end + 1;
    }
    return pages;
}

bool ReadJob(const std::string& folder, long number, PrintedJob* job) {
    std::string base = folder + "\\job-" + std::to_string(number);
    std::string text, bbox;
    job->number = number;
    if (!ReadFileBytes(base + ".title", &job->title, READ_SHARING) ||
        !ReadFileBytes(base + ".txt", &text, READ_SHARING) ||
        !ReadFileBytes(base + ".bbox", &bbox, READ_SHARING)) {
        return false;
    }
    job->words = ParseWords(bbox);
    // pdftotext ends every page with a form feed; a page's leading blank
    // lines are not kept (it does not know where the text area begins).
    size_t start = 0;
    while (start < text.size()) {
        size_t feed = text.find('\f', start);
        if (feed == std::string::npos)
            feed = text.size();
        std::string page = text.substr(start, feed - start);
        std::vector<std::string> lines;
        size_t lineStart = 0;
        while (lineStart < page.size()) {
            size_t newline = page.find('\n', lineStart);
            if (newline == std::string::npos)
                newline = page.size();
            std::string line = page.substr(lineStart, newline - lineStart);
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            if (!line.empty()) {
                if (line.size() <= MARGIN_COLUMNS || line.find_first_not_of(' ') < MARGIN_COLUMNS) {
                    job->marginFault = line;
                } else {
                    line = line.substr(MARGIN_COLUMNS);
                }
            }
            lines.push_back(line);
            lineStart = newline + 1;
        }
        while (!lines.empty() && lines.back().empty())
            lines.pop_back();
        job->pages.push_back(lines);
        start = feed + 1;
    }
    return true;
}

std::vector<std::string> AllLines(const PrintedJob& job) {
    std::vector<std::string> all;
    for (const auto& page : job.pages) {
        all.insert(all.end(), page.begin(), page.end());
    }
    return all;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += "[" + line + "]\n";
    }
    return text;
}

// Splits text at "\n" into the expected lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Starts and ends every test without a settings file, and gives each test a
// copy folder and a folder for the files it prints, both beside the library.
class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteFileA(LibrarySettingsFile().c_str());
        std::string tag = std::to_string(GetCurrentProcessId());
        copyFolderName = "print-out-" + tag;
        copyFolder = LibraryFolder() + copyFolderName;
        sourceFolder = LibraryFolder() + "print-src-" + tag;
        RemoveFolder(copyFolder);
        RemoveFolder(sourceFolder);
        ASSERT_TRUE(CreateDirectoryA(copyFolder.c_str(), NULL));
        ASSERT_TRUE(CreateDirectoryA(sourceFolder.c_str(), NULL));
    }

    void TearDown() override {
        DeleteFileA(LibrarySettingsFile().c_str());
        RemoveFolder(copyFolder);
        RemoveFolder(sourceFolder);
    }

    void WriteSettings(const std::string& text) { ASSERT_TRUE(WriteWholeFile(LibrarySettingsFile(), text)); }

    void UseCopyFolder(const std::string& folder) {
        WriteSettings("[Library]\r\nPrint Folder=" + folder + "\r\n");
    }

    std::string Source(const std::string& name, const std::string& bytes) {
        std::string path = sourceFolder + "\\" + name;
        EXPECT_TRUE(WriteWholeFile(path, bytes));
        return path;
    }

    std::string copyFolderName;
    std::string copyFolder;
    std::string sourceFolder;
};

// Tests with the PDF queue as the default printer.
class PrintToQueue : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        jobs = JobsFolder();
        ASSERT_FALSE(jobs.empty()) << "TALLYFORM_PRINT_JOBS names the private queue's jobs folder";
        known = FinishedJobs(jobs);
        char name[256];
        DWORD size = sizeof name;
        ASSERT_TRUE(GetDefaultPrinterA(name, &size) && strcmp(name, Queue) == 0)
            << "Wine does not have the private queue as its default printer: is CUPS_SERVER "
               "set, and was no other Wine process that prints alive when this one started?";
    }

    // Waits for the next job, which must be the only new one, and reads it.
    ::testing::AssertionResult NextJob(PrintedJob* job) {
        std::set<long> now;
        WaitUntil(
            [&] {
                now = FinishedJobs(jobs);
                return now.size() > known.size();
            },
            30000, 50);
        std::vector<long> added;
        std::set_difference(now.begin(), now.end(), known.begin(), known.end(), std::back_inserter(added));
        known = now;
        if (added.empty()) {
            return ::testing::AssertionFailure() << "no job reached the queue within 30 s";
        }
        if (added.size() > 1) {
            return ::testing::AssertionFailure() << added.size() << " jobs for one print";
        }
        if (!ReadJob(jobs, added[0], job)) {
            return ::testing::AssertionFailure() << "job " << added[0] << " cannot be read";
        }
        return ::testing::AssertionSuccess();
    }

    // Prints bytes and reads the one job it made.
    ::testing::AssertionResult Print(const std::string& bytes, PrintedJob* job) {
        std::string source = Source("talyfrm.prt", bytes);
        LONG result = TalyPrintFile(source.c_str(), 1);
        if (result != PRINTED) {
            return ::testing::AssertionFailure() << "TalyPrintFile gave " << result;
        }
        return NextJob(job);
    }

    // No job arrives within a while.
    bool NoNewJob() {
        Sleep(1500);
        return FinishedJobs(jobs) == known;
    }

    std::string jobs;
    std::set<long> known;
};

// --- The printed text -------------------------------------------------------

// A registration card as the registration writes it, lines ending in LF CR,
// with an accented name and a few tabs.
const char Card[] =
    "\n\r"
    "    Sample Product\n\r"
    "    Registration Information                 Today's date: 12/24/26\n\r"
    "\n\r"
    "Please mail this Registration Information to BRELLWICK:\n\r"
    "\n\r"
    "             Product code: TF1SAMPLE-01\n\r"
    "               First name: Zo\xEB\n\r"
    "                Last name: M\xFCller\n\r"
    "Tabbed:\tone\ttwo\t\tfour\n\r"
    "12345678\t9\n\r"
    "                     Code: 1X0403120010\n\r"
    "\n\r"
    "Disclose To Third Parties: Yes\n\r";

// The same with the tabs at stops every 8 columns; pdftotext does not show
// the card's first, empty line (the page's leading blank lines).
const char CardPrinted[] =
    "    Sample Product\n"
    "    Registration Information                 Today's date: 12/24/26\n"
    "\n"
    "Please mail this Registration Information to BRELLWICK:\n"
    "\n"
    "             Product code: TF1SAMPLE-01\n"
    "               First name: Zo\xEB\n"
    "                Last name: M\xFCller\n"
    "Tabbed: one     two             four\n"
    "12345678        9\n"
    "                     Code: 1X0403120010\n"
    "\n"
    "Disclose To Third Parties: Yes";

TEST_F(PrintToQueue, ACardPrintsItsLinesAsOneJobTitledAfterIt) {
    PrintedJob job;
    ASSERT_TRUE(Print(Card, &job));
    EXPECT_EQ(job.title, "Registration card - Sample Product");
    ASSERT_EQ(job.pages.size(), 1u);
    EXPECT_EQ(job.marginFault, "");
    EXPECT_EQ(Joined(job.pages[0]), Joined(Lines(CardPrinted)));
}

TEST_F(PrintToQueue, TextStaysWithinTheMargins) {
    // The first row at the top left corner of the text area, the widest row
    // ending before the right margin.
    std::string wide(200, 'W');
    PrintedJob job;
    ASSERT_TRUE(Print("Top\n\r" + wide + "\n\rEnd\n\r", &job));
    ASSERT_EQ(job.words.size(), 1u);
    ASSERT_FALSE(job.words[0].empty());
    const Word& first = job.words[0][0];
    EXPECT_EQ(first.text, "Top");
    EXPECT_NEAR(first.xMin, MARGIN, 0.5);
    EXPECT_GE(first.yMin, MARGIN - 0.5);
    EXPECT_LT(first.yMin, MARGIN + 6.0);
    for (const Word& word : job.words[0]) {
        EXPECT_GE(word.xMin, MARGIN - 0.5) << word.text;
        EXPECT_LE(word.xMax, PAGE_WIDTH - MARGIN + 0.5) << word.text;
    }
    // The wide line wraps: its rows, put together, are the line.
    std::vector<std::string> lines = AllLines(job);
    ASSERT_GE(lines.size(), 4u) << Joined(lines);
    EXPECT_EQ(lines.front(), "Top");
    EXPECT_EQ(lines.back(), "End");
    std::string rejoined;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), static_cast<size_t>((PAGE_WIDTH - 2 * MARGIN) / 6.0));
        rejoined += lines[i];
    }
    EXPECT_EQ(rejoined, wide);
}

struct LineEndCase {
    const char* what;
    const char* bytes;
};

TEST_F(PrintToQueue, EveryKindOfLineEndEndsOneLine) {
    const char* expected = "First\nSecond\n\nFourth\nFifth";
    const LineEndCase cases[] = {
        {"LF CR", "First\n\rSecond\n\r\n\rFourth\n\rFifth\n\r"},
        {"CR LF", "First\r\nSecond\r\n\r\nFourth\r\nFifth\r\n"},
        {"lone LF", "First\nSecond\n\nFourth\nFifth\n"},
        {"lone CR", "First\rSecond\r\rFourth\rFifth"},
        {"mixed", "First\n\rSecond\r\n\rFourth\nFifth\r"},
    };
    for (const LineEndCase& c : cases) {
        PrintedJob job;
        ASSERT_TRUE(Print(c.bytes, &job)) << c.what;
        ASSERT_EQ(job.pages.size(), 1u) << c.what;
        EXPECT_EQ(Joined(job.pages[0]), Joined(Lines(expected))) << c.what;
    }
}

TEST_F(PrintToQueue, ALongCardGoesOnOverFullPages) {
    const int lineCount = 150;
    std::string card;
    std::vector<std::string> numbered;
    for (int i = 1; i <= lineCount; ++i) {
        char line[32];
        snprintf(line, sizeof line, "Line %03d", i);
        numbered.push_back(line);
        card += std::string(line) + "\n\r";
    }
    PrintedJob job;
    ASSERT_TRUE(Print(card, &job));
    ASSERT_GE(job.pages.size(), 2u);
    EXPECT_EQ(Joined(AllLines(job)), Joined(numbered)) << "every line once, in order";
    // Every page but the last is full, and all hold the same number of rows.
    size_t perPage = job.pages[0].size();
    EXPECT_GE(perPage, 40u);
    EXPECT_EQ(job.pages.size(), (lineCount + perPage - 1) / perPage);
    for (size_t p = 0; p + 1 < job.pages.size(); ++p) {
        EXPECT_EQ(job.pages[p].size(), perPage) << "page " << p + 1;
    }
    // Each page starts at the top margin and ends above the bottom margin.
    ASSERT_EQ(job.words.size(), job.pages.size());
    for (size_t p = 0; p < job.words.size(); ++p) {
        ASSERT_FALSE(job.words[p].empty());
        EXPECT_GE(job.words[p].front().yMin, MARGIN - 0.5) << "page " << p + 1;
        EXPECT_LT(job.words[p].front().yMin, MARGIN + 6.0) << "page " << p + 1;
        EXPECT_LE(job.words[p].back().yMax, PAGE_HEIGHT - MARGIN + 0.5) << "page " << p + 1;
    }

    // Blank lines after the last one start no page of their own.
    std::string trailing = card;
    for (size_t i = 0; i < perPage * 2; ++i) {
        trailing += "\n\r";
    }
    PrintedJob blankEnd;
    ASSERT_TRUE(Print(trailing, &blankEnd));
    EXPECT_EQ(blankEnd.pages.size(), job.pages.size());
}

TEST_F(PrintToQueue, AnEmptyFilePrintsOneBlankPage) {
    PrintedJob job;
    ASSERT_TRUE(Print("", &job));
    EXPECT_EQ(job.title, "Registration card");
    ASSERT_EQ(job.pages.size(), 1u);
    EXPECT_TRUE(job.pages[0].empty()) << Joined(job.pages[0]);
}

TEST_F(PrintToQueue, ThePrinterCanBeNamed) {
    WriteSettings(std::string("[Library]\r\nPrinter = ") + Queue + "\r\n");
    PrintedJob job;
    ASSERT_TRUE(Print("Named printer\n\r", &job));
    EXPECT_EQ(AllLines(job), std::vector<std::string>({"Named printer"}));
}

TEST_F(PrintToQueue, APrinterThatIsNotThereGivesOneAndPrintsNothing) {
    std::string source = Source("talyfrm.prt", "CARD\n\r");
    const char* settings[] = {
        "[Library]\r\nPrinter=No Such Printer\r\n",
        "[Library]\r\nPrinter=Tallyform-PDF-missing\r\nPrint Folder=",  // + copy folder
    };
    WriteSettings(settings[0]);
    EXPECT_EQ(TalyPrintFile(source.c_str(), 1), NO_PRINTER);
    WriteSettings(settings[1] + copyFolder + "\r\n");
    EXPECT_EQ(TalyPrintFile(source.c_str(), 1), NO_PRINTER);
    EXPECT_TRUE(FilesIn(copyFolder).empty()) << "no copy of a card that was not printed";
    WriteSettings("[Library]\r\nPrinter=" + std::string(300, 'P') + "\r\n");
    EXPECT_EQ(TalyPrintFile(source.c_str(), 1), NO_PRINTER) << "a name too long for a printer";
    EXPECT_TRUE(NoNewJob());
}

TEST_F(PrintToQueue, FilesLargerThan64KiBAreNotRead) {
    // Exactly 64 KiB prints; one byte more does not.
    std::string line(63, 'x');
    std::string card;
    while (card.size() + line.size() + 2 <= 65536) {
        card += line + "\n\r";
    }
    card += std::string(65536 - card.size(), 'y');
    ASSERT_EQ(card.size(), 65536u);
    PrintedJob job;
    ASSERT_TRUE(Print(card, &job));
    EXPECT_GE(job.pages.size(), 10u);
    std::string tooLarge = Source("large.prt", card + "z");
    EXPECT_EQ(TalyPrintFile(tooLarge.c_str(), 1), SOURCE_UNREADABLE);
    EXPECT_TRUE(NoNewJob());
}

// --- The copy folder ----------------------------------------------------------

std::string MixedBytes(size_t size) {
    std::string bytes;
    for (size_t i = 0; i < size; ++i) {
        bytes.push_back(static_cast<char>((i * 7 + 3) & 0xFF));
    }
    return bytes;
}

TEST_F(PrintToQueue, WithoutACopyFolderNothingIsCopied) {
    PrintedJob job;
    ASSERT_TRUE(Print("CARD\n\r", &job));
    EXPECT_TRUE(FilesIn(copyFolder).empty());
    EXPECT_EQ(FilesIn(sourceFolder).size(), 1u) << "nothing is written beside the source";
}

TEST_F(PrintToQueue, TheCopyHoldsThePrintedBytes) {
    UseCopyFolder(copyFolder);
    const std::string contents[] = {
        "Name: Ann Example\n\rCity: Springfield\n\r",
        std::string("line\r\nwith\0zero\tand \xE9\xFF bytes\r\n", 31), "",
        MixedBytes(20000),  // more than one read of the file
    };
    for (const std::string& bytes : contents) {
        RemoveFolder(copyFolder);
        ASSERT_TRUE(CreateDirectoryA(copyFolder.c_str(), NULL));
        PrintedJob job;
        ASSERT_TRUE(Print(bytes, &job)) << bytes.size() << " bytes";

        std::vector<std::string> copies = FilesIn(copyFolder);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(IsCopyName(copies[0])) << copies[0];
        std::string copied;
        ASSERT_TRUE(ReadFileBytes(copyFolder + "\\" + copies[0], &copied, READ_SHARING));
        EXPECT_EQ(copied == bytes, true) << bytes.size() << " bytes in, " << copied.size() << " out";
        std::string left;
        ASSERT_TRUE(ReadFileBytes(sourceFolder + "\\talyfrm.prt", &left, READ_SHARING));
        EXPECT_EQ(left == bytes, true) << "the file to print stays as it was";
    }
}

TEST_F(PrintToQueue, ACopyNeverOverwritesAnEarlierOne) {
    UseCopyFolder(copyFolder);
    // The copies that prints during the next few seconds would be given first.
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::vector<std::string> earlier;
    for (int s = 0; s < 6; ++s) {
        std::string name = CopyNameAt(SecondsLater(now, s), 1);
        ASSERT_TRUE(WriteWholeFile(copyFolder + "\\" + name, "EARLIER"));
        earlier.push_back(name);
    }
    for (int i = 0; i < 3; ++i) {
        PrintedJob job;
        ASSERT_TRUE(Print("CARD\n\r", &job)) << "print " << i;
    }

    std::vector<std::string> files = FilesIn(copyFolder);
    EXPECT_EQ(files.size(), earlier.size() + 3);
    for (const std::string& name : files) {
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(copyFolder + "\\" + name, &bytes, READ_SHARING));
        bool isEarlier = std::find(earlier.begin(), earlier.end(), name) != earlier.end();
        EXPECT_TRUE(IsCopyName(name)) << name;
        EXPECT_EQ(bytes, isEarlier ? "EARLIER" : "CARD\n\r") << name;
    }
}

TEST_F(PrintToQueue, TheCopyFolderMayBeGivenRelativeToTheLibrary) {
    UseCopyFolder(copyFolderName);
    PrintedJob job;
    ASSERT_TRUE(Print("RELATIVE", &job));
    std::vector<std::string> copies = FilesIn(copyFolder);
    ASSERT_EQ(copies.size(), 1u);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(copyFolder + "\\" + copies[0], &bytes, READ_SHARING));
    EXPECT_EQ(bytes, "RELATIVE");
}

TEST_F(PrintToQueue, TheSourcesNameAndFolderDoNotChooseTheCopy) {
    UseCopyFolder(copyFolder);
    // A source named like a copy, reached through a detour in its path.
    Source("card-20990101-000000-1.txt", "ONLY BYTES COUNT");
    std::string detour = copyFolder + "\\..\\" + sourceFolder.substr(sourceFolder.find_last_of('\\') + 1) +
                         "\\card-20990101-000000-1.txt";
    ASSERT_EQ(TalyPrintFile(detour.c_str(), 1), PRINTED);
    PrintedJob job;
    ASSERT_TRUE(NextJob(&job));

    std::vector<std::string> copies = FilesIn(copyFolder);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(copies[0], "card-20990101-000000-1.txt");
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(copyFolder + "\\" + copies[0], &bytes, READ_SHARING));
    EXPECT_EQ(bytes, "ONLY BYTES COUNT");
    EXPECT_EQ(FilesIn(sourceFolder).size(), 1u) << "nothing is written beside the source";
}

struct PrintFailure {
    const char* what;
    std::string settings;  // "" : no settings file
    const char* source;    // name in the source folder; nullptr: a null path
    bool createSource;
    LONG expected;
};

TEST_F(PrintToQueue, AWrongCopyFolderOrSourcePrintsNothing) {
    std::string existingFile = sourceFolder + "\\not-a-folder.txt";
    const PrintFailure failures[] = {
        {"missing folder", "[Library]\nPrint Folder=" + copyFolder + "\\missing\n", "card.prt", true,
         COPY_FOLDER_MISSING},
        {"missing relative folder", "[Library]\nPrint Folder=no-such-print-folder\n", "card.prt", true,
         COPY_FOLDER_MISSING},
        {"folder is a file", "[Library]\nPrint Folder=" + existingFile + "\n", "card.prt", true,
         COPY_FOLDER_MISSING},
        {"folder too long", "[Library]\nPrint Folder=" + copyFolder + "\\" + std::string(300, 'f') + "\n",
         "card.prt", true, COPY_FOLDER_MISSING},
        {"missing source", "[Library]\nPrint Folder=" + copyFolder + "\n", "missing.prt", false,
         SOURCE_UNREADABLE},
        {"null source", "[Library]\nPrint Folder=" + copyFolder + "\n", nullptr, false, SOURCE_UNREADABLE},
        {"missing source, no settings", "", "missing.prt", false, SOURCE_UNREADABLE},
    };
    ASSERT_TRUE(WriteWholeFile(existingFile, "x"));
    for (const PrintFailure& f : failures) {
        if (f.settings.empty()) {
            DeleteFileA(LibrarySettingsFile().c_str());
        } else {
            WriteSettings(f.settings);
        }
        std::string source = f.source ? sourceFolder + "\\" + f.source : "";
        if (f.createSource) {
            ASSERT_TRUE(WriteWholeFile(source, "CARD"));
        }
        EXPECT_EQ(TalyPrintFile(f.source ? source.c_str() : NULL, 1), f.expected) << f.what;
        EXPECT_TRUE(FilesIn(copyFolder).empty()) << f.what;
    }
    UseCopyFolder(copyFolder);
    EXPECT_EQ(TalyPrintFile("", 1), SOURCE_UNREADABLE) << "empty source path";
    EXPECT_EQ(TalyPrintFile(sourceFolder.c_str(), 1), SOURCE_UNREADABLE) << "a folder as source";
    EXPECT_TRUE(FilesIn(copyFolder).empty());
    EXPECT_TRUE(NoNewJob());
}

// --- No printer ---------------------------------------------------------------
// Run with CUPS_SERVER at a server without queues, or at none.

class NoPrinter : public PrintTest {};

TEST_F(NoPrinter, PrintingGivesOneAndCopiesNothing) {
    std::string source = Source("talyfrm.prt", "CARD\n\r");
    EXPECT_EQ(TalyPrintFile(source.c_str(), 1), NO_PRINTER) << "no settings file";
    UseCopyFolder(copyFolder);
    EXPECT_EQ(TalyPrintFile(source.c_str(), 1), NO_PRINTER) << "with a copy folder";
    EXPECT_TRUE(FilesIn(copyFolder).empty()) << "no copy of a card that was not printed";
    WriteSettings(std::string("[Library]\r\nPrinter=") + Queue + "\r\n");
    EXPECT_EQ(TalyPrintFile(source.c_str(), 1), NO_PRINTER) << "the queue named is not there";
    // The other failures keep their own codes.
    EXPECT_EQ(TalyPrintFile((sourceFolder + "\\missing.prt").c_str(), 1), SOURCE_UNREADABLE);
    UseCopyFolder(copyFolder + "\\missing");
    EXPECT_EQ(TalyPrintFile(source.c_str(), 1), COPY_FOLDER_MISSING);
}

// --- A queue that refuses every job --------------------------------------------

class RefusingQueue : public PrintTest {};

TEST_F(RefusingQueue, AJobThePrintSystemRefusesGivesFiveAndCopiesNothing) {
    UseCopyFolder(copyFolder);
    std::string source = Source("talyfrm.prt", "CARD\n\r");
    EXPECT_EQ(TalyPrintFile(source.c_str(), 1), JOB_FAILED);
    EXPECT_TRUE(FilesIn(copyFolder).empty()) << "no copy of a card that was not printed";
}

}  // namespace
