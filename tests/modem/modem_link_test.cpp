// The modem transport against the simulated Hayes modem on a COM port
// (tests/modem/modem_fixture.py maps the port and starts the simulator,
// bridged to an echo peer that records what reaches it). Each case writes
// the modem's profile, which the simulator reads at every command line, and
// reads the simulator's log of what it was told.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "dovirir/send/send_link.h"
#include "dovirir/send/send_status.h"
#include "dovirir/send/send_transport.h"
#include "file_bytes.h"

namespace {

// Drives ModemConnect, the link's read and write, and ModemDisconnect against a simulated modem,
// and checks both the returned codes and what the modem was told. The fixture sets up a context,
// arguments, settings and an empty link for each case, and a case then changes only what it is
// about. Control runs from a profile file to the simulator, and evidence comes back through
// modem.log, peer.bin and the statuses gathered by Progress. The directory for these files comes
// from the environment, and without it SetUp fails every case. Cancelling works through one shared
// flag, which Progress can raise while a dial is going on.
std::string TestDir() {
    const char* dir = getenv("MODEM_TEST_DIR");
    return dir != NULL ? std::string("Z:") + dir : std::string();
}

// What the progress callback saw; a cancel requested once dialling has gone
// on for cancelAfterDiallingMs.
std::vector<long> statuses;
// The transport sees this through context.cancel, and a nonzero value asks it to stop.
volatile LONG cancelFlag = 0;
// A negative value means that Progress never cancels.
long cancelAfterDiallingMs = -1;
// Zero stands for not dialling yet, so the cancel clock cannot run before the first dialling
// status.
DWORD diallingSince = 0;

// DV_STATUS_NONE is left out of the list but still reaches the time check, so such a call can
// raise the cancel while dialling goes on. With a limit of 500 and dialling reported at tick
// 10000, the first call at tick 10500 or later sets the flag.
void CALLBACK Progress(LONG status) {
    if (status != DV_STATUS_NONE) {
        statuses.push_back(status);
    }
    if (status == DV_STATUS_DIALLING) {
        diallingSince = GetTickCount();
    }
    if (cancelAfterDiallingMs >= 0 && diallingSince != 0 &&
        GetTickCount() - diallingSince >= static_cast<DWORD>(cancelAfterDiallingMs)) {
        cancelFlag = 1;
    }
}

bool Saw(long status) {
    for (long s : statuses) {
        if (s == status) {
            return true;
        }
    }
    return false;
}

// Holds the whole state of one connection. GoogleTest builds a new object for each case, but the
// statuses and cancel variables are globals, so SetUp has to reset those itself.
class ModemLink : public ::testing::Test {
protected:
    void SetUp() override {
        dir = TestDir();
        ASSERT_FALSE(dir.empty()) << "run through tests/modem/modem_fixture.py";
        const char* com = getenv("MODEM_TEST_COM");
        ASSERT_NE(com, nullptr);
        ASSERT_STRNE(com, "COM1");  // the machine's real port
        statuses.clear();
        cancelFlag = 0;
        cancelAfterDiallingMs = -1;
        diallingSince = 0;
        context.progress = Progress;
        context.cancel = &cancelFlag;
        context.lastPump = 0;

        ZeroMemory(&arguments, sizeof arguments);
        arguments.connectAttempts = 4;
        arguments.pauseSeconds = 2;
        arguments.connectSeconds = 10;
        arguments.protocolVersion = 1;
        arguments.lineSpeed = 2400;
        arguments.recordAttempts = 2;
        arguments.maxRecordBytes = 2048;
        arguments.options = 0;
        // The hyphens are dropped before dialling and the comma stays, so the log shows
        // 9,18005550100.
        arguments.dialString = "9,1-800-555-0100";
        arguments.productId = "DMO";

        ZeroMemory(&settings, sizeof settings);
        settings.transport = SEND_TRANSPORT_MODEM;
        lstrcpyA(settings.comPort, com);
        settings.lineSpeed = 0;
        // A short guard time keeps the cases quick; the modem is told it.
        lstrcpyA(settings.initString, "S12=15");
        settings.commandSeconds = 2;
        // Matches the S12=15 above: that register counts fiftieths of a second, and 15 x 20 ms is
        // 300 ms. If the two differed, the modem could miss the escape.
        settings.guardMs = 300;
        settings.replySeconds = 10;
        // A NULL state marks a link that is not connected, which is what TearDown tests.
        ZeroMemory(&link, sizeof link);

        // The files outlive a case, so the profile goes back to the simulator's defaults and both
        // records are emptied before anything connects.
        Profile("");
        ASSERT_TRUE(WriteWholeFile(dir + "/modem.log", ""));
        ASSERT_TRUE(WriteWholeFile(dir + "/peer.bin", ""));
    }

    void TearDown() override {
        // A case that stops at a failed assertion can leave the call up. Hanging up here frees the
        // port for the next case.
        if (link.state != NULL) {
            ModemDisconnect(&context, &settings, &link);
        }
    }

    // A failed ASSERT leaves only this helper, not the case that called it. The same holds for
    // RoundTrip.
    void Profile(const std::string& text) { ASSERT_TRUE(WriteWholeFile(dir + "/profile.txt", text)); }
    std::string Log() { return ReadWholeFile(dir + "/modem.log"); }
    bool Logged(const std::string& line) {
        // The added newline lets the first line of the log match like any other. Since whole lines
        // are compared, "CMD AT" does not match "CMD ATZ".
        std::string log = "\n" + Log();
        return log.find("\n" + line + "\n") != std::string::npos;
    }
    // Matches any part of a line, which suits checks that something is absent whatever follows it.
    bool LogHas(const std::string& part) { return Log().find(part) != std::string::npos; }
    std::string PeerReceived() { return ReadWholeFile(dir + "/peer.bin"); }

    long Connect() { return ModemConnect(&context, &arguments, &settings, NULL, 0, &link); }

    // Reads until count bytes arrived or the link ends; returns the bytes.
    std::string ReadBytes(size_t count, int* last) {
        std::string got;
        *last = 0;
        while (got.size() < count) {
            char buffer[256];
            // The 3000 ms apply to each read, not to the whole loop. A read may also bring more
            // than is still missing, so the result can be longer than count.
            int n = link.read(&link, &context, buffer, sizeof buffer, 3000);
            if (n <= 0) {
                *last = n;
                break;
            }
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }

    // Sends the bytes over the link and expects them back from the echo peer.
    void RoundTrip(const std::string& data) {
        ASSERT_EQ(link.write(&link, &context, data.data(), data.size(), 10000), 0);
        // last stays 0 when all bytes came back, so a timeout or lost link is told apart from
        // wrong data.
        int last = 0;
        std::string back = ReadBytes(data.size(), &last);
        EXPECT_EQ(last, 0);
        EXPECT_EQ(back, data);
    }

    std::string dir;
    SendContext context;
    SendArguments arguments;
    SendSettings settings;
    SendLink link;
};

// --- Connections as modems make them --------------------------------------

struct ModemKind {
    const char* profile;
    const char* name;
};

TEST_F(ModemLink, ConnectsRelaysAndHangsUpWithEchoAndCodesOfEveryKind) {
    // The kinds vary three things: whether commands are echoed, whether results are words or
    // numbers, and what follows CONNECT. Each of them has to be taken as a connection.
    const ModemKind kinds[] = {
        {"echo=1\nverbose=1\nconnect=CONNECT 2400/ARQ\n", "echo, verbose, speed and suffix"},
        {"echo=0\nverbose=1\nconnect=CONNECT\n", "no echo, verbose, no speed"},
        {"echo=1\nverbose=0\nconnect_code=10\n", "echo, numeric 10"},
        {"echo=0\nverbose=0\nconnect_code=1\n", "no echo, numeric 1"},
        {"echo=1\nverbose=1\nconnect=CONNECT 14400/ARQ/V42BIS\n", "long suffix"},
    };
    for (const ModemKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Profile(kind.profile);
        // Without emptying the log and the statuses in each round, the checks below could be met
        // by an earlier kind.
        ASSERT_TRUE(WriteWholeFile(dir + "/modem.log", ""));
        statuses.clear();
        ASSERT_EQ(Connect(), 0);
        ASSERT_NE(link.state, nullptr);
        RoundTrip("TFRP 1 DMO\r\n");
        EXPECT_EQ(ModemDisconnect(&context, &settings, &link), 0);
        EXPECT_EQ(link.state, nullptr);
        EXPECT_TRUE(Logged("CMD ATZ"));
        // The init string had no AT of its own, so one was put in front.
        EXPECT_TRUE(Logged("CMD ATS12=15"));
        EXPECT_TRUE(Logged("DIAL 9,18005550100"));
        EXPECT_TRUE(Logged("CMD ATDT9,18005550100"));
        EXPECT_TRUE(Logged("ESCAPE"));
        EXPECT_TRUE(Logged("HANGUP"));
        EXPECT_TRUE(Saw(DV_STATUS_INITIALISING));
        EXPECT_TRUE(Saw(DV_STATUS_DIALLING));
        EXPECT_TRUE(Saw(DV_STATUS_HANGING_UP));
    }
}

TEST_F(ModemLink, DefaultGuardTimeOfOneSecondAndNoInitString) {
    settings.initString[0] = '\0';
    settings.guardMs = 0;  // the default: one second, as the modem's own
    ASSERT_EQ(Connect(), 0);
    RoundTrip("x");
    DWORD start = GetTickCount();
    EXPECT_EQ(ModemDisconnect(&context, &settings, &link), 0);
    EXPECT_GE(GetTickCount() - start, 2000u);  // silence before and after the escape
    // An empty init string still goes out as a bare AT.
    EXPECT_TRUE(Logged("CMD AT"));
    EXPECT_TRUE(Logged("ESCAPE"));
    EXPECT_TRUE(Logged("HANGUP"));
}

TEST_F(ModemLink, PulseDialling) {
    arguments.options = SEND_OPTION_PULSE_DIAL;
    ASSERT_EQ(Connect(), 0);
    // The pulse option changes only the letter after ATD, from T to P.
    EXPECT_TRUE(Logged("CMD ATDP9,18005550100"));
    EXPECT_EQ(ModemDisconnect(&context, &settings, &link), 0);
}

TEST_F(ModemLink, DataReachesThePeerByteForByteAndBack) {
    ASSERT_EQ(Connect(), 0);
    // Every byte value but the ones that would form the modem's own report
    // on a line of their own; "+++" without the guard time is data.
    std::string data;
    // This includes the zero byte, so the data has to travel by its length and not as a terminated
    // string.
    for (int i = 0; i < 256; ++i) {
        data += static_cast<char>(i);
    }
    data += "a+++b+++\r\n+++";
    // The record is 402 bytes with its line end and the data before it 269, so both need more than
    // one read into the 256-byte buffer.
    std::string record(400, 'R');
    record += "\r\n";
    RoundTrip(data);
    RoundTrip(record);
    EXPECT_EQ(PeerReceived(), data + record);
    // Checked before the disconnect, because the hang-up is expected to log an escape of its own.
    EXPECT_FALSE(Logged("ESCAPE"));
    EXPECT_EQ(ModemDisconnect(&context, &settings, &link), 0);
    EXPECT_TRUE(Logged("ESCAPE"));
    // The escape itself never reached the peer.
    EXPECT_EQ(PeerReceived(), data + record);
}

// --- Failures -----------------------------------------------------------

TEST_F(ModemLink, EachFailedDialCannotConnect) {
    const char* outcomes[] = {"busy", "no-carrier", "no-dialtone", "no-answer", "error"};
    for (const char* outcome : outcomes) {
        // Every outcome is tried both as a number and as words, which makes ten dials in all.
        for (int verbose = 0; verbose <= 1; ++verbose) {
            SCOPED_TRACE(std::string(outcome) + (verbose ? " verbose" : " numeric"));
            Profile(std::string("dial=") + outcome + "\nverbose=" + (verbose ? "1" : "0") + "\n");
            ASSERT_TRUE(WriteWholeFile(dir + "/modem.log", ""));
            EXPECT_EQ(Connect(), DOVIRIR_ERR_CONNECT);
            EXPECT_EQ(link.state, nullptr);
            EXPECT_TRUE(Logged("DIAL 9,18005550100"));
            // The number was dialled but no call came about, and the transport has already let go
            // of the link.
            EXPECT_FALSE(LogHas("CALL"));
        }
    }
}

TEST_F(ModemLink, NoCarrierWhenTheFarEndCannotBeReached) {
    // The simulator's call goes to a loopback port nobody listens on.
    Profile("bridge=127.0.0.1:1\n");
    EXPECT_EQ(Connect(), DOVIRIR_ERR_CONNECT);
    EXPECT_TRUE(Logged("DIAL 9,18005550100"));
    EXPECT_FALSE(LogHas("CALL"));
}

TEST_F(ModemLink, AModemThatNeverAnswersIsNoModem) {
    Profile("silent=1\n");
    settings.commandSeconds = 1;
    DWORD start = GetTickCount();
    EXPECT_EQ(Connect(), DOVIRIR_ERR_NO_MODEM);
    // The limit lies well above the one second allowed for a command but below the connect time of
    // ten.
    EXPECT_LT(GetTickCount() - start, 4000u);
    EXPECT_EQ(link.state, nullptr);
    EXPECT_FALSE(LogHas("DIAL"));
}

TEST_F(ModemLink, ErrorToTheInitStringIsNoModemAndNothingIsDialled) {
    Profile("reject=X4\n");
    // An init string that already begins with AT is sent as it stands, as the log line below
    // shows.
    lstrcpyA(settings.initString, "AT&F X4");
    EXPECT_EQ(Connect(), DOVIRIR_ERR_NO_MODEM);
    EXPECT_TRUE(Logged("CMD AT&F X4"));
    EXPECT_FALSE(LogHas("DIAL"));
}

TEST_F(ModemLink, NoSuchComPort) {
    // Tries a port that does not exist, a number below the first, another kind of device, an empty
    // name and a file path. The last check of the case makes sure that opening the path created no
    // file.
    const char* ports[] = {"COM19", "COM0", "LPT1", "", "C:\\modem.txt"};
    for (const char* port : ports) {
        SCOPED_TRACE(port);
        lstrcpyA(settings.comPort, port);
        EXPECT_EQ(Connect(), DOVIRIR_ERR_NO_COM_PORTS);
        EXPECT_EQ(link.state, nullptr);
    }
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(GetFileAttributesA("C:\\modem.txt"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ModemLink, ADialStringThatIsNotOnlyDialCharactersReachesNoModem) {
    // Each string holds something beyond dialling characters, or nothing at all. A semicolon
    // brings a modem back to command mode after dialling, and a carriage return ends the command
    // line, so text after either could run as a command of its own.
    const char* dials[] = {"5550100;",      "555-0100;H0",      "5550100;ATDT5550199",
                           "5550100\rATH1", "555 0100 ext. 12", ""};
    for (const char* dial : dials) {
        SCOPED_TRACE(dial);
        arguments.dialString = dial;
        EXPECT_EQ(Connect(), DOVIRIR_ERR_CONNECT);
        EXPECT_EQ(link.state, nullptr);
    }
    // Not even the reset was sent.
    EXPECT_EQ(Log(), "");
}

TEST_F(ModemLink, AnInitStringThatCouldDialReachesNoModem) {
    // These would dial, store a number, start a second command line or change the modem's class.
    // They are refused with the connect error, whereas an init string that the modem itself
    // rejects gives the no-modem error.
    const char* inits[] = {"ATDT5550199", "E1;D5550199", "&Z=5550199", "E1\rATD5", "+FCLASS=0"};
    for (const char* init : inits) {
        SCOPED_TRACE(init);
        lstrcpyA(settings.initString, init);
        EXPECT_EQ(Connect(), DOVIRIR_ERR_CONNECT);
    }
    EXPECT_EQ(Log(), "");
}

TEST_F(ModemLink, CancelWhileDiallingAbortsTheDialAndHangsUp) {
    Profile("dial=ring-forever\n");
    cancelAfterDiallingMs = 500;
    DWORD start = GetTickCount();
    EXPECT_EQ(Connect(), DOVIRIR_ERR_USER_ABORT);
    DWORD took = GetTickCount() - start;
    EXPECT_EQ(link.state, nullptr);
    EXPECT_LT(took, 5000u);  // not the ten seconds of the connect time
    std::string log = Log();
    size_t dial = log.find("DIAL ");
    size_t abort = log.find("ABORT");
    size_t hangUp = log.find("HANGUP");
    // find gives npos, the largest value, for a missing word, and that would satisfy the order
    // checks below. So each word has to be found first.
    ASSERT_NE(dial, std::string::npos);
    ASSERT_NE(abort, std::string::npos);
    ASSERT_NE(hangUp, std::string::npos);
    EXPECT_LT(dial, abort);
    EXPECT_LT(abort, hangUp);
    EXPECT_FALSE(LogHas("CALL"));
}

TEST_F(ModemLink, ACallThatConnectsAsTheDialIsCancelledIsEscapedAndHungUp) {
    // The call is answered at the moment the dial is aborted, so the modem is in data mode when
    // the hang-up begins. The escape has to come first, or the hang-up command would travel to the
    // far end as data.
    Profile("dial=ring-forever\nconnect_on_abort=1\n");
    cancelAfterDiallingMs = 300;
    EXPECT_EQ(Connect(), DOVIRIR_ERR_USER_ABORT);
    EXPECT_EQ(link.state, nullptr);
    std::string log = Log();
    size_t call = log.find("CALL ");
    size_t escape = log.find("ESCAPE");
    size_t hangUp = log.find("HANGUP");
    ASSERT_NE(call, std::string::npos) << log;
    ASSERT_NE(escape, std::string::npos) << log;
    ASSERT_NE(hangUp, std::string::npos) << log;
    EXPECT_LT(call, escape);
    EXPECT_LT(escape, hangUp);
    // Nothing of the hang-up went to the far end as data.
    EXPECT_EQ(PeerReceived(), "");
}

TEST_F(ModemLink, NoCarrierWithinTheConnectTimeAbortsTheDial) {
    Profile("dial=ring-forever\n");
    arguments.connectSeconds = 1;
    // The same abort and hang-up as for a cancel, but running out of time is reported as a failed
    // connection and not as the user's choice.
    EXPECT_EQ(Connect(), DOVIRIR_ERR_CONNECT);
    EXPECT_TRUE(Logged("ABORT"));
    EXPECT_TRUE(Logged("HANGUP"));
}

TEST_F(ModemLink, CancelBeforeTheModemAnswersEndsAtOnce) {
    Profile("silent=1\n");
    settings.commandSeconds = 10;
    // Raised before Connect, so the wait for the modem's first answer has to notice it.
    cancelFlag = 1;
    DWORD start = GetTickCount();
    EXPECT_EQ(Connect(), DOVIRIR_ERR_USER_ABORT);
    EXPECT_LT(GetTickCount() - start, 3000u);  // not the ten seconds of the command
}

TEST_F(ModemLink, AHangUpTheModemDoesNotConfirmCannotHangUp) {
    ASSERT_EQ(Connect(), 0);
    RoundTrip("BYE\r\n");
    // Written only after the connection is up. The simulator reads the profile at each command
    // line, so the refusal affects the hang-up alone.
    Profile("refuse_hangup=1\n");
    EXPECT_EQ(ModemDisconnect(&context, &settings, &link), DOVIRIR_ERR_HANG_UP);
    EXPECT_EQ(link.state, nullptr);
    EXPECT_TRUE(Logged("ESCAPE"));
    EXPECT_TRUE(Logged("HANGUP-REFUSED"));
    // The port was closed all the same: the next connection opens it.
    Profile("");
    ASSERT_EQ(Connect(), 0);
    EXPECT_EQ(ModemDisconnect(&context, &settings, &link), 0);
}

TEST_F(ModemLink, CarrierLostMidDataEndsTheLinkAndTheHangUpSkipsTheEscape) {
    // Six bytes are exactly "ABCD\r\n", so the carrier drops between the two lines and the second
    // never comes back.
    Profile("drop_after=6\n");
    ASSERT_EQ(Connect(), 0);
    ASSERT_EQ(link.write(&link, &context, "ABCD\r\nEFGH\r\n", 12, 5000), 0);
    int last = 0;
    // Asks for more than can arrive, so reading goes on until the link reports its end.
    std::string got = ReadBytes(100, &last);
    // The line that got through with its line end, never the modem's own
    // report that follows it.
    EXPECT_EQ(last, LINK_LOST);
    EXPECT_EQ(got, "ABCD\r\n");
    EXPECT_TRUE(Logged("DROP"));
    // The loss is remembered: later reads and writes fail too. The write carries a dial command,
    // which the modem would obey now that it is back in command mode.
    EXPECT_EQ(link.read(&link, &context, &last, 1, 100), LINK_LOST);
    EXPECT_EQ(link.write(&link, &context, "ATDT5550199\r", 12, 1000), LINK_LOST);
    EXPECT_EQ(ModemDisconnect(&context, &settings, &link), 0);
    // With the carrier gone the modem already listens for commands, so the hang-up needs no
    // escape.
    EXPECT_FALSE(Logged("ESCAPE"));
    EXPECT_TRUE(Logged("HANGUP"));
    EXPECT_FALSE(Logged("CMD ATDT5550199"));
}

TEST_F(ModemLink, WritingStopsWhenTheCarrierIsAlreadyReported) {
    // Once the carrier is gone the modem would take data for commands.
    Profile("drop_after=3\n");
    ASSERT_EQ(Connect(), 0);
    ASSERT_EQ(link.write(&link, &context, "abc", 3, 5000), 0);
    // Give the report time to arrive, unread.
    Sleep(500);
    // No read has taken in the modem's report yet, so the write itself has to look for it before
    // sending.
    EXPECT_EQ(link.write(&link, &context, "ATDT5550199\r", 12, 1000), LINK_LOST);
    EXPECT_EQ(ModemDisconnect(&context, &settings, &link), 0);
    EXPECT_FALSE(LogHas("5550199"));
    EXPECT_FALSE(Logged("ESCAPE"));
}

TEST_F(ModemLink, ReadsTimeOutAndSeeACancelWithinAFractionOfASecond) {
    ASSERT_EQ(Connect(), 0);
    char buffer[16];
    DWORD start = GetTickCount();
    EXPECT_EQ(link.read(&link, &context, buffer, sizeof buffer, 300), LINK_TIMEOUT);
    DWORD took = GetTickCount() - start;
    // Slightly below the 300 ms asked for, because GetTickCount advances in coarse steps.
    EXPECT_GE(took, 290u);
    EXPECT_LT(took, 2000u);
    cancelFlag = 1;
    start = GetTickCount();
    EXPECT_EQ(link.read(&link, &context, buffer, sizeof buffer, 5000), LINK_CANCELLED);
    EXPECT_LT(GetTickCount() - start, 1000u);
    // The hang-up is done in full all the same.
    EXPECT_EQ(ModemDisconnect(&context, &settings, &link), 0);
    EXPECT_TRUE(Logged("ESCAPE"));
    EXPECT_TRUE(Logged("HANGUP"));
}

}  // namespace
