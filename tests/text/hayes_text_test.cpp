// The modem's command language as text: result codes found in what a modem
// sends (echo on or off, verbose or numeric), what may be dialled and
// configured, the port's device name, and the carrier-lost report in data.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "dovirir/send/hayes_text.h"

namespace {

// Feeds a whole modem output and lists the result codes it completes.
std::string Results(const std::string& output) {
    HayesReader reader;
    HayesReaderReset(&reader);
    std::string found;
    for (char c : output) {
        int result = HayesReaderFeed(&reader, c);
        if (result != HAYES_NONE) {
            found += static_cast<char>('0' + result);
        }
    }
    return found;
}

std::string Codes(std::initializer_list<int> codes) {
    std::string text;
    for (int code : codes) {
        text += static_cast<char>('0' + code);
    }
    return text;
}

struct OutputCase {
    const char* output;
    std::initializer_list<int> expected;
};

TEST(HayesReader, FindsResultCodesAsModemsSendThem) {
    const OutputCase cases[] = {
        // Echo on, verbose: the command line comes back before the result.
        {"ATZ\r\r\nOK\r\n", {HAYES_OK}},
        {"AT&FX4\r\r\nERROR\r\n", {HAYES_ERROR}},
        // Echo off, verbose.
        {"\r\nOK\r\n", {HAYES_OK}},
        // Numeric codes end with CR only; with and without echo.
        {"ATZ\r0\r", {HAYES_OK}},
        {"0\r", {HAYES_OK}},
        {"ATDT5550100\r1\r", {HAYES_CONNECT}},
        {"10\r", {HAYES_CONNECT}},
        {"5\r", {HAYES_CONNECT}},
        {"3\r", {HAYES_NO_CARRIER}},
        {"4\r", {HAYES_ERROR}},
        {"6\r", {HAYES_NO_DIALTONE}},
        {"7\r", {HAYES_BUSY}},
        {"8\r", {HAYES_NO_ANSWER}},
        {"2\r", {HAYES_RING}},
        // CONNECT with speed and suffixes.
        {"\r\nCONNECT\r\n", {HAYES_CONNECT}},
        {"\r\nCONNECT 2400\r\n", {HAYES_CONNECT}},
        {"\r\nCONNECT 2400/ARQ\r\n", {HAYES_CONNECT}},
        {"\r\nCONNECT 14400/ARQ/V42BIS\r\n", {HAYES_CONNECT}},
        {"\r\nCONNECT/REL\r\n", {HAYES_CONNECT}},
        // Failures of a dial.
        {"ATDT5550100\r\r\nBUSY\r\n", {HAYES_BUSY}},
        {"\r\nNO CARRIER\r\n", {HAYES_NO_CARRIER}},
        {"\r\nNO DIALTONE\r\n", {HAYES_NO_DIALTONE}},
        {"\r\nNO DIAL TONE\r\n", {HAYES_NO_DIALTONE}},
        {"\r\nNO ANSWER\r\n", {HAYES_NO_ANSWER}},
        {"\r\nDELAYED\r\n", {HAYES_DIAL_REFUSED}},
        // Information lines and intermediate reports are no result codes.
        {"\r\nCARRIER 2400\r\n\r\nPROTOCOL: LAPM\r\n\r\nCONNECT 2400\r\n", {HAYES_CONNECT}},
        {"ATI\r\r\nSmartModem 2400\r\n\r\nOK\r\n", {HAYES_OK}},
        // Several codes in a row; lower case and a trailing blank.
        {"\r\nRING\r\n\r\nRING\r\n", {HAYES_RING, HAYES_RING}},
        {"\r\nok \r\n", {HAYES_OK}},
        // Words that only start like a code are not that code.
        {"\r\nOKAY\r\n", {}},
        {"\r\nCONNECTED\r\n", {}},
        {"\r\nBUSY SIGNAL\r\n", {}},
        {"1234\r", {}},
        // An unfinished line is not a result yet.
        {"\r\nOK", {}},
        {"0", {}},
    };
    for (const OutputCase& c : cases) {
        EXPECT_EQ(Results(c.output), Codes(c.expected)) << "output: " << c.output;
    }
}

TEST(HayesReader, EchoOfEveryCommandIsSkipped) {
    // Commands that look like codes when their "AT" is ignored.
    EXPECT_EQ(Results("AT\r\r\nOK\r\n"), Codes({HAYES_OK}));
    EXPECT_EQ(Results("ATDT0\r\r\nNO ANSWER\r\n"), Codes({HAYES_NO_ANSWER}));
    EXPECT_EQ(Results("at3\r0\r"), Codes({HAYES_OK}));
    EXPECT_EQ(Results("A/\r\r\nOK\r\n"), Codes({HAYES_OK}));
}

TEST(HayesReader, AnOverlongLineIsNoCodeAndTheNextLineIsRead) {
    std::string noise(200, 'x');
    EXPECT_EQ(Results("\r\n" + noise + "OK\r\n\r\nOK\r\n"), Codes({HAYES_OK}));
}

TEST(HayesReader, KeepsTheSpeedOfTheConnection) {
    struct {
        const char* line;
        long speed;
    } const cases[] = {
        {"CONNECT 2400/ARQ", 2400},
        {"CONNECT 14400", 14400},
        {"CONNECT", 0},
        {"10", 2400},
        {"5", 1200},
        {"1", 0},
    };
    for (const auto& c : cases) {
        long speed = -1;
        EXPECT_EQ(HayesClassifyLine(c.line, &speed), HAYES_CONNECT) << c.line;
        EXPECT_EQ(speed, c.speed) << c.line;
    }
}

TEST(HayesDialString, KeepsOnlyDialCharacters) {
    struct {
        const char* dial;
        const char* cleaned;  // null: refused
    } const cases[] = {
        {"18005550100", "18005550100"},
        {"1-800-555-0100", "18005550100"},
        {"(0171) 555 0100", "01715550100"},
        {"9,1-800-555-0100", "9,18005550100"},
        {"9W1800,,5550100", "9W1800,,5550100"},
        {"*70,5550100#", "*70,5550100#"},
        {"T5550100", "T5550100"},
        {"P9,T5550100", "P9,T5550100"},
        {"w9@!5550100", "W9@!5550100"},
        {"5550100;", 0},
        {"5550100;H0", 0},
        {"555;0100", 0},
        {"5550100\rATH", 0},
        {"5550100\t", 0},
        {"555.0100", 0},
        {"5550100+", 0},
        {"555A0100", 0},
        {"5550100S", 0},
        {"", 0},
        {"- ()", 0},
        {",,,W", 0},
        {"1234567890123456789012345678901234567", 0},  // 37 dial characters
    };
    for (const auto& c : cases) {
        char out[HAYES_DIAL_MAX + 1];
        size_t length = HayesCleanDialString(c.dial, out, sizeof out);
        if (c.cleaned == 0) {
            EXPECT_EQ(length, 0u) << c.dial;
            EXPECT_STREQ(out, "") << c.dial;
        } else {
            EXPECT_STREQ(out, c.cleaned) << c.dial;
            EXPECT_EQ(length, strlen(c.cleaned)) << c.dial;
        }
    }
}

TEST(HayesDialString, ThirtySixDialCharactersFitButNotASmallerBuffer) {
    const char* longest = "123456789012345678901234567890123456";
    char out[HAYES_DIAL_MAX + 1];
    EXPECT_EQ(HayesCleanDialString(longest, out, sizeof out), 36u);
    char small[8];
    EXPECT_EQ(HayesCleanDialString("5550100", small, sizeof small), 7u);
    EXPECT_EQ(HayesCleanDialString("55501001", small, sizeof small), 0u);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(HayesCleanDialString(0, out, sizeof out), 0u);
}

TEST(HayesInitString, AcceptsConfigurationAndRefusesWhatCouldDialOrChain) {
    struct {
        const char* init;
        const char* cleaned;  // null: refused
    } const cases[] = {
        {"", ""},
        {"AT&F", "&F"},
        {"at&f e1 v1", "&f e1 v1"},
        {"E0V0Q0X4", "E0V0Q0X4"},
        {"ATZ", "Z"},
        {"S0=0 S7=45 S12=50", "S0=0 S7=45 S12=50"},
        {"S7?", "S7?"},
        {"&C1&D2&K3\\N3%C1", "&C1&D2&K3\\N3%C1"},
        {"L0M1", "L0M1"},
        {"ATDT5550100", 0},
        {"E1D5550100", 0},
        {"&F;D5550100", 0},
        {"E1;", 0},
        {"&Z=5550100", 0},
        {"&Z0=5550100", 0},
        {"ATA", 0},
        {"ATO", 0},
        {"ATH1", 0},
        {"ATI4", 0},
        {"ATP", 0},
        {"+MS=V34", 0},
        {"E1\r", 0},
        {"E1\rATD5", 0},
        {"S7", 0},
        {"S=5", 0},
        {"S7=", "S7="},
        {"&", 0},
        {"&1", 0},
        {"AT AT", 0},
    };
    for (const auto& c : cases) {
        char out[64];
        int accepted = HayesCleanInitString(c.init, out, sizeof out);
        if (c.cleaned == 0) {
            EXPECT_EQ(accepted, 0) << c.init;
            EXPECT_STREQ(out, "") << c.init;
        } else {
            EXPECT_EQ(accepted, 1) << c.init;
            EXPECT_STREQ(out, c.cleaned) << c.init;
        }
    }
}

TEST(HayesInitString, TooLongForTheBufferIsRefused) {
    char out[6];
    EXPECT_EQ(HayesCleanInitString("E1V1Q0", out, sizeof out), 0);
    EXPECT_EQ(HayesCleanInitString("E1V1Q", out, sizeof out), 1);
    EXPECT_STREQ(out, "E1V1Q");
}

TEST(HayesPortName, OnlyComPortsAreOpened) {
    struct {
        const char* setting;
        const char* device;  // null: refused
    } const cases[] = {
        {"COM2", "\\\\.\\COM2"},
        {"com7", "\\\\.\\COM7"},
        {"COM12", "\\\\.\\COM12"},
        {"COM255", "\\\\.\\COM255"},
        {"\\\\.\\COM9", "\\\\.\\COM9"},
        {"COM256", 0},
        {"COM0", 0},
        {"COM07", 0},
        {"COM", 0},
        {"COM7:", 0},
        {"COM7 ", 0},
        {"LPT1", 0},
        {"C:\\autoexec.bat", 0},
        {"\\\\.\\PhysicalDrive0", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        char out[16];
        int accepted = HayesPortDeviceName(c.setting, out, sizeof out);
        if (c.device == 0) {
            EXPECT_EQ(accepted, 0) << c.setting;
            EXPECT_STREQ(out, "") << c.setting;
        } else {
            EXPECT_EQ(accepted, 1) << c.setting;
            EXPECT_STREQ(out, c.device) << c.setting;
        }
    }
}

// Scans the chunks in turn; returns the data kept and whether the report
// was seen (and in which chunk).
struct ScanResult {
    std::string kept;
    int lostInChunk;  // -1: never
};

ScanResult Scan(std::initializer_list<const char*> chunks) {
    HayesDataWatch watch;
    HayesDataWatchReset(&watch);
    ScanResult result = {"", -1};
    int index = 0;
    for (const char* chunk : chunks) {
        int lost = 0;
        size_t kept = HayesDataWatchScan(&watch, chunk, strlen(chunk), &lost);
        result.kept.append(chunk, kept);
        if (lost) {
            result.lostInChunk = index;
            break;
        }
        ++index;
    }
    return result;
}

TEST(HayesDataWatch, FindsTheCarrierLostReportAndKeepsTheDataBeforeIt) {
    struct {
        std::initializer_list<const char*> chunks;
        const char* kept;
        int lostInChunk;
    } const cases[] = {
        {{"ACK 17\r\n"}, "ACK 17\r\n", -1},
        {{"BYE\r\n\r\nNO CARRIER\r\n"}, "BYE\r\n", 0},
        {{"BYE\r\n", "\r\nNO CARRIER\r\n"}, "BYE\r\n", 1},
        {{"\r\nNO CARRIER\r\n"}, "", 0},
        {{"\r\nNO CAR", "RIER\r\n"}, "\r\nNO CAR", 1},
        {{"OK 1 receiver\r\n3\r"}, "OK 1 receiver\r\n", 0},
        {{"ACK 3\r\n"}, "ACK 3\r\n", -1},
        {{"NO CARRIER ahead\r\n"}, "NO CARRIER ahead\r\n", -1},
        {{"XNO CARRIER\r\n"}, "XNO CARRIER\r\n", -1},
        {{"ERR 421 slow\r\n"}, "ERR 421 slow\r\n", -1},
        // The report needs its line end: until then it is data.
        {{"\r\nNO CARRIER"}, "\r\nNO CARRIER", -1},
    };
    for (const auto& c : cases) {
        ScanResult result = Scan(c.chunks);
        EXPECT_EQ(result.kept, c.kept) << c.kept;
        EXPECT_EQ(result.lostInChunk, c.lostInChunk) << c.kept;
    }
}

}  // namespace
