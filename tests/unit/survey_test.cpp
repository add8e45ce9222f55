// The hardware survey over the scripted support library: what each answer
// becomes in the record's names, lists, count texts and configuration code,
// the order in which the library is asked, and staying within the fields
// whatever the library answers.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fake_dovirir.h"
#include "record/reg_record.h"
#include "supportlib/dovirir.h"
#include "survey/survey.h"

namespace {

// A zero-filled record with the configuration code set to 'X' as the
// registration flow leaves it before the survey.
struct FreshRecord {
    RegRecord record;
    // The order matters: zeroing comes first, so the byte after the last 'X' stays zero and ends
    // the code as a string. A position the survey leaves alone still reads 'X' afterwards, which
    // is why the expected codes in the table begin with "XX".
    FreshRecord() {
        memset(&record, 0, sizeof record);
        memset(record.configCode, 'X', CONFIG_CODE_CHARS);
    }
};

// One step of the scripted drive enumeration. The number is zero-based from drive A, so 2 is C,
// and the type is one of the DOVIRIR_DRIVE values or a deliberately odd one. The detail is the
// figure shown in brackets for a hard disk; the other kinds leave it at 0.
struct ScriptedDrive {
    LONG number;
    LONG type;
    LONG detail;
};

// Replaces the plain machine's drives and leaves the other scripted answers as they were, so a row
// can combine it with further changes. The list has to fit the script's drive arrays; the longest
// one used here has twelve entries.
void ScriptDrives(FakeDovirirScript* script, const std::vector<ScriptedDrive>& drives) {
    // The count decides how many entries the survey gets to see: the NoDrives row sets nothing but
    // this to 0 and expects three empty lists.
    script->driveCount = static_cast<int>(drives.size());
    for (size_t i = 0; i < drives.size(); ++i) {
        script->driveNumber[i] = drives[i].number;
        script->driveType[i] = drives[i].type;
        script->driveDetail[i] = drives[i].detail;
    }
}

// Hard disks from C upwards, each with its own size so that a swapped or repeated entry shows in
// the list. HardDisks(4) gives C with 100, D with 200, E with 300 and F with 400; the expected
// list then ends in a bare "F ", because only the first three disks show their size.
std::vector<ScriptedDrive> HardDisks(int count) {
    std::vector<ScriptedDrive> drives;
    for (int i = 0; i < count; ++i) {
        drives.push_back({2 + i, DOVIRIR_DRIVE_HARD_DISK, 100 * (i + 1)});
    }
    return drives;
}

// Consecutive drives of one type with no detail. Drives(3, 8, DOVIRIR_DRIVE_CD) gives D to K, one
// more than the list has room for, while the counter still reaches 8.
std::vector<ScriptedDrive> Drives(int firstNumber, int count, LONG type) {
    std::vector<ScriptedDrive> drives;
    for (int i = 0; i < count; ++i) {
        drives.push_back({firstNumber + i, type, 0});
    }
    return drives;
}

// One survey: the library's answers as changes to the double's plain
// machine, and what the record must hold afterwards. Every row states all
// ten lists and names the survey writes and the whole code; the code is
// written in groups: gender and extra choice, processor/coprocessor/video,
// hard disks/floppies, the two device counts, mouse, included, CD drives.
struct SurveyCase {
    // Also becomes the test's name in gtest, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Runs on a freshly reset double, so a row mentions only what differs from the plain machine.
    // The survey must come after it.
    std::function<void(FakeDovirirScript*)> script;
    const char* cpuName;
    const char* fpuName;
    const char* memoryText;
    const char* videoName;
    const char* floppyList;
    const char* hardDiskList;
    const char* otherDriveList;
    const char* deviceCount2Text;
    const char* deviceCount1Text;
    const char* mouseName;
    // Must be exactly twelve characters long, because the comparison reads the size of the
    // record's field from this pointer, terminator included. The groups add up as 2 + 3 + 2 + 2 +
    // 1 + 1 + 1.
    const char* configCode;
};

// gtest finds this by argument type and prints the row's name in failures instead of the bytes of
// the structure.
void PrintTo(const SurveyCase& c, std::ostream* os) { *os << c.name; }

// Lists and counters have separate limits. Six floppies give a list of five but the digit 6;
// twelve hard disks give a list ending at M but the digit 9. A list entry is the letter, a space
// and an optional bracket, joined to the next by another space, so two bare drives read "G  H ".
// The plain machine's code reads: processor 3, coprocessor 1, video 6, one hard disk, one floppy,
// device counts 2 and 1, mouse 6, included 1, one CD drive.
const SurveyCase SurveyCases[] = {
    {"PlainMachine", [](FakeDovirirScript*) {}, "80486", "Present", "1024 KB", "VGA", "A (1.44M)", "C (540)",
     "D (CD)", "2", "1", "PS/2",
     "XX"
     "316"
     "11"
     "21"
     "6"
     "1"
     "1"},
    {"ProcessorFirstMatchingRowWins", [](FakeDovirirScript* s) { s->cpuType = 0x42; }, "Unknown", "Absent",
     "1024 KB", "VGA", "A (1.44M)", "C (540)", "D (CD)", "2", "1", "PS/2",
     "XX"
     "026"
     "11"
     "21"
     "6"
     "1"
     "1"},
    {"Processor80486WithCoprocessor", [](FakeDovirirScript* s) { s->cpuType = 0x41; }, "80486", "Present",
     "1024 KB", "VGA", "A (1.44M)", "C (540)", "D (CD)", "2", "1", "PS/2",
     "XX"
     "316"
     "11"
     "21"
     "6"
     "1"
     "1"},
    {"ProcessorNothingKnown", [](FakeDovirirScript* s) { s->cpuType = 0; }, "Unknown", "Absent", "1024 KB",
     "VGA", "A (1.44M)", "C (540)", "D (CD)", "2", "1", "PS/2",
     "XX"
     "026"
     "11"
     "21"
     "6"
     "1"
     "1"},
    {"Processor80286NoCoprocessor", [](FakeDovirirScript* s) { s->cpuType = 0x10; }, "80286", "Absent",
     "1024 KB", "VGA", "A (1.44M)", "C (540)", "D (CD)", "2", "1", "PS/2",
     "XX"
     "126"
     "11"
     "21"
     "6"
     "1"
     "1"},
    {"VideoFirstMatchingRowWins", [](FakeDovirirScript* s) { s->videoType = 0x120; }, "80486", "Present",
     "1024 KB", "VGA", "A (1.44M)", "C (540)", "D (CD)", "2", "1", "PS/2",
     "XX"
     "316"
     "11"
     "21"
     "6"
     "1"
     "1"},
    {"VideoNoRowMatches", [](FakeDovirirScript* s) { s->videoType = 0x200; }, "80486", "Present", "1024 KB",
     "Unknown", "A (1.44M)", "C (540)", "D (CD)", "2", "1", "PS/2",
     "XX"
     "310"
     "11"
     "21"
     "6"
     "1"
     "1"},
    {"VideoEga", [](FakeDovirirScript* s) { s->videoType = 0x10; }, "80486", "Present", "1024 KB", "EGA",
     "A (1.44M)", "C (540)", "D (CD)", "2", "1", "PS/2",
     "XX"
     "314"
     "11"
     "21"
     "6"
     "1"
     "1"},
    {"MouseFirstMatchingRowWins", [](FakeDovirirScript* s) { s->mouseType = 0x06; }, "80486", "Present",
     "1024 KB", "VGA", "A (1.44M)", "C (540)", "D (CD)", "2", "1", "Present",
     "XX"
     "316"
     "11"
     "21"
     "1"
     "1"
     "1"},
    {"MouseNothingKnown", [](FakeDovirirScript* s) { s->mouseType = 0; }, "80486", "Present", "1024 KB",
     "VGA", "A (1.44M)", "C (540)", "D (CD)", "2", "1", "None",
     "XX"
     "316"
     "11"
     "21"
     "2"
     "1"
     "1"},
    {"MemoryFiguresAdded",
     [](FakeDovirirScript* s) {
         // The record shows one total: 15360 + 1024 gives "16384 KB". Two different figures make
         // sure that neither is dropped or counted twice.
         s->memoryKb1 = 15360;
         s->memoryKb2 = 1024;
     },
     "80486", "Present", "16384 KB", "VGA", "A (1.44M)", "C (540)", "D (CD)", "2", "1", "PS/2",
     "XX"
     "316"
     "11"
     "21"
     "6"
     "1"
     "1"},
    {"FourHardDisksFourthByLetter", [](FakeDovirirScript* s) { ScriptDrives(s, HardDisks(4)); }, "80486",
     "Present", "1024 KB", "VGA", "", "C (100) D (200) E (300) F ", "", "2", "1", "PS/2",
     "XX"
     "316"
     "40"
     "21"
     "6"
     "1"
     "0"},
    {"TwelveHardDisksCounterStopsAtNineListStopsAfter46",
     [](FakeDovirirScript* s) { ScriptDrives(s, HardDisks(12)); }, "80486", "Present", "1024 KB", "VGA", "",
     "C (100) D (200) E (300) F  G  H  I  J  K  L  M ", "", "2", "1", "PS/2",
     "XX"
     "316"
     "90"
     "21"
     "6"
     "1"
     "0"},
    {"OtherDrivesByLetterNoCounter",
     [](FakeDovirirScript* s) {
         // Drives 6 and 7 appear as G and H without a bracket. None of the three drive digits
         // moves, so these drives are visible only in the list.
         ScriptDrives(s, {{6, DOVIRIR_DRIVE_OTHER, 0}, {7, DOVIRIR_DRIVE_OTHER, 0}});
     },
     "80486", "Present", "1024 KB", "VGA", "", "", "G  H ", "2", "1", "PS/2",
     "XX"
     "316"
     "00"
     "21"
     "6"
     "1"
     "0"},
    {"CdAndOtherDrivesShareOneListInOrder",
     [](FakeDovirirScript* s) {
         // Type 0 matches no known kind and lands with the other drives. The list keeps the order
         // of the library's answers, D, G, E, and is not sorted by letter; only the two CD drives
         // reach the last digit.
         ScriptDrives(s, {{3, DOVIRIR_DRIVE_CD, 0}, {6, 0, 0}, {4, DOVIRIR_DRIVE_CD, 0}});
     },
     "80486", "Present", "1024 KB", "VGA", "", "", "D (CD) G  E (CD)", "2", "1", "PS/2",
     "XX"
     "316"
     "00"
     "21"
     "6"
     "1"
     "2"},
    {"EveryFloppyKind",
     [](FakeDovirirScript* s) {
         // Each kind has its own label, but the four share one counter, hence the digits "04" for
         // no hard disk and four floppies.
         ScriptDrives(s, {{0, DOVIRIR_DRIVE_360K, 0},
                          {1, DOVIRIR_DRIVE_1200K, 0},
                          {2, DOVIRIR_DRIVE_720K, 0},
                          {3, DOVIRIR_DRIVE_1440K, 0}});
     },
     "80486", "Present", "1024 KB", "VGA", "A (360K) B (1.2M) C (720K) D (1.44M)", "", "", "2", "1", "PS/2",
     "XX"
     "316"
     "04"
     "21"
     "6"
     "1"
     "0"},
    {"SixFloppiesFillTheListExactly",
     [](FakeDovirirScript* s) { ScriptDrives(s, Drives(0, 6, DOVIRIR_DRIVE_1440K)); }, "80486", "Present",
     "1024 KB", "VGA", "A (1.44M) B (1.44M) C (1.44M) D (1.44M) E (1.44M)", "", "", "2", "1", "PS/2",
     "XX"
     "316"
     "06"
     "21"
     "6"
     "1"
     "0"},
    {"EightCdDrivesListStopsAfter42",
     [](FakeDovirirScript* s) { ScriptDrives(s, Drives(3, 8, DOVIRIR_DRIVE_CD)); }, "80486", "Present",
     "1024 KB", "VGA", "", "", "D (CD) E (CD) F (CD) G (CD) H (CD) I (CD) J (CD)", "2", "1", "PS/2",
     "XX"
     "316"
     "00"
     "21"
     "6"
     "1"
     "8"},
    {"TypeThatCombinesFloppyBitsIsAnOtherDrive",
     [](FakeDovirirScript* s) {
         // Two kind bits at once are not taken as either floppy kind. A test for single bits would
         // label the drive 360K or 1.44M and raise the floppy digit; an exact comparison leaves a
         // bare "B " and the digit 0.
         ScriptDrives(s, {{1, DOVIRIR_DRIVE_360K | DOVIRIR_DRIVE_1440K, 0}});
     },
     "80486", "Present", "1024 KB", "VGA", "", "", "B ", "2", "1", "PS/2",
     "XX"
     "316"
     "00"
     "21"
     "6"
     "1"
     "0"},
    {"NoDrives", [](FakeDovirirScript* s) { s->driveCount = 0; }, "80486", "Present", "1024 KB", "VGA", "",
     "", "", "2", "1", "PS/2",
     "XX"
     "316"
     "00"
     "21"
     "6"
     "1"
     "0"},
    {"DeviceCountOfTwelve",
     [](FakeDovirirScript* s) {
         // The text keeps the full number, "12", but the code has a single character for it and
         // stops at '9'. The zero beside it shows that the other count is handled on its own.
         s->deviceCount2 = 12;
         s->deviceCount1 = 0;
     },
     "80486", "Present", "1024 KB", "VGA", "A (1.44M)", "C (540)", "D (CD)", "12", "0", "PS/2",
     "XX"
     "316"
     "11"
     "90"
     "6"
     "1"
     "1"},
    {"DeviceCountsAroundTen",
     [](FakeDovirirScript* s) {
         // The two sides of the limit: 9 is the largest count the digit can show as it is, and 10
         // is the first that is cut. Both give '9', so only the texts tell them apart.
         s->deviceCount2 = 9;
         s->deviceCount1 = 10;
     },
     "80486", "Present", "1024 KB", "VGA", "A (1.44M)", "C (540)", "D (CD)", "9", "10", "PS/2",
     "XX"
     "316"
     "11"
     "99"
     "6"
     "1"
     "1"},
};

class SurveyTable : public testing::TestWithParam<SurveyCase> {
protected:
    // The script is shared by the tests in the program, so each row starts by putting the plain
    // machine back; otherwise one row's changes would leak into the next.
    void SetUp() override { FakeDovirirReset(); }
};

// Each row goes through the same path: script the answers, survey a fresh record, then compare the
// texts and the code. The expectations do not stop the test, so one run shows every field that
// differs.
TEST_P(SurveyTable, RecordHoldsNamesListsCountsAndCode) {
    const SurveyCase& c = GetParam();
    c.script(FakeDovirirGetScript());
    FreshRecord fresh;
    RegRecord& r = fresh.record;

    SurveyHardware(&r);

    EXPECT_STREQ(r.cpuName, c.cpuName);
    EXPECT_STREQ(r.fpuName, c.fpuName);
    EXPECT_STREQ(r.memoryText, c.memoryText);
    EXPECT_STREQ(r.videoName, c.videoName);
    EXPECT_STREQ(r.floppyList, c.floppyList);
    EXPECT_STREQ(r.hardDiskList, c.hardDiskList);
    EXPECT_STREQ(r.otherDriveList, c.otherDriveList);
    EXPECT_STREQ(r.deviceCount2Text, c.deviceCount2Text);
    EXPECT_STREQ(r.deviceCount1Text, c.deviceCount1Text);
    EXPECT_STREQ(r.mouseName, c.mouseName);
    // Compares the whole field by size rather than as a C string, so the terminator must be in its
    // place and a stray zero inside the code is shown too.
    EXPECT_EQ(std::string(r.configCode, sizeof r.configCode), std::string(c.configCode, sizeof r.configCode))
        << "the twelve characters and the terminator";
    EXPECT_EQ(r.hardwareIncluded, 1);
    // The rows do not script these texts, so the double's plain answers are expected in every
    // case. A wrong value here means a text was stored in another's field.
    EXPECT_STREQ(r.systemString, "Test machine");
    EXPECT_STREQ(r.versionString1, "DOS 6.22");
    EXPECT_STREQ(r.windowsVersion, "Windows 3.11");
    // Empty because the fresh record was zeroed and the survey left the field alone.
    EXPECT_STREQ(r.soundCardCode, "") << "the sound card is the confirmation screen's to ask";
}

INSTANTIATE_TEST_SUITE_P(Answers, SurveyTable, testing::ValuesIn(SurveyCases),
                         [](const testing::TestParamInfo<SurveyCase>& row) {
                             return std::string(row.param.name);
                         });

// The library is asked once per registration in one fixed order; the call
// log of the plain machine (drives 0, 2 and 3) shows every call with its
// selector or drive argument.
TEST(SurveyCalls, AskTheLibraryInOrderWithTheirArguments) {
    // This test has no fixture, so it resets the double itself. Without that, calls logged by
    // earlier tests would spoil the exact count below.
    FakeDovirirReset();
    FreshRecord fresh;
    SurveyHardware(&fresh.record);

    struct Expected {
        int ordinal;
        LONG argument;  // the selector or drive argument; unused for calls without one
    };
    // The drive enumeration feeds each answer into the next question: -1 asks for the first drive,
    // then 0, 2 and 3 ask for the one after them, and the last question ends the list. Each drive
    // is examined before the next is asked for. Device count 2 is asked before device count 1, the
    // same order as in the code.
    const Expected expected[] = {
        {DOVIRIR_ORD_CPU_TYPE, 0},       {DOVIRIR_ORD_MEMORY_KB, 1},      {DOVIRIR_ORD_MEMORY_KB, 2},
        {DOVIRIR_ORD_VIDEO_TYPE, 0},     {DOVIRIR_ORD_NEXT_DRIVE, -1},    {DOVIRIR_ORD_DRIVE_INFO, 0},
        {DOVIRIR_ORD_NEXT_DRIVE, 0},     {DOVIRIR_ORD_DRIVE_INFO, 2},     {DOVIRIR_ORD_NEXT_DRIVE, 2},
        {DOVIRIR_ORD_DRIVE_INFO, 3},     {DOVIRIR_ORD_NEXT_DRIVE, 3},     {DOVIRIR_ORD_DEVICE_COUNT, 2},
        {DOVIRIR_ORD_DEVICE_COUNT, 1},   {DOVIRIR_ORD_MOUSE_TYPE, 0},     {DOVIRIR_ORD_SYSTEM_STRING, 0},
        {DOVIRIR_ORD_VERSION_STRING, 1}, {DOVIRIR_ORD_VERSION_STRING, 2},
    };
    const int expectedCount = static_cast<int>(sizeof expected / sizeof expected[0]);
    // Stops the test on a mismatch, because the loop below looks up the log by index and would
    // otherwise ask for calls that were not made.
    ASSERT_EQ(FakeDovirirCallCount(), expectedCount);
    for (int i = 0; i < expectedCount; ++i) {
        const FakeDovirirCall* call = FakeDovirirCallAt(i);
        SCOPED_TRACE("call " + std::to_string(i));
        EXPECT_EQ(call->ordinal, expected[i].ordinal);
        // Only these calls carry a selector or drive as their first argument. For the others the
        // table's 0 is a filler and is not compared; the system string call, for one, has an
        // address there.
        switch (call->ordinal) {
            case DOVIRIR_ORD_MEMORY_KB:
            case DOVIRIR_ORD_NEXT_DRIVE:
            case DOVIRIR_ORD_DRIVE_INFO:
            case DOVIRIR_ORD_DEVICE_COUNT:
            case DOVIRIR_ORD_VERSION_STRING:
                EXPECT_EQ(call->args[0], expected[i].argument);
                break;
            default:
                break;
        }
    }

    // The texts go straight into their fields, with the counts of
    // characters that fit.
    const FakeDovirirCall* system = FakeDovirirLastOf(DOVIRIR_ORD_SYSTEM_STRING);
    // The call log holds arguments as LONG, so comparing addresses this way relies on pointers
    // being 32 bits wide.
    EXPECT_EQ(system->args[0], reinterpret_cast<LONG>(fresh.record.systemString));
    // The count leaves out the terminator: 49 characters and the zero take 50 bytes.
    EXPECT_EQ(system->args[1], 49);
    // Both version texts use the same ordinal, so asking for the last such call would find only
    // the second. They are taken by position from the end of the log instead, and the selector in
    // front moves the address and the count one argument along.
    const FakeDovirirCall* version1 = FakeDovirirCallAt(expectedCount - 2);
    const FakeDovirirCall* version2 = FakeDovirirCallAt(expectedCount - 1);
    EXPECT_EQ(version1->args[1], reinterpret_cast<LONG>(fresh.record.versionString1));
    EXPECT_EQ(version1->args[2], 39);
    EXPECT_EQ(version2->args[1], reinterpret_cast<LONG>(fresh.record.windowsVersion));
    EXPECT_EQ(version2->args[2], 39);
}

// Character of the configuration code at a 1-based position.
char CodeAt(const RegRecord& r, int position) { return r.configCode[position - 1]; }

// Every text field the survey writes, with its width.
struct WrittenField {
    const char* name;
    const char* text;
    size_t width;
};

// The widths are taken here, where the fields are still arrays; once passed on as pointers their
// size is lost. The entries point into the record, so it must outlive the list. A new text field
// of the survey needs a line here to be covered by the bounds check.
std::vector<WrittenField> WrittenFields(const RegRecord& r) {
    return {
        {"cpuName", r.cpuName, sizeof r.cpuName},
        {"fpuName", r.fpuName, sizeof r.fpuName},
        {"memoryText", r.memoryText, sizeof r.memoryText},
        {"videoName", r.videoName, sizeof r.videoName},
        {"floppyList", r.floppyList, sizeof r.floppyList},
        {"hardDiskList", r.hardDiskList, sizeof r.hardDiskList},
        {"otherDriveList", r.otherDriveList, sizeof r.otherDriveList},
        {"deviceCount2Text", r.deviceCount2Text, sizeof r.deviceCount2Text},
        {"deviceCount1Text", r.deviceCount1Text, sizeof r.deviceCount1Text},
        {"mouseName", r.mouseName, sizeof r.mouseName},
        {"systemString", r.systemString, sizeof r.systemString},
        {"versionString1", r.versionString1, sizeof r.versionString1},
        {"windowsVersion", r.windowsVersion, sizeof r.windowsVersion},
    };
}

// Whatever the library answers, every text stays terminated inside its
// field, the fields around the survey's are untouched, and the code keeps
// twelve printable characters.
class HostileSurvey : public testing::Test {
protected:
    void SetUp() override { FakeDovirirReset(); }

    // The test sets up its script first, then calls this, then looks at the guarded record for its
    // own values. The record is filled with a pattern, the survey's area is cleared as in a real
    // registration, and afterwards the pattern must be whole wherever the survey has no business.
    void SurveyAndCheckBounds() {
        memset(&guarded, 0x5A, sizeof guarded);
        memset(guarded.configCode, 'X', CONFIG_CODE_CHARS);
        // Needed because the pattern fill has also covered the byte after the code, and the survey
        // is expected to find the code terminated.
        guarded.configCode[CONFIG_CODE_CHARS] = '\0';
        // Clears everything from cpuName up to soundCardCode in one go. This relies on the
        // survey's texts lying between those two fields in the record; if the layout changes, this
        // range must change with it.
        memset(guarded.cpuName, 0, guarded.soundCardCode - guarded.cpuName);
        // Cleared so that the 1 expected afterwards can only have come from the survey.
        guarded.hardwareIncluded = 0;

        SurveyHardware(&guarded);

        // The search is limited to the field's width, so a text without a terminator is reported
        // instead of being read on into its neighbour.
        for (const WrittenField& field : WrittenFields(guarded)) {
            EXPECT_NE(memchr(field.text, '\0', field.width), nullptr) << field.name << " is not terminated";
        }
        const RegRecord& r = guarded;
        for (int position = 1; position <= CONFIG_CODE_CHARS; ++position) {
            const char c = r.configCode[position - 1];
            // 'X' is allowed for the positions the survey does not fill. The character is printed
            // as a number because a wrong one may not be printable.
            EXPECT_TRUE((c >= '0' && c <= '9') || c == 'X') << "position " << position << " holds " << int(c);
        }
        EXPECT_EQ(r.configCode[CONFIG_CODE_CHARS], '\0');
        EXPECT_EQ(r.hardwareIncluded, 1);
        // The sound card code lies between the survey's texts and the code;
        // the survey must not have written into it.
        for (size_t i = 0; i < sizeof r.soundCardCode; ++i) {
            // One overrun would spoil many bytes, so the check stops at the first. It leaves only
            // this function; the calling test goes on with its own expectations.
            ASSERT_EQ(static_cast<unsigned char>(r.soundCardCode[i]), 0x5A) << "soundCardCode byte " << i;
        }
        EXPECT_EQ(static_cast<unsigned char>(r.firstName[0]), 0x5A);
    }

    RegRecord guarded;
};

TEST_F(HostileSurvey, HugeAndNegativeNumbersStayInTheirFields) {
    FakeDovirirScript* s = FakeDovirirGetScript();
    s->cpuType = -1;
    // The two figures together exceed a LONG, so the total has to be limited rather than wrap
    // round to a negative number.
    s->memoryKb1 = LONG_MAX;
    s->memoryKb2 = LONG_MAX;
    s->videoType = LONG_MIN;
    s->mouseType = -1;
    s->deviceCount2 = -5;
    s->deviceCount1 = LONG_MIN;
    // The first three entries test the longest size texts. The others have numbers without a drive
    // letter, and the last one also has an unknown type.
    ScriptDrives(s, {{2, DOVIRIR_DRIVE_HARD_DISK, LONG_MIN},
                     {3, DOVIRIR_DRIVE_HARD_DISK, LONG_MAX},
                     {4, DOVIRIR_DRIVE_HARD_DISK, LONG_MIN},
                     {-200, DOVIRIR_DRIVE_CD, 0},
                     {1000, DOVIRIR_DRIVE_1440K, 0},
                     {LONG_MAX, LONG_MIN, LONG_MIN}});

    SurveyAndCheckBounds();

    const RegRecord& r = guarded;
    EXPECT_STREQ(r.memoryText, "2147483647 KB") << "a sum beyond the number range shows the largest value";
    // The longest list three sized disks can give here: 15 + 14 + 15 characters and two spaces
    // make 46, and it still fits whole.
    EXPECT_STREQ(r.hardDiskList, "C (-2147483648) D (2147483647) E (-2147483648)");
    EXPECT_STREQ(r.deviceCount2Text, "-5");
    EXPECT_STREQ(r.deviceCount1Text, "-2147") << "cut to the field";
    EXPECT_EQ(CodeAt(r, 8), '0') << "a negative count counts as none";
    EXPECT_EQ(CodeAt(r, 9), '0');
    // The three hard disks count in full, and the floppy numbered 1000 and the CD drive numbered
    // -200 each count as one: a number without a letter does not keep a drive out of the digits.
    EXPECT_EQ(CodeAt(r, 6), '3');
    EXPECT_EQ(CodeAt(r, 7), '1');
    EXPECT_EQ(CodeAt(r, 12), '1');
}

TEST_F(HostileSurvey, MemoryBelowTheNumberRangeShowsTheSmallestValue) {
    FakeDovirirScript* s = FakeDovirirGetScript();
    // One below the smallest LONG, the mirror image of the overflow at the upper end.
    s->memoryKb1 = LONG_MIN;
    s->memoryKb2 = -1;
    SurveyAndCheckBounds();
    EXPECT_STREQ(guarded.memoryText, "-2147483648 KB");
}

TEST_F(HostileSurvey, LongTextsAreCutToTheirFields) {
    FakeDovirirScript* s = FakeDovirirGetScript();
    // 299 characters and the terminator are far more than any of the three fields holds. Each text
    // uses its own letter or digit, so a field that received another's text would show it.
    memset(s->systemString, 'S', 299);
    s->systemString[299] = '\0';
    memset(s->versionString1, '1', 299);
    s->versionString1[299] = '\0';
    memset(s->versionString2, '2', 299);
    s->versionString2[299] = '\0';

    SurveyAndCheckBounds();

    const RegRecord& r = guarded;
    EXPECT_EQ(std::string(r.systemString), std::string(49, 'S'));
    EXPECT_EQ(std::string(r.versionString1), std::string(39, '1'));
    EXPECT_EQ(std::string(r.windowsVersion), std::string(39, '2'));
}

// A library that keeps naming the same drive would never answer -1; the
// survey still ends, with the counter at '9' and the list full.
TEST_F(HostileSurvey, EndlessDriveEnumerationEnds) {
    // Both entries carry number 2, so asking for the drive after C names C again. The survey
    // cannot rely on the -1 and has to limit the number of rounds itself.
    ScriptDrives(FakeDovirirGetScript(),
                 {{2, DOVIRIR_DRIVE_HARD_DISK, 540}, {2, DOVIRIR_DRIVE_HARD_DISK, 540}});

    SurveyAndCheckBounds();

    const RegRecord& r = guarded;
    EXPECT_EQ(CodeAt(r, 6), '9');
    // Eleven entries: three with their size, then eight bare ones, because the limits on sizes and
    // on the list count entries and not different letters.
    EXPECT_STREQ(r.hardDiskList, "C (540) C (540) C (540) C  C  C  C  C  C  C  C ");
    // The survey's own limit may not be lower than 26, or a machine using A to Z would lose
    // drives.
    EXPECT_GE(FakeDovirirCountOf(DOVIRIR_ORD_DRIVE_INFO), 26) << "a machine may use every drive letter";
}

}  // namespace
