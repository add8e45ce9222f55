// Whole registrations with a support library that answers the worst it
// could: every drive letter and numbers far outside A: to Z:, unknown drive
// types, negative and huge counts and sizes, memory figures whose sum
// overflows, and texts that fill their buffers without a terminator. Each
// registration ends normally, and what goes out (the record line sent, the
// card printed) keeps its shape: every field on one line, every card line
// ending where the card's template ends it.
#include <gtest/gtest.h>

#include <ctype.h>
#include <limits.h>
#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "card_shape.h"
#include "common/record_fields.h"
#include "dialog_driver.h"
#include "fake_dovirir.h"
#include "owner_window.h"
#include "registration_journey.h"
#include "resources/resource.h"
#include "supportlib/dovirir.h"
#include "tallyform.h"

namespace {

// Runs a whole registration through its dialogs against the fake DOVIRIR library, once for each
// entry of kExtremes, and examines the file handed over for sending or printing. The fixture
// resets the fake, lets the entry's function write its answers into the fake's script, and points
// TMP and TEMP at a fresh folder. A test builds its clicks with ToMethod, adds those its delivery
// method needs, and passes them to Register. It then reads the recorded send or print call back
// from the fake. TearDown removes the folder, which works only if the registration left no file in
// it.
struct Extreme {
    const char* what;
    // Called after FakeDovirir_Reset, so a function sets just the answers it distorts and leaves
    // the others as the reset made them.
    void (*script)(FakeDovirirScript* s);
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// the raw bytes of two pointers.
void PrintTo(const Extreme& extreme, std::ostream* out) { *out << extreme.what; }

void EveryLetter(FakeDovirirScript* s) {
    static const LONG types[] = {DOVIRIR_DRIVE_1440K,     4, 8, 16, DOVIRIR_DRIVE_CD,
                                 DOVIRIR_DRIVE_HARD_DISK, 7, 0, -1, 99};
    s->driveCount = 26;
    for (int i = 0; i < 26; ++i) {
        s->driveNumber[i] = i;
        s->driveType[i] = types[i % (sizeof types / sizeof types[0])];
        s->driveDetail[i] = i % 2 ? LONG_MAX : LONG_MIN;
    }
}

// Valid drive numbers run from 0 to 25, so 26 is the first one past Z:. The odd entries (1000,
// LONG_MIN, 255, -1000) claim to be hard disks, so a known type comes with an impossible letter;
// the even ones have an unknown type as well.
void OutOfRange(FakeDovirirScript* s) {
    const LONG numbers[] = {26, 1000, -2, LONG_MIN, LONG_MAX, 255, 0x7FFF, -1000};
    s->driveCount = 8;
    for (int i = 0; i < 8; ++i) {
        s->driveNumber[i] = numbers[i];
        s->driveType[i] = i % 2 ? static_cast<LONG>(DOVIRIR_DRIVE_HARD_DISK) : LONG_MIN;
        s->driveDetail[i] = -i;
    }
}

void HugeNumbers(FakeDovirirScript* s) {
    s->cpuType = LONG_MIN;
    // Added as 32-bit values, these two would wrap round to -2.
    s->memoryKb1 = LONG_MAX;
    s->memoryKb2 = LONG_MAX;
    s->videoType = -1;
    s->mouseType = LONG_MAX;
    s->deviceCount1 = LONG_MIN;
    s->deviceCount2 = LONG_MAX;
}

void NegativeNumbers(FakeDovirirScript* s) {
    s->cpuType = 0;
    // This pair overflows at the other end: LONG_MIN plus -1 lies below what a LONG can hold.
    s->memoryKb1 = LONG_MIN;
    s->memoryKb2 = -1;
    s->videoType = 0;
    s->mouseType = 0;
    s->deviceCount1 = -1;
    s->deviceCount2 = -99999;
}

// The texts also carry tabs, carriage returns and line feeds, the very characters that separate
// fields and end lines in what goes out.
void Unterminated(FakeDovirirScript* s) {
    s->unterminatedTexts = 1;
    strcpy(s->codePrefix, "P\tR\r\n;:,");
    strcpy(s->systemString, "Sys\ttem\r\n");
    strcpy(s->versionString1, "V1\t");
    strcpy(s->versionString2, "");
}

const Extreme Extremes[] = {
    {"every drive letter, every drive type", EveryLetter},
    {"drive numbers outside A: to Z:", OutOfRange},
    {"huge numbers", HugeNumbers},
    {"negative numbers", NegativeNumbers},
    {"texts without terminator", Unterminated},
};

// The steps common to both tests, up to the click that picks the delivery method. The first step
// clicks Register Now before anything is filled in, the second fills the required fields and
// clicks it again. The last lambda captures method by value because it runs after this function
// has returned.
std::vector<DialogStep> ToMethod(int method) {
    return {[](HWND d) { Click(d, ID_REGISTER_NOW); },
            [](HWND d) {
                FillRequired(d);
                Click(d, ID_REGISTER_NOW);
            },
            [](HWND d) { Click(d, IDOK); }, [method](HWND d) { Click(d, method); }};
}

class HostileLibrary : public testing::TestWithParam<Extreme> {
protected:
    void SetUp() override {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        static int serial = 0;
        temp = std::string(base) + "tf-hostile-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(++serial) + "\\";
        CreateDirectoryA(temp.c_str(), NULL);
        SetEnvironmentVariableA("TMP", temp.c_str());
        SetEnvironmentVariableA("TEMP", temp.c_str());
        FakeDovirirReset();
        GetParam().script(FakeDovirirGetScript());
        FakeDovirirGetScript()->progressCount = 2;
        FakeDovirirGetScript()->progressCode[0] = 1;
        FakeDovirirGetScript()->progressCode[1] = 77;
    }
    void TearDown() override {
        EXPECT_TRUE(RemoveDirectoryA(temp.c_str())) << "work files left in " << temp;
        SetEnvironmentVariableA("TMP", NULL);
        SetEnvironmentVariableA("TEMP", NULL);
    }
    LONG Register(const std::vector<DialogStep>& steps, LONG* registered) {
        RegCounters counters;
        DialogRun run = RunDialogs(
            [&] { return static_cast<INT_PTR>(Tallyform_Register(host, 0, 1, 0, &counters, registered)); },
            steps);
        EXPECT_FALSE(run.timedOut);
        return static_cast<LONG>(run.result);
    }

    OwnerWindow host;
    std::string temp;
};

TEST_P(HostileLibrary, SentLineHasEveryFieldOnOneLine) {
    std::vector<DialogStep> steps = ToMethod(ID_SEND);
    steps.push_back([](HWND d) {
        SetText(d, IDC_PREFIX, "9");
        Click(d, ID_CONTINUE);
    });
    steps.push_back([](HWND d) { Click(d, ID_CONTINUE); });
    LONG registered = 0;
    EXPECT_EQ(Register(steps, &registered), 0);
    EXPECT_EQ(registered, 1);
    const FakeDovirirCall* send = FakeDovirirLastOf(DOVIRIR_ORD_SEND_FILE);
    ASSERT_NE(send, nullptr);
    ASSERT_TRUE(send->fileExisted);
    const std::string file(send->file, static_cast<size_t>(send->fileBytes));
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
    const std::string line = file.substr(0, file.size() - 2);
    EXPECT_EQ(line.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << line;
    size_t tabs = 0;
    for (char c : line) {
        tabs += c == '\t';
    }
    EXPECT_EQ(tabs, RECORD_LINE_FIELDS - 1u) << line;
}

TEST_P(HostileLibrary, PrintedCardKeepsItsLines) {
    std::vector<DialogStep> steps = ToMethod(ID_PRINT);
    steps.push_back([](HWND d) { Click(d, ID_CONTINUE); });
    LONG registered = 0;
    EXPECT_EQ(Register(steps, &registered), 0);
    EXPECT_EQ(registered, 1);
    const FakeDovirirCall* print = FakeDovirirLastOf(DOVIRIR_ORD_PRINT_FILE);
    ASSERT_NE(print, nullptr);
    const std::string card(print->file, static_cast<size_t>(print->fileBytes));
    // Every line ends in LF CR, and no value adds a line: as many as the
    // card of a plain machine has.
    size_t lines = 0;
    for (size_t i = 0; i < card.size(); ++i) {
        if (card[i] == '\n') {
            ++lines;
            EXPECT_TRUE(i + 1 < card.size() && card[i + 1] == '\r') << "at " << i;
        } else if (card[i] == '\r') {
            EXPECT_TRUE(i > 0 && card[i - 1] == '\n') << "at " << i;
        }
        EXPECT_NE(card[i], '\0') << "at " << i;
    }
    EXPECT_EQ(lines, CARD_LINES) << card;
}

INSTANTIATE_TEST_SUITE_P(Answers, HostileLibrary, testing::ValuesIn(Extremes),
                         [](const testing::TestParamInfo<Extreme>& param) {
                             std::string name;
                             for (const char* p = param.param.what; *p != '\0'; ++p) {
                                 if (isalnum(static_cast<unsigned char>(*p))) {
                                     name += *p;
                                 }
                             }
                             return name;
                         });

}  // namespace
