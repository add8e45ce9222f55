// Whole registrations through the real screens of TALYFRM2.dll, sent by our
// DOVIRIR.dll by modem: the simulated Hayes modem on the COM port that
// tests/modem/modem_fixture.py maps bridges the call to the native receiver,
// which each test starts on a loopback port of its own and stops again.
// What the receiver stored is read from its database with the sqlite3
// program; what the modem was told, from the simulator's log.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "dialog_driver.h"
#include "file_bytes.h"
#include "linux_side.h"
#include "library_settings.h"
#include "owner_window.h"
#include "receiver_process.h"
#include "registration_journey.h"
#include "resources/resource.h"
#include "sent_registration.h"

namespace {

// --- Files and Linux programs ---------------------------------------------------

std::string Environment(const char* name) {
    // getenv gives NULL for an unset variable, which a std::string must not be built from; the
    // empty string in its place lets SetUp report a missing fixture through its own assertion.
    const char* value = getenv(name);
    return value != NULL ? value : "";
}

// --- The screens --------------------------------------------------------------

// Welcome, the details, hardware, Send, the outside-line prefix 9.
void UpToTransmission(Journey* j) {
    UpToMethod(j, ID_SEND);
    Outside(j, "9");
}

// Matches may overlap, because the search resumes one character after the last hit: "aa" is
// counted twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The log and the profile are files shared by all tests under MODEM_TEST_DIR, so these tests can't
// run at the same time. Within a test the order matters: start the receiver and store its port,
// then write the profile and the settings, then plan the screens, and only then call Register.
class ModemRegistration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Exists(TALLYFORM_RECEIVER)) << "build the receiver first (scripts/build.sh)";
        modemDir = Environment("MODEM_TEST_DIR");
        com = Environment("MODEM_TEST_COM");
        ASSERT_FALSE(modemDir.empty()) << "run through tests/modem/modem_fixture.py";
        ASSERT_NE(com, "COM1");  // the machine's real port
        // Static, so it outlives the fixture object and gives each test in this process its own
        // folder: run-1, run-2 and so on.
        static int serial = 0;
        folder = modemDir + "/run-" + std::to_string(++serial);
        CreateDirectoryA(WindowsPath(folder).c_str(), NULL);
        receiver = new ReceiverProcess(TALLYFORM_RECEIVER, folder);
        UseTempFolderIn(folder);
        settingsFile = SettingsFileBeside(NULL);
        // Empties the shared log, so that searches and counts see this test's calls alone.
        WriteWholeFile(WindowsPath(modemDir + "/modem.log"), "");
    }

    void TearDown() override {
        // Runs even when SetUp stopped at a failed assertion; the pointer is then still null and
        // the delete does nothing.
        delete receiver;
        DeleteFileA(settingsFile.c_str());
        // Leaves just the bridge line, so that a busy or silent modem isn't handed on to the next
        // test.
        Modem("");
    }

    // The modem's behaviour, and where its calls go.
    void Modem(const std::string& profile) {
        ASSERT_TRUE(WriteWholeFile(WindowsPath(modemDir + "/profile.txt"),
                                   "bridge=127.0.0.1:" + std::to_string(port) + "\n" + profile));
    }

    // DOVIRIR.dll sends by modem on the mapped port.
    void Settings(const std::string& more) {
        // The extra text lands in the same [Library] section, so it must consist of whole lines,
        // each ended by \r\n.
        ASSERT_TRUE(WriteWholeFile(settingsFile, "[Library]\r\nTransport = modem\r\nCOM Port = " + com +
                                                     "\r\nCommand Timeout = 2\r\nReply Timeout = 10\r\n" +
                                                     more));
    }

    std::string ModemLog() { return ReadAll(modemDir + "/modem.log"); }

    LONG Register(Journey* journey) { return RegisterPassingTheStatusWindow(host, journey); }

    std::string modemDir;
    std::string com;
    std::string folder;
    std::string settingsFile;
    // Owned by the fixture: deleted in TearDown, and by a test that puts another in its place.
    ReceiverProcess* receiver = nullptr;
    int port = 0;
    OwnerWindow host;
};

// The two sides of one setup: profile configures the simulator, settings configures the library,
// and they have to agree on echo, result codes and guard time.
struct ModemKind {
    const char* name;
    const char* profile;
    const char* settings;
};

TEST_F(ModemRegistration, ARegistrationSentByModemEndsAsThatRecordInTheDatabase) {
    // In the second kind the guard time is given twice and must match: S12 counts fiftieths of a
    // second, so 15 is 300 ms, the same as Guard Time = 300.
    const ModemKind kinds[] = {
        {"echo on, verbose codes, CONNECT 2400/ARQ, the modem's own guard time",
         "echo=1\nverbose=1\nconnect=CONNECT 2400/ARQ\n", "Init String = ATE1V1\r\n"},
        {"echo off, numeric codes, a short guard time", "echo=0\nverbose=0\nconnect_code=10\n",
         "Init String = ATE0V0S12=15\r\nGuard Time = 300\r\n"},
    };
    for (const ModemKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Each kind gets a fresh receiver with its own folder, so exactly one record is expected
        // in both rounds. The first pass discards the receiver made by SetUp.
        delete receiver;
        // The loop variable is a reference into the array, so the pointer difference is its index,
        // 0 or 1; a copy would break this.
        receiver = new ReceiverProcess(TALLYFORM_RECEIVER, folder + "-" + std::to_string(&kind - kinds));
        CreateDirectoryA(WindowsPath(folder + "-" + std::to_string(&kind - kinds)).c_str(), NULL);
        port = receiver->Start();
        ASSERT_NE(port, 0);
        Modem(kind.profile);
        Settings(kind.settings);
        // Without this, the second round could find its expected lines in the first round's log.
        WriteWholeFile(WindowsPath(modemDir + "/modem.log"), "");
        Journey j;
        UpToTransmission(&j);
        Press(&j, "success", ID_CONTINUE);
        EXPECT_EQ(Register(&j), 1);
        EXPECT_EQ(j.screens.back(), "success");
        std::vector<std::string> records = receiver->Records();
        ASSERT_EQ(records.size(), 1u) << receiver->Log() << ModemLog();
        ExpectTheFilledRecord(records[0]);
        std::string log = ModemLog();
        EXPECT_NE(log.find("CMD ATZ\n"), std::string::npos) << log;
        EXPECT_NE(log.find("CMD ATDT9,"), std::string::npos) << log;
        EXPECT_NE(log.find("8005550123\n"), std::string::npos) << log;
        // The receiver ends the call after its goodbye; the modem is then
        // put on hook without an escape into a dead line.
        EXPECT_NE(log.find("REMOTE-CLOSED\n"), std::string::npos) << log;
        // The expected ending is 9 + 7 = 16 characters. A shorter log would make the unsigned
        // subtraction below wrap and substr throw.
        ASSERT_GE(log.size(), 16u);
        EXPECT_EQ(log.substr(log.size() - 16), "CMD ATH0\nHANGUP\n") << log;
    }
}

TEST_F(ModemRegistration, ABusyLineIsDialledAgainAndThenCannotConnect) {
    port = receiver->Start();
    Modem("dial=busy\n");
    Settings("");
    Journey j;
    UpToTransmission(&j);
    ExpectProblem(&j, "Can't connect to server.", [](HWND d) { Click(d, ID_REGISTER_LATER); });
    EXPECT_EQ(Register(&j), 0);
    // The first dial and three more; the settings written above name no number of tries.
    EXPECT_EQ(Count(ModemLog(), "DIAL "), 4u) << ModemLog();
    EXPECT_TRUE(receiver->Records().empty());
}

TEST_F(ModemRegistration, AModemThatNeverAnswersIsNotFound) {
    port = receiver->Start();
    Modem("silent=1\n");
    Settings("");
    Journey j;
    UpToTransmission(&j);
    ExpectProblem(&j, "Cannot find a modem.", [](HWND d) { Click(d, ID_REGISTER_LATER); });
    EXPECT_EQ(Register(&j), 0);
    EXPECT_TRUE(receiver->Records().empty());
}

// A timer callback takes no context argument, so the test and the callback share these two. A null
// log pointer turns the callback off.
std::string* cancelLog = nullptr;
int cancelPresses = 0;

// The user presses Cancel in the status window once the modem dials.
void CALLBACK PressCancelWhileDialling(HWND, UINT, UINT_PTR timer, DWORD) {
    if (cancelLog == nullptr || ReadAll(*cancelLog).find("DIAL ") == std::string::npos) {
        return;
    }
    // A press that didn't succeed isn't counted, and a later tick can try again.
    if (CancelInTheStatusWindow(timer)) {
        ++cancelPresses;
    }
}

TEST_F(ModemRegistration, CancelWhileDiallingAbortsTheDialAndHangsUp) {
    port = receiver->Start();
    Modem("dial=ring-forever\n");
    Settings("");
    std::string logPath = modemDir + "/modem.log";
    cancelLog = &logPath;
    cancelPresses = 0;
    // With no window the system picks the timer's id, which KillTimer needs later. The callback
    // runs on this thread while messages are dispatched, so it can act while Register is still
    // busy.
    UINT_PTR timer = SetTimer(NULL, 0, 20, PressCancelWhileDialling);
    Journey j;
    UpToTransmission(&j);
    ExpectProblem(&j, "User Abort.", [](HWND d) { Click(d, ID_REGISTER_LATER); });
    EXPECT_EQ(Register(&j), 0);
    KillTimer(NULL, timer);
    // The pointer refers to a local string and must not outlast this test.
    cancelLog = nullptr;
    EXPECT_EQ(cancelPresses, 1);
    std::string log = ModemLog();
    EXPECT_NE(log.find("ABORT\n"), std::string::npos) << log;
    EXPECT_NE(log.find("HANGUP\n"), std::string::npos) << log;
    // Unlike a busy line, a cancelled dial isn't repeated.
    EXPECT_EQ(Count(log, "DIAL "), 1u) << log;
    EXPECT_EQ(log.find("CALL "), std::string::npos) << log;
    EXPECT_TRUE(receiver->Records().empty());
}

TEST_F(ModemRegistration, AHangUpTheModemRefusesIsReportedAndARetryStoresTheRecordOnce) {
    port = receiver->Start();
    Modem("refuse_hangup=1\n");
    Settings("Init String = ATE0V1S12=15\r\nGuard Time = 300\r\n");
    Journey j;
    UpToTransmission(&j);
    // This runs in the middle of Register, while the problem is on screen. The profile has to be
    // reset before Send is clicked, or the retry would meet the same refusal to hang up.
    ExpectProblem(&j, "Can't hang up the phone.", [this](HWND d) {
        EXPECT_EQ(receiver->Records().size(), 1u) << "acknowledged before the hang-up";
        Modem("");
        Click(d, ID_SEND);
    });
    On(&j, "outside", [](HWND d) { Click(d, ID_CONTINUE); });
    Press(&j, "success", ID_CONTINUE);
    EXPECT_EQ(Register(&j), 1);
    std::vector<std::string> records = receiver->Records();
    // The registration was stored before the failed hang-up and then sent again, so one record
    // shows that the second sending added none.
    ASSERT_EQ(records.size(), 1u) << receiver->Log();
    ExpectTheFilledRecord(records[0]);
}

}  // namespace
