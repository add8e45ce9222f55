// Our DOVIRIR.dll's survey answers on the machine the tests run on: each
// answer within its range, and the ones that can be checked against the
// machine checked against it.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "supportlib/dovirir.h"

namespace {

// Bits 0x04 and 0x08 belong neither to this mask nor to the coprocessor bit, so an answer with
// either of them fails the range check.
const LONG CPU_PROCESSOR_BITS = 0x02 | 0x10 | 0x20 | 0x40 | 0x80;
const LONG CPU_COPROCESSOR_BIT = 0x01;
const LONG VIDEO_TABLE_BITS = 0x1FF;
const LONG MOUSE_TABLE_BITS = 0x7F;

// Each step clears the lowest set bit, so the loop runs once per set bit: 0x12 becomes 0x10, then
// 0, which counts 2. Zero counts 0.
int BitCount(unsigned long value) {
    int n = 0;
    for (; value != 0; value &= value - 1) {
        ++n;
    }
    return n;
}

TEST(Survey, CpuTypeIsOneProcessorBitAndTheCoprocessorBit) {
    LONG cpu = TalyCpuType();
    EXPECT_EQ(cpu & ~(CPU_PROCESSOR_BITS | CPU_COPROCESSOR_BIT), 0) << std::hex << cpu;
    EXPECT_EQ(BitCount(static_cast<unsigned long>(cpu & CPU_PROCESSOR_BITS)), 1) << std::hex << cpu;

    SYSTEM_INFO info;
    GetSystemInfo(&info);
    bool x86 = info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL ||
               info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
    // On x86 the processor level is the CPU family, so 5 is the Pentium. Other architectures
    // number their levels differently and get only the bit checks above.
    if (x86 && info.wProcessorLevel >= 5) {
        EXPECT_EQ(cpu & CPU_PROCESSOR_BITS, 0x80) << "Pentium-class or later processor";
    }
    // The feature flag says that floating point is emulated, so it is negated to mean that a
    // coprocessor is present.
    bool fpu = !IsProcessorFeaturePresent(PF_FLOATING_POINT_EMULATED);
    EXPECT_EQ((cpu & CPU_COPROCESSOR_BIT) != 0, fpu);
}

TEST(Survey, MemoryFiguresAddUpToTheMachinesMemory) {
    LONG conventional = TalyMemoryKb(1);
    LONG extended = TalyMemoryKb(2);
    EXPECT_GT(conventional, 0);
    EXPECT_LE(conventional, 640);
    EXPECT_GE(extended, 0);
    // Widened before adding, so that a sum too large for 32 bits is seen as such instead of
    // overflowing in the test itself.
    long long sum = static_cast<long long>(conventional) + extended;
    EXPECT_LE(sum, 0x7FFFFFFFLL) << "the caller adds the two in a signed 32-bit value";

    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    long long machineKb = static_cast<long long>(status.ullTotalPhys / 1024);
    // From 2 TB of memory on, the figure in KB no longer fits a signed 32-bit value, and the two
    // answers must add up to the cap instead. Below that they match exactly: with 16 GB and 640 KB
    // conventional, extended is 16777216 - 640 = 16776576.
    if (machineKb > 0x7FFFFFFFLL) {
        machineKb = 0x7FFFFFFFLL;
    }
    EXPECT_EQ(sum, machineKb);
}

TEST(Survey, MemoryOfUnknownSelectorsIsZero) {
    for (LONG selector : {0L, 3L, -1L, 0x7FFFFFFFL}) {
        EXPECT_EQ(TalyMemoryKb(selector), 0) << "selector " << selector;
    }
}

TEST(Survey, VideoTypeIsATableBitAndVgaForALargeColourScreen) {
    LONG video = TalyVideoType();
    EXPECT_EQ(video & ~VIDEO_TABLE_BITS, 0) << std::hex << video;
    EXPECT_EQ(BitCount(static_cast<unsigned long>(video)), 1) << std::hex << video;
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(NULL);
    ASSERT_NE(screen, static_cast<HDC>(NULL));
    // Colour depth is bits per pixel times planes, since a display may spread its colours over
    // several planes.
    int bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(NULL, screen);
    // On a smaller or monochrome screen only the single table bit is checked.
    if (width >= 640 && height >= 480 && bits > 1) {
        EXPECT_EQ(video, 0x20) << width << "x" << height << " with " << bits << " bits";
    }
}

TEST(Survey, MouseTypeFollowsTheSystemsMouse) {
    LONG mouse = TalyMouseType();
    EXPECT_EQ(mouse & ~MOUSE_TABLE_BITS, 0);
    // Exactly one of two answers is expected: 0x02 with a mouse present, 0x01 without.
    if (GetSystemMetrics(SM_MOUSEPRESENT)) {
        EXPECT_EQ(mouse, 0x02);
    } else {
        EXPECT_EQ(mouse, 0x01);
    }
}

TEST(Survey, DriveEnumerationVisitsExactlyTheLogicalDrivesInOrder) {
    DWORD expected = GetLogicalDrives();
    DWORD seen = 0;
    LONG previous = -1;
    int steps = 0;
    // Each answer is passed back in as the previous drive; -1 both starts the walk and ends it.
    for (LONG drive = TalyNextDrive(-1); drive != -1; drive = TalyNextDrive(drive)) {
        // There are at most 26 drive letters, so a 27th step means that the walk is repeating
        // itself. Without this limit a call that returned its own argument would hang the test.
        ASSERT_LT(++steps, 27) << "enumeration does not end";
        ASSERT_GE(drive, 0);
        ASSERT_LT(drive, 26);
        EXPECT_GT(drive, previous) << "drives come in increasing order";
        // Drive 0 is A, and drive n sets bit n as in GetLogicalDrives, so C and D together give
        // 0x0C.
        seen |= 1UL << drive;
        previous = drive;
    }
    EXPECT_EQ(seen, expected);
    // From any starting point the answer is the first drive after it.
    for (LONG after = -1; after < 26; ++after) {
        // The expected answer is worked out from the mask alone. With drives C and D, starting
        // points -1 to 1 give 2, 2 gives 3, and from 3 on the answer is -1.
        LONG next = -1;
        for (LONG drive = after + 1; drive < 26 && next == -1; ++drive) {
            if (expected & (1UL << drive)) {
                next = drive;
            }
        }
        EXPECT_EQ(TalyNextDrive(after), next) << "after " << after;
    }
    EXPECT_EQ(TalyNextDrive(25), -1);
    EXPECT_EQ(TalyNextDrive(100), -1);
    // The largest numbers: no overflow into negative drives.
    EXPECT_EQ(TalyNextDrive(2147483647), -1);
    EXPECT_EQ(TalyNextDrive(2147483646), -1);
    EXPECT_EQ(TalyNextDrive(-7), TalyNextDrive(-1)) << "anything below -1 starts over";
}

TEST(Survey, EachDriveHasAValidTypeThatMatchesItsKind) {
    for (LONG drive = TalyNextDrive(-1); drive != -1; drive = TalyNextDrive(drive)) {
        char root[4] = {static_cast<char>('A' + drive), ':', '\\', '\0'};
        // Neither answer may stay at -1, so a value that the call didn't store is noticed.
        LONG type = -1;
        LONG detail = -1;
        EXPECT_EQ(TalyDriveInfo(drive, &type, &detail), 0) << root;
        UINT kind = GetDriveTypeA(root);
        switch (kind) {
            case DRIVE_FIXED: {
                EXPECT_EQ(type, DOVIRIR_DRIVE_HARD_DISK) << root;
                ULARGE_INTEGER total;
                // The size is compared only if Windows can report one; a fixed drive without a
                // readable volume still has its type checked.
                if (GetDiskFreeSpaceExA(root, NULL, &total, NULL)) {
                    // Whole megabytes of 1048576 bytes, rounded down and then capped at the
                    // largest signed 32-bit value.
                    unsigned long long megabytes = total.QuadPart / 1048576ULL;
                    if (megabytes > 0x7FFFFFFFULL) {
                        megabytes = 0x7FFFFFFFULL;
                    }
                    EXPECT_EQ(static_cast<unsigned long long>(detail), megabytes) << root;
                }
                break;
            }
            case DRIVE_CDROM:
                EXPECT_EQ(type, DOVIRIR_DRIVE_CD) << root;
                EXPECT_EQ(detail, 0) << root;
                break;
            case DRIVE_REMOVABLE:
                // Only A and B count as 1.44 MB floppy drives; a removable drive with a later
                // letter, such as a USB stick, is of the other type.
                EXPECT_EQ(type, drive <= 1 ? DOVIRIR_DRIVE_1440K : DOVIRIR_DRIVE_OTHER) << root;
                EXPECT_EQ(detail, 0) << root;
                break;
            default:
                EXPECT_EQ(type, DOVIRIR_DRIVE_OTHER) << root << " kind " << kind;
                EXPECT_EQ(detail, 0) << root;
                break;
        }
    }
}

TEST(Survey, DriveInfoRefusesDrivesThatAreNotThere) {
    DWORD present = GetLogicalDrives();
    // The first unused letter joins the numbers outside 0 to 25 below. If all 26 letters are
    // taken, it stays -1 and only the fixed numbers are tried.
    LONG absent = -1;
    for (LONG drive = 0; drive < 26 && absent == -1; ++drive) {
        if (!(present & (1UL << drive))) {
            absent = drive;
        }
    }
    std::vector<LONG> drives = {-1, 26, 1000, -2147483647L - 1};
    if (absent != -1) {
        drives.push_back(absent);
    }
    for (LONG drive : drives) {
        LONG type = -1;
        LONG detail = -1;
        EXPECT_NE(TalyDriveInfo(drive, &type, &detail), 0) << "drive " << drive;
        // A refusal still stores zeros over the -1 values, so callers never read leftovers.
        EXPECT_EQ(type, 0) << "drive " << drive;
        EXPECT_EQ(detail, 0) << "drive " << drive;
    }
    LONG first = TalyNextDrive(-1);
    ASSERT_NE(first, -1);
    LONG type = 0;
    EXPECT_EQ(TalyDriveInfo(first, NULL, NULL), 0) << "no place for the answers is no fault";
    EXPECT_EQ(TalyDriveInfo(first, &type, NULL), 0);
    EXPECT_NE(type, 0);
}

TEST(Survey, DeviceCountsHaveAtMostFiveDigits) {
    for (LONG selector : {2L, 1L}) {
        LONG count = TalyDeviceCount(selector);
        EXPECT_GE(count, 0) << "selector " << selector;
        EXPECT_LE(count, 99999) << "selector " << selector;
        // Asking again must not add to the earlier count.
        EXPECT_EQ(TalyDeviceCount(selector), count) << "the same machine, the same count";
    }
    EXPECT_EQ(TalyDeviceCount(0), 0);
    EXPECT_EQ(TalyDeviceCount(3), 0);
}

// A text export called with a buffer larger than maxChars + 1: the text and
// its terminator stay within maxChars + 1 bytes, the rest is untouched.
typedef LONG (*TextCall)(char* buffer, LONG maxChars);

// The three wrappers give the exports one signature by fixing the version selector, so a single
// table can drive the same checks on each of them.
LONG SystemString(char* buffer, LONG maxChars) { return TalySystemString(buffer, maxChars); }
LONG LibraryVersion(char* buffer, LONG maxChars) { return TalyVersionString(1, buffer, maxChars); }
LONG WindowsVersion(char* buffer, LONG maxChars) { return TalyVersionString(2, buffer, maxChars); }

struct TextExport {
    const char* name;
    TextCall call;
    LONG callerMaxChars;  // what the registration passes
};

const TextExport TextExports[] = {
    {"TalySystemString", SystemString, DOVIRIR_SYSTEM_STRING_CHARS},
    {"TalyVersionString(1)", LibraryVersion, DOVIRIR_VERSION_STRING_CHARS},
    {"TalyVersionString(2)", WindowsVersion, DOVIRIR_VERSION_STRING_CHARS},
};

// Fetches the text at the length that the registration uses, as the reference for the shorter
// cuts. The buffer is zeroed first, so an export that stores nothing gives an empty text.
std::string FullText(const TextExport& e) {
    char buffer[256];
    memset(buffer, 0, sizeof buffer);
    e.call(buffer, e.callerMaxChars);
    return buffer;
}

TEST(SurveyTexts, StayWithinMaxCharsAndAreTerminated) {
    for (const TextExport& e : TextExports) {
        std::string full = FullText(e);
        EXPECT_FALSE(full.empty()) << e.name;
        for (LONG maxChars : {e.callerMaxChars, 20L, 5L, 1L, 0L}) {
            char buffer[128];
            memset(buffer, 0x5A, sizeof buffer);
            LONG stored = e.call(buffer, maxChars);
            // Looked for before a string is built from the buffer, as the string constructor would
            // otherwise run past the end. With maxChars 5 the terminator must be among the first
            // six bytes, and with 0 it must be the very first.
            const void* terminator = memchr(buffer, '\0', static_cast<size_t>(maxChars) + 1);
            ASSERT_NE(terminator, nullptr) << e.name << " maxChars " << maxChars;
            std::string text(buffer);
            // A text shorter than maxChars is expected whole, because substr stops at its end.
            EXPECT_EQ(text, full.substr(0, static_cast<size_t>(maxChars)))
                << e.name << " maxChars " << maxChars;
            EXPECT_EQ(stored, static_cast<LONG>(text.size())) << e.name;
            for (size_t i = static_cast<size_t>(maxChars) + 1; i < sizeof buffer; ++i) {
                ASSERT_EQ(buffer[i], 0x5A) << e.name << " maxChars " << maxChars << " byte " << i;
            }
        }
    }
}

TEST(SurveyTexts, NullBufferOrNegativeMaxCharsWritesNothing) {
    for (const TextExport& e : TextExports) {
        EXPECT_EQ(e.call(NULL, e.callerMaxChars), 0) << e.name;
        char buffer[8];
        memset(buffer, 0x5A, sizeof buffer);
        // With -1 there is room for zero bytes, so not even a terminator may be written.
        EXPECT_EQ(e.call(buffer, -1), 0) << e.name;
        for (char c : buffer) {
            ASSERT_EQ(c, 0x5A) << e.name;
        }
    }
}

TEST(SurveyTexts, WindowsVersionNamesTheRunningVersion) {
    typedef LONG(WINAPI * RtlGetVersionProc)(OSVERSIONINFOW*);
    // Taken from ntdll because GetVersionEx may report an older Windows to a program whose
    // manifest doesn't name the running one.
    RtlGetVersionProc rtlGetVersion =
        reinterpret_cast<RtlGetVersionProc>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion"));
    ASSERT_NE(rtlGetVersion, nullptr);
    OSVERSIONINFOW info;
    memset(&info, 0, sizeof info);
    // The structure's size has to be filled in before the call.
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_EQ(rtlGetVersion(&info), 0);
    char expected[40];
    // The closing space ends the minor number, so an expected 6.1 can't match a text that says
    // 6.10.
    snprintf(expected, sizeof expected, "Windows %lu.%lu ", info.dwMajorVersion, info.dwMinorVersion);

    char buffer[DOVIRIR_VERSION_STRING_CHARS + 1];
    TalyVersionString(2, buffer, DOVIRIR_VERSION_STRING_CHARS);
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the expected words; what follows is left open.
    EXPECT_EQ(std::string(buffer).rfind(expected, 0), 0u) << buffer;
}

TEST(SurveyTexts, UnknownVersionSelectorGivesAnEmptyText) {
    for (LONG selector : {0L, 3L, -1L}) {
        char buffer[DOVIRIR_VERSION_STRING_CHARS + 1];
        // The fill shows that an unknown selector still stores a terminator.
        memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(TalyVersionString(selector, buffer, DOVIRIR_VERSION_STRING_CHARS), 0);
        EXPECT_EQ(buffer[0], '\0') << "selector " << selector;
    }
}

// The drive walk reads the mask once per walk: what it names is the
// machine's drive mask all the same, TalyDriveInfo inside the walk agrees with
// it, and a walk from the largest previous number ends at once (it once
// overflowed into a negative drive).
TEST(Survey, DriveWalkFollowsTheDriveMaskAndEndsAfterTheLastNumber) {
    const DWORD mask = GetLogicalDrives();
    DWORD walked = 0;
    int steps = 0;
    // The step limit is above the 26 possible drives, so it cuts off only a walk that doesn't end,
    // and the mask comparison below still sees what was visited.
    for (LONG drive = TalyNextDrive(-1); drive != -1 && steps < 40; drive = TalyNextDrive(drive), ++steps) {
        ASSERT_GE(drive, 0);
        ASSERT_LT(drive, 26);
        walked |= 1UL << drive;
        LONG type = -1;
        LONG detail = -1;
        // Asked in the middle of the walk, this must neither fail for a drive just named nor
        // disturb the next step.
        EXPECT_EQ(TalyDriveInfo(drive, &type, &detail), 0) << drive;
    }
    EXPECT_EQ(walked, mask & 0x3FFFFFFUL);
    EXPECT_EQ(TalyNextDrive(LONG_MAX), -1);
    EXPECT_EQ(TalyNextDrive(25), -1);
    EXPECT_EQ(TalyNextDrive(LONG_MIN), TalyNextDrive(-1));
    // Outside a walk every call reads the machine afresh.
    LONG type = -1;
    LONG detail = -1;
    // The exact code 1 is expected here, for the first number past Z.
    EXPECT_EQ(TalyDriveInfo(26, &type, &detail), 1);
    EXPECT_EQ(type, 0);
}

// Both port counts come from one reading of the device list; asked for in
// either order, alone or twice, they are the same counts.
TEST(Survey, PortCountsAgreeInEveryOrder) {
    // The calls below repeat each selector directly after itself and after the other one, so a
    // count that depended on the previous call would differ.
    const LONG serial = TalyDeviceCount(2);
    const LONG parallel = TalyDeviceCount(1);
    EXPECT_EQ(TalyDeviceCount(1), parallel);
    EXPECT_EQ(TalyDeviceCount(2), serial);
    EXPECT_EQ(TalyDeviceCount(2), serial);
    EXPECT_EQ(TalyDeviceCount(1), parallel);
    // An unknown selector gives 0 and must leave the count that follows it unchanged.
    EXPECT_EQ(TalyDeviceCount(3), 0);
    EXPECT_EQ(TalyDeviceCount(1), parallel);
}

}  // namespace
