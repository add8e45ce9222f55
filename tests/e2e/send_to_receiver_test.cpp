// Whole registrations through the real screens of TALYFRM2.dll, sent by our
// DOVIRIR.dll over TCP to the native registration receiver, which each test
// starts on a loopback port of its own (Wine runs the Linux program) and
// stops again; what the receiver stored is read from its database with the
// sqlite3 program. Where a test needs the line to misbehave, a relay on a
// thread of this test stands between the library and the receiver.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dialog_driver.h"
#include "file_bytes.h"
#include "linux_side.h"
#include "owner_window.h"
#include "registration_journey.h"
#include "resources/resource.h"
#include "tallyform.h"
#include "wait_until.h"

namespace {

const char kStatusCaption[] = "Modem Transmission Status";

// --- Files and Linux programs ----------------------------------------------

// A scratch folder of this test program under the test folder.
std::string ScratchFolder() {
    static int serial = 0;
    std::string folder = std::string(TALLYFORM_E2E_DIR) + "/run-" +
                         std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    CreateDirectoryA(WindowsPath(folder).c_str(), NULL);
    return folder;
}

// --- The receiver ----------------------------------------------------------------

// The native receiver with a database in a folder of its own. timeout(1)
// ends it in any case should this program die before stopping it.
class Receiver {
public:
    explicit Receiver(const std::string& folder) : folder_(folder) {}
    ~Receiver() { Stop(); }

    // Serves on a free loopback port; products limits the product
    // identifiers it takes (empty: any). Returns the port, 0 on failure.
    int Start(const std::string& products = "") {
        Stop();
        ++runs_;
        std::string portFile = folder_ + "/port-" + std::to_string(runs_);
        std::string command = "exec timeout 300 " + Quoted(TALLYFORM_RECEIVER) +
                              " serve --listen 127.0.0.1:0 --db " + Quoted(Database()) +
                              " --port-file " + Quoted(portFile) + " --log " +
                              Quoted(folder_ + "/receiver.log");
        if (!products.empty()) {
            command += " --products " + products;
        }
        // The process id first, then the receiver in its place.
        std::string pidFile = folder_ + "/pid";
        if (!RunShell("echo $$ > " + Quoted(pidFile) + "; " + command + " >> " +
                      Quoted(folder_ + "/receiver.out") + " 2>&1")) {
            return 0;
        }
        if (!WaitForFile(portFile, 10000)) {
            ADD_FAILURE() << "the receiver did not start: " << ReadAll(folder_ + "/receiver.out");
            return 0;
        }
        running_ = true;
        port_ = atoi(ReadAll(portFile).c_str());
        return port_;
    }

    void Stop() {
        if (!running_) {
            return;
        }
        running_ = false;
        std::string pid = "$(cat " + Quoted(folder_ + "/pid") + ")";
        std::string stopped = folder_ + "/stopped-" + std::to_string(runs_);
        RunShell("kill " + pid + "; while kill -0 " + pid + " 2>/dev/null; do sleep 0.05; done; touch " +
                 Quoted(stopped));
        EXPECT_TRUE(WaitForFile(stopped, 10000)) << "the receiver did not stop";
    }

    // The records the receiver holds, in the order received.
    std::vector<std::string> Records() {
        ++queries_;
        std::string result = folder_ + "/records-" + std::to_string(queries_);
        RunShell("sqlite3 " + Quoted(Database()) +
                 " 'SELECT hex(record) FROM registrations ORDER BY receipt;' > " +
                 Quoted(result + ".tmp") + " 2>&1; mv " + Quoted(result + ".tmp") + " " +
                 Quoted(result));
        std::vector<std::string> records;
        if (!WaitForFile(result, 10000)) {
            ADD_FAILURE() << "sqlite3 did not answer";
            return records;
        }
        std::string text = ReadAll(result);
        std::string record;
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c == '\n') {
                records.push_back(record);
                record.clear();
            } else if (isxdigit(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
                record.push_back(static_cast<char>(strtol(text.substr(i, 2).c_str(), NULL, 16)));
                ++i;
            } else {
                ADD_FAILURE() << "sqlite3: " << text;
                break;
            }
        }
        return records;
    }

    std::string Log() { return ReadAll(folder_ + "/receiver.log"); }
    int port() const { return port_; }

private:
    std::string Database() const { return folder_ + "/registrations.db"; }

    std::string folder_;
    bool running_ = false;
    int runs_ = 0;
    int queries_ = 0;
    int port_ = 0;
};

// --- A relay that can spoil the line ------------------------------------------------

enum RelayMode {
    RELAY_DROP_ACK,       // pass everything, but swallow the receiver's ACK and close
    RELAY_HOLD_RECORD     // pass the RECORD line and half the record, then hold the rest
};

class Relay {
public:
    ~Relay() { Stop(); }

    int Start(int upstreamPort, RelayMode mode) {
        upstreamPort_ = upstreamPort;
        mode_ = mode;
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address;
        memset(&address, 0, sizeof address);
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 2) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return 0;
        }
        thread_ = std::thread([this] { Serve(); });
        return ntohs(address.sin_port);
    }

    void Stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        if (listener_ != INVALID_SOCKET) {
            closesocket(listener_);
            listener_ = INVALID_SOCKET;
        }
    }

    bool holding() const { return holding_; }
    bool done() const { return done_; }
    // The record's bytes the sender sent (the first RECORD's).
    std::string Record() const { return record_; }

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
        while (!stop_ && sender == INVALID_SOCKET) {
            if (Readable(listener_)) {
                sender = accept(listener_, NULL, NULL);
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
        address.sin_port = htons(static_cast<u_short>(upstreamPort_));
        if (connect(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            closesocket(sender);
            closesocket(receiver);
            done_ = true;
            return;
        }
        Pump(sender, receiver);
        closesocket(sender);
        closesocket(receiver);
        done_ = true;
    }

    void Pump(SOCKET sender, SOCKET receiver) {
        std::string fromSender;   // what the sender sent, for finding the record
        size_t recordStart = std::string::npos;
        size_t recordLength = 0;
        size_t forwarded = 0;     // bytes of the sender passed on
        while (!stop_) {
            bool any = false;
            char buffer[4096];
            if (Readable(sender)) {
                int got = recv(sender, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    return;   // the sender closed: close the receiver's side too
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
                if (recordStart != std::string::npos && record_.empty() &&
                    fromSender.size() >= recordStart + recordLength) {
                    record_ = fromSender.substr(recordStart, recordLength);
                }
                size_t allowed = fromSender.size();
                if (mode_ == RELAY_HOLD_RECORD && recordStart != std::string::npos) {
                    allowed = recordStart + recordLength / 2;
                }
                if (allowed > forwarded) {
                    send(receiver, fromSender.data() + forwarded,
                         static_cast<int>(allowed - forwarded), 0);
                    forwarded = allowed;
                }
                if (mode_ == RELAY_HOLD_RECORD && recordStart != std::string::npos &&
                    forwarded == recordStart + recordLength / 2) {
                    holding_ = true;
                }
            }
            if (Readable(receiver)) {
                int got = recv(receiver, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    return;
                }
                any = true;
                if (mode_ == RELAY_DROP_ACK && got >= 4 && memcmp(buffer, "ACK ", 4) == 0) {
                    return;   // the acknowledgement is lost on the line
                }
                send(sender, buffer, got, 0);
            }
            if (!any) {
                Sleep(2);
            }
        }
    }

    int upstreamPort_ = 0;
    RelayMode mode_ = RELAY_DROP_ACK;
    SOCKET listener_ = INVALID_SOCKET;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> holding_{false};
    std::atomic<bool> done_{false};
    std::string record_;
};

// A loopback port that nothing listens on.
int UnusedPort() {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    closesocket(s);
    return ntohs(address.sin_port);
}

// --- The screens ---------------------------------------------------------------------

// Welcome, the details filled in, hardware, Send, no outside-line prefix.
void UpToTransmission(Journey* j) {
    Press(j, "welcome", ID_REGISTER_NOW);
    On(j, "details", [](HWND d) {
        FillRequired(d);
        Click(d, ID_REGISTER_NOW);
    });
    Press(j, "hardware", IDOK);
    Press(j, "method", ID_SEND);
    On(j, "outside", [](HWND d) {
        SetText(d, IDC_PREFIX, "");
        Click(d, ID_CONTINUE);
    });
}

// A problem screen with that message; then the action.
void Problem(Journey* j, const char* message, std::function<void(HWND)> act) {
    std::string expected = message;
    On(j, "problem", [expected, act](HWND d) {
        EXPECT_EQ(GetItemText(d, IDC_MESSAGE), expected);
        act(d);
    });
}

const char kRecordStart[] = "TF1BRW\tAnne\tMarie\t12 Main St.\tFairhaven\tOR\t97555\t";

void ExpectTheRegistration(const std::string& record) {
    EXPECT_EQ(record.rfind(kRecordStart, 0), 0u) << record;
    EXPECT_EQ(std::count(record.begin(), record.end(), '\t'), 35) << record;
    ASSERT_GE(record.size(), 2u);
    EXPECT_EQ(record.substr(record.size() - 2), "\r\n");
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
        receiver = new Receiver(folder);
        // Work files in a temporary folder of this test.
        tempDir = WindowsPath(folder) + "\\tmp\\";
        CreateDirectoryA(tempDir.c_str(), NULL);
        SetEnvironmentVariableA("TMP", tempDir.c_str());
        SetEnvironmentVariableA("TEMP", tempDir.c_str());
        char module[MAX_PATH];
        DWORD length = GetModuleFileNameA(NULL, module, sizeof module);
        std::string self(module, length);
        settingsFile = self.substr(0, self.find_last_of("\\/") + 1) + "dovirir.ini";
    }

    void TearDown() override {
        delete receiver;
        DeleteFileA(settingsFile.c_str());
        RunShell("rm -rf " + Quoted(folder));
    }

    // Points DOVIRIR.dll at a loopback port.
    void SendTo(int port) {
        ASSERT_TRUE(WriteWholeFile(settingsFile, "[Library]\r\nTransport = tcp\r\nHost = 127.0.0.1\r\n"
                                           "Port = " + std::to_string(port) +
                                               "\r\nReply Timeout = 10\r\n"));
    }

    LONG Register(Journey* journey) {
        RegCounters counters = {};
        registered = 0;
        RunJourney(
            journey,
            [&] {
                return static_cast<INT_PTR>(
                    Tallyform_Register(host, 0, 1, 0, &counters, &registered));
            },
            [](HWND d) { return Caption(d) == kStatusCaption; });
        return registered;
    }

    std::string folder;
    std::string tempDir;
    std::string settingsFile;
    Receiver* receiver = nullptr;
    OwnerWindow host;
    LONG registered = 0;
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
    ExpectTheRegistration(records[0]);
}

TEST_F(SendToReceiver, RetryAfterTheReceiverRefusedTheProductStoresTheRecord) {
    SendTo(receiver->Start("OTHER"));
    Journey j;
    UpToTransmission(&j);
    Problem(&j, "Can't log on to server.", [this](HWND d) {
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
    ExpectTheRegistration(records[0]);
}

TEST_F(SendToReceiver, RetryAfterALostAcknowledgementStoresTheRecordOnce) {
    int port = receiver->Start();
    Relay relay;
    SendTo(relay.Start(port, RELAY_DROP_ACK));
    Journey j;
    UpToTransmission(&j);
    Problem(&j, "Can't transmit to server.", [this, port](HWND d) {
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
    ExpectTheRegistration(records[0]);
}

TEST_F(SendToReceiver, NoReceiverRunningCannotConnect) {
    SendTo(UnusedPort());
    Journey j;
    UpToTransmission(&j);
    Problem(&j, "Can't connect to server.", [](HWND d) { Click(d, ID_REGISTER_LATER); });
    EXPECT_EQ(Register(&j), 0);
    EXPECT_EQ(j.screens.back(), "problem");
}

Relay* holdingRelay = nullptr;
int cancelPresses = 0;

// The user presses Cancel in the status window once the record is half way
// to the receiver.
void CALLBACK PressCancelWhenHalfSent(HWND, UINT, UINT_PTR timer, DWORD) {
    if (holdingRelay == nullptr || !holdingRelay->holding()) {
        return;
    }
    HWND status = FindWindowA(NULL, kStatusCaption);
    if (status == NULL) {
        return;
    }
    KillTimer(NULL, timer);
    ++cancelPresses;
    SendMessageA(GetDlgItem(status, IDCANCEL), BM_CLICK, 0, 0);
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
    Problem(&j, "User Abort.", [](HWND d) { Click(d, ID_REGISTER_LATER); });
    EXPECT_EQ(Register(&j), 0);
    KillTimer(NULL, timer);
    holdingRelay = nullptr;
    EXPECT_EQ(cancelPresses, 1);
    EXPECT_TRUE(WaitUntil([&] { return relay.done(); }, 5000)) << "the library closed the connection";
    Sleep(300);   // the receiver has seen the end of the half record
    EXPECT_TRUE(receiver->Records().empty()) << receiver->Log();
}

}  // namespace
