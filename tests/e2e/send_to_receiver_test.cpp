// Whole registrations through the real screens of TALYFRM2.dll, sent by our
// DOVIRIR.dll over TCP to the native registration receiver, which each test
// starts on a loopback port of its own (Wine runs the Linux program) and
// stops again; what the receiver stored is read from its database with the
// sqlite3 program. Where a test needs the line to misbehave, a relay on a
// thread of this test stands between the library and the receiver.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "dialog_driver.h"
#include "file_bytes.h"
#include "linux_side.h"
#include "library_settings.h"
#include "loopback.h"
#include "owner_window.h"
#include "receiver_process.h"
#include "registration_journey.h"
#include "resources/resource.h"
#include "sent_registration.h"
#include "wait_until.h"

namespace {

// --- Files and Linux programs ----------------------------------------------

// A scratch folder of this test program under the test folder.
std::string ScratchFolder() {
    static int serial = 0;
    std::string folder = std::string(TALLYFORM_E2E_DIR) + "/run-" + std::to_string(GetCurrentProcessId()) +
                         "-" + std::to_string(++serial);
    CreateDirectoryA(WindowsPath(folder).c_str(), NULL);
    return folder;
}

// --- A relay that can spoil the line ------------------------------------------------

enum RelayMode {
    RELAY_DROP_ACK,    // pass everything, but swallow the receiver's ACK and close
    RELAY_HOLD_RECORD  // pass the RECORD line and half the record, then hold the rest
};

class Relay {
public:
    ~Relay() { Stop(); }

    int Start(int receiverPort, RelayMode relayMode) {
        upstreamPort = receiverPort;
        mode = relayMode;
        int port = 0;
        listener = ListenOnLoopback(0, 2, &port);
        if (listener == INVALID_SOCKET) {
            return 0;
        }
        thread = std::thread([this] { Serve(); });
        return port;
    }

    void Stop() {
        stop = true;
        if (thread.joinable()) {
            thread.join();
        }
        if (listener != INVALID_SOCKET) {
            closesocket(listener);
            listener = INVALID_SOCKET;
        }
    }

    bool Holding() const { return holding; }
    bool Done() const { return done; }
    // The record's bytes the sender sent (the first RECORD's).
    std::string Record() const { return record; }

private:
    static bool Readable(SOCKET s) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        timeval tv = {0, 0};
        return select(0, &set, NULL, NULL, &tv) > 0;
    }

    void Serve() {
        SOCKET sender = INVALID_SOCKET;
        while (!stop && sender == INVALID_SOCKET) {
            if (Readable(listener)) {
                sender = accept(listener, NULL, NULL);
            } else {
                Sleep(5);
            }
        }
        if (sender == INVALID_SOCKET) {
            return;
        }
        SOCKET receiver = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address;
        memset(&address, 0, sizeof address);
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<u_short>(upstreamPort));
        if (connect(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            closesocket(sender);
            closesocket(receiver);
            done = true;
            return;
        }
        Pump(sender, receiver);
        closesocket(sender);
        closesocket(receiver);
        done = true;
    }

    void Pump(SOCKET sender, SOCKET receiver) {
        std::string fromSender;  // what the sender sent, for finding the record
        size_t recordStart = std::string::npos;
        size_t recordLength = 0;
        size_t forwarded = 0;  // bytes of the sender passed on
        while (!stop) {
            bool any = false;
            char buffer[4096];
            if (Readable(sender)) {
                int got = recv(sender, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    return;  // the sender closed: close the receiver's side too
                }
                any = true;
                fromSender.append(buffer, static_cast<size_t>(got));
                if (recordStart == std::string::npos) {
                    size_t at = fromSender.find("RECORD ");
                    size_t end = at == std::string::npos ? at : fromSender.find("\r\n", at);
                    if (end != std::string::npos) {
                        recordLength = strtoul(fromSender.c_str() + at + 7, NULL, 10);
                        recordStart = end + 2;
                    }
                }
                if (recordStart != std::string::npos && record.empty() &&
                    fromSender.size() >= recordStart + recordLength) {
                    record = fromSender.substr(recordStart, recordLength);
                }
                size_t allowed = fromSender.size();
                if (mode == RELAY_HOLD_RECORD && recordStart != std::string::npos) {
                    allowed = recordStart + recordLength / 2;
                }
                if (allowed > forwarded) {
                    send(receiver, fromSender.data() + forwarded, static_cast<int>(allowed - forwarded), 0);
                    forwarded = allowed;
                }
                if (mode == RELAY_HOLD_RECORD && recordStart != std::string::npos &&
                    forwarded == recordStart + recordLength / 2) {
                    holding = true;
                }
            }
            if (Readable(receiver)) {
                int got = recv(receiver, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    return;
                }
                any = true;
                if (mode == RELAY_DROP_ACK && got >= 4 && memcmp(buffer, "ACK ", 4) == 0) {
                    return;  // the acknowledgement is lost on the line
                }
                send(sender, buffer, got, 0);
            }
            if (!any) {
                Sleep(2);
            }
        }
    }

    int upstreamPort = 0;
    RelayMode mode = RELAY_DROP_ACK;
    SOCKET listener = INVALID_SOCKET;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> holding{false};
    std::atomic<bool> done{false};
    std::string record;
};

// --- The screens ---------------------------------------------------------------------

// Welcome, the details filled in, hardware, Send, no outside-line prefix.
void UpToTransmission(Journey* j) {
    UpToMethod(j, ID_SEND);
    Outside(j, "");
}

class SendToReceiver : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
    }
    static void TearDownTestSuite() { WSACleanup(); }

    void SetUp() override {
        ASSERT_TRUE(Exists(TALLYFORM_RECEIVER)) << "build the receiver first (scripts/build.sh)";
        folder = ScratchFolder();
        receiver = new ReceiverProcess(TALLYFORM_RECEIVER, folder);
        // Work files in a temporary folder of this test.
        UseTempFolderIn(folder);
        settingsFile = SettingsFileBeside(NULL);
    }

    void TearDown() override {
        delete receiver;
        DeleteFileA(settingsFile.c_str());
        RunShell("rm -rf " + Quoted(folder));
    }

    // Points DOVIRIR.dll at a loopback port.
    void SendTo(int port) { ASSERT_TRUE(WriteWholeFile(settingsFile, TcpSettings(port, 10))); }

    LONG Register(Journey* journey) { return RegisterPassingTheStatusWindow(host, journey); }

    std::string folder;
    std::string settingsFile;
    ReceiverProcess* receiver = nullptr;
    OwnerWindow host;
};

TEST_F(SendToReceiver, ARegistrationSentEndsAsThatRecordInTheDatabase) {
    SendTo(receiver->Start());
    Journey j;
    UpToTransmission(&j);
    Press(&j, "success", ID_CONTINUE);
    EXPECT_EQ(Register(&j), 1);
    EXPECT_EQ(j.screens.back(), "success");
    std::vector<std::string> records = receiver->Records();
    ASSERT_EQ(records.size(), 1u) << receiver->Log();
    ExpectTheFilledRecord(records[0]);
}

TEST_F(SendToReceiver, RetryAfterTheReceiverRefusedTheProductStoresTheRecord) {
    SendTo(receiver->Start("OTHER"));
    Journey j;
    UpToTransmission(&j);
    ExpectProblem(&j, "Can't log on to server.", [this](HWND d) {
        EXPECT_TRUE(receiver->Records().empty());
        // The maker lets the product in; the user tries again.
        SendTo(receiver->Start());
        Click(d, ID_SEND);
    });
    On(&j, "outside", [](HWND d) { Click(d, ID_CONTINUE); });
    Press(&j, "success", ID_CONTINUE);
    EXPECT_EQ(Register(&j), 1);
    std::vector<std::string> records = receiver->Records();
    ASSERT_EQ(records.size(), 1u) << receiver->Log();
    ExpectTheFilledRecord(records[0]);
}

TEST_F(SendToReceiver, RetryAfterALostAcknowledgementStoresTheRecordOnce) {
    int port = receiver->Start();
    Relay relay;
    SendTo(relay.Start(port, RELAY_DROP_ACK));
    Journey j;
    UpToTransmission(&j);
    ExpectProblem(&j, "Can't transmit to server.", [this, port](HWND d) {
        EXPECT_EQ(receiver->Records().size(), 1u) << "stored, but the sender never heard so";
        SendTo(port);
        Click(d, ID_SEND);
    });
    On(&j, "outside", [](HWND d) { Click(d, ID_CONTINUE); });
    Press(&j, "success", ID_CONTINUE);
    EXPECT_EQ(Register(&j), 1);
    std::vector<std::string> records = receiver->Records();
    ASSERT_EQ(records.size(), 1u) << receiver->Log();
    EXPECT_EQ(records[0], relay.Record()) << "exactly the bytes that were sent";
    ExpectTheFilledRecord(records[0]);
}

TEST_F(SendToReceiver, NoReceiverRunningCannotConnect) {
    SendTo(UnusedLoopbackPort());
    Journey j;
    UpToTransmission(&j);
    ExpectProblem(&j, "Can't connect to server.", [](HWND d) { Click(d, ID_REGISTER_LATER); });
    EXPECT_EQ(Register(&j), 0);
    EXPECT_EQ(j.screens.back(), "problem");
}

// The player's answer to the disclosure question travels beside the record:
// a registration answered Yes is stored as yes from the player and goes into
// the console's third-party export; one answered No is stored as no and stays
// out of it. The record's bytes are what the line carried.
TEST_F(SendToReceiver, ThePlayersDisclosureAnswerReachesTheStoreAndTheThirdPartyExport) {
    const std::string passwordFile = folder + "/console.password";
    const std::string passwordSet = folder + "/password-set";
    RunShell("printf 'e2e console password\\n' | " + Quoted(TALLYFORM_RECEIVER) +
             " set-password --console-password-file " + Quoted(passwordFile) + " > /dev/null && touch " +
             Quoted(passwordSet));
    ASSERT_TRUE(WaitForFile(passwordSet, 10000)) << "the console password could not be set";
    SendTo(receiver->StartWithConsole(passwordFile));

    struct Registration {
        const char* city;
        int discloseButton;
    } registrations[] = {{"Fairhaven", IDC_DISCLOSE_YES}, {"Portland", IDC_DISCLOSE_NO}};
    for (const Registration& r : registrations) {
        SCOPED_TRACE(r.city);
        Journey j;
        Press(&j, "welcome", ID_REGISTER_NOW);
        On(&j, "details", [&r](HWND d) {
            FillRequired(d);
            SetText(d, IDC_CITY, r.city);  // two registrations, two records
            Click(d, ID_REGISTER_NOW);
        });
        On(&j, "hardware", [&r](HWND d) {
            Click(d, r.discloseButton);
            Click(d, IDOK);
        });
        Press(&j, "method", ID_SEND);
        Outside(&j, "");
        Press(&j, "success", ID_CONTINUE);
        EXPECT_EQ(Register(&j), 1);
        EXPECT_EQ(j.screens.back(), "success");
    }
    EXPECT_EQ(receiver->Query("SELECT city, disclose, disclose_source, disclose_at = received "
                              "FROM registrations ORDER BY receipt;"),
              "Fairhaven|1|player|1\nPortland|2|player|1\n")
        << receiver->Log();
    std::vector<std::string> records = receiver->Records();
    ASSERT_EQ(records.size(), 2u);
    ExpectTheFilledRecord(records[0]);  // the answer is never inside the record
    EXPECT_NE(records[1].find("\tMarie\t12 Main St.\tPortland\tOR\t"), std::string::npos) << records[1];

    // The maker's third-party export, as the console gives it.
    int consolePort = receiver->ConsolePort();
    ASSERT_NE(consolePort, 0);
    const std::string console = "http://127.0.0.1:" + std::to_string(consolePort);
    const std::string jar = folder + "/cookies";
    const std::string exported = folder + "/third-party.csv";
    RunShell("curl -s -m 20 -c " + Quoted(jar) + " -d 'password=e2e+console+password' " +
             Quoted(console + "/login") + " > /dev/null; curl -s -m 20 -b " + Quoted(jar) + " " +
             Quoted(console + "/export.csv?kind=third-party") + " > " + Quoted(exported + ".tmp") + "; mv " +
             Quoted(exported + ".tmp") + " " + Quoted(exported));
    ASSERT_TRUE(WaitForFile(exported, 30000));
    std::string csv = ReadAll(exported);
    ASSERT_EQ(csv.rfind("receipt,received,product,peer,disclose to third parties,", 0), 0u) << csv;
    EXPECT_NE(csv.find(",yes,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",Fairhaven,"), std::string::npos) << csv;
    EXPECT_EQ(csv.find(",Portland,"), std::string::npos) << csv;
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2) << "the header and one registration: " << csv;
}

Relay* holdingRelay = nullptr;
int cancelPresses = 0;

// The user presses Cancel in the status window once the record is half way
// to the receiver.
void CALLBACK PressCancelWhenHalfSent(HWND, UINT, UINT_PTR timer, DWORD) {
    if (holdingRelay == nullptr || !holdingRelay->Holding()) {
        return;
    }
    if (CancelInTheStatusWindow(timer)) {
        ++cancelPresses;
    }
}

TEST_F(SendToReceiver, CancelDuringTheTransferStoresNothing) {
    int port = receiver->Start();
    Relay relay;
    SendTo(relay.Start(port, RELAY_HOLD_RECORD));
    holdingRelay = &relay;
    cancelPresses = 0;
    UINT_PTR timer = SetTimer(NULL, 0, 20, PressCancelWhenHalfSent);
    Journey j;
    UpToTransmission(&j);
    ExpectProblem(&j, "User Abort.", [](HWND d) { Click(d, ID_REGISTER_LATER); });
    EXPECT_EQ(Register(&j), 0);
    KillTimer(NULL, timer);
    holdingRelay = nullptr;
    EXPECT_EQ(cancelPresses, 1);
    EXPECT_TRUE(WaitUntil([&] { return relay.Done(); }, 5000)) << "the library closed the connection";
    Sleep(300);  // the receiver has seen the end of the half record
    EXPECT_TRUE(receiver->Records().empty()) << receiver->Log();
}

}  // namespace
