// Our DOVIRIR.dll's transmission over TCP against a scripted receiver that
// runs on a thread of this test on a loopback port: the bytes on the wire,
// the result code of every way a receiver can answer or fail, the status
// codes reported, the connect attempts, Cancel at every stage, and the
// caller's window being served while the library waits. The settings file
// beside the library points the library at the scripted receiver; each test
// writes it and puts back what was there before.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "file_bytes.h"
#include "library_settings.h"
#include "loopback.h"
#include "supportlib/dovirir.h"

namespace {

// Status codes as the library reports them.
enum {
    // The values run from 1 to 10 without a gap, and the status text test loops from the first
    // name to the last, so a new code belongs at the end and that loop's bound must move with it.
    // Zero is no status here: NonZero drops it.
    ST_INITIALISING = 1,
    ST_DIALLING = 2,
    ST_CONNECTING = 3,
    ST_LOGGING_ON = 4,
    ST_SENDING = 5,
    ST_WAITING_ACK = 6,
    ST_HANGING_UP = 7,
    ST_RECEIVED = 8,
    ST_CANCELLED = 9,
    ST_RETRY_WAIT = 10
};

// One record of tab-separated fields ended by CR LF. Its first field is the same text as the
// default productId of Arguments. The tests turn it into a std::string by its terminator, so it
// must not hold a zero byte.
const char Record[] =
    "TF1ABC\tAnn\tExample\t1 Main St\t\tSpringfield\tIL\t62701\tUSA\t5551234\t"
    "M\tY\tN\t01/02/1995\tX\tX\tX\tX\tX\tX\tX\tX\tX\tX\tX\tX\tX\tX\tX\tX\tX\tX\tX\tX\tX\tX\r\n";

// Works bit by bit with the reflected polynomial, starting from all ones and inverting at the end;
// an empty string gives 0. Bytes are taken as unsigned char because a signed one of 0x80 or more
// would be sign-extended and spoil the upper bits of crc.
uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
    }
    return ~crc;
}

// Builds the line that goes ahead of a record: its size in decimal and its checksum as eight
// lower-case hex digits, padded with zeros. For the nine bytes "123456789" that is "RECORD 9
// cbf43926" and CR LF. The longest possible line is 28 characters, so the buffer has room.
std::string RecordLine(const std::string& record) {
    char line[64];
    snprintf(line, sizeof line, "RECORD %u %08x\r\n", static_cast<unsigned>(record.size()), Crc32(record));
    return line;
}

// --- The scripted receiver ---------------------------------------------------

// Replies a script can give instead of a line.
const char Silent[] = "<silent>";       // answer nothing; wait until the sender closes
// The three markers are told from real replies by comparing their text, so a script cannot send
// these very words as a line.
const char Close[] = "<close>";         // close the connection
const char CloseMidRecord[] = "<mid>";  // close after half of the record's bytes

// What the receiver does on a connection. Neither constructor is explicit, so a test can write the
// replies as a bare braced list in its call of Serve.
struct Script {
    Script() {}
    Script(std::vector<std::string> r, std::function<void(size_t)> before = nullptr)
        : replies(std::move(r)), beforeReply(std::move(before)) {}
    std::vector<std::string> replies;  // one for each message of the sender, in order;
                                       // silent once they are used up
    // Runs on the receiver's thread before the reply of that index.
    std::function<void(size_t)> beforeReply;
};

// One receiver on 127.0.0.1 that serves connections one after the other,
// each with the same script, and writes down what it saw.
class ScriptedReceiver {
public:
    ScriptedReceiver() {}
    // Destroying a std::thread that is still joinable ends the program, so the thread is joined
    // here even when a test leaves early.
    ~ScriptedReceiver() { Stop(); }

    // Listens on port (0: any free one). Returns the port, 0 on failure.
    int Start(const Script& givenScript, int port = 0) {
        // The script and the counters are set before the thread exists, so Serve finds them
        // complete without a lock. A receiver that is already running must be stopped first:
        // assigning to a joinable std::thread ends the program. The counters and the wire start
        // afresh here, so they cover one Start, not the whole test.
        script = givenScript;
        connections = 0;
        recordsComplete = 0;
        acks = 0;
        sawClose = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            wire.clear();
        }
        int bound = 0;
        listener = ListenOnLoopback(port, 4, &bound);
        // No thread is started in this case; Stop and WaitIdle both cope with that.
        if (listener == INVALID_SOCKET) {
            return 0;
        }
        // An earlier Stop left the flag set, and Serve would return at once if it were cleared
        // only after the thread had started.
        stop = false;
        thread = std::thread([this] { Serve(); });
        return bound;
    }

    // The thread is joined before the listener is closed, because Serve uses that socket without a
    // lock. A second call does nothing, and the wire and the counters can still be read
    // afterwards.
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

    // Waits until no connection has been served for a moment (so one the
    // sender made has surely been accepted and ended), at most 5 s.
    bool WaitIdle() {
        if (!thread.joinable()) {
            return true;
        }
        // Each look that finds a connection being served starts the 200 ms of quiet again. Without
        // that stretch, a connection still queued for accept would pass for none, as busy is set
        // only after accept. The differences are unsigned, so they stay right when the tick count
        // wraps.
        DWORD start = GetTickCount();
        DWORD idleSince = start;
        while (GetTickCount() - start < 5000) {
            if (busy) {
                idleSince = GetTickCount();
            } else if (GetTickCount() - idleSince >= 200) {
                return true;
            }
            Sleep(10);
        }
        return false;
    }

    // Returns a copy made under the lock, since the receiver's thread may be appending to the wire
    // at the same moment.
    std::string Wire() {
        std::lock_guard<std::mutex> lock(mutex);
        return wire;
    }
    int Connections() const { return connections; }
    int RecordsComplete() const { return recordsComplete; }
    int Acks() const { return acks; }
    bool SawClose() const { return sawClose; }

private:
    // The wait for a connection is cut into 20 ms pieces so that the stop flag is noticed soon.
    // The set is filled anew each round because select overwrites it. While one connection is
    // served, a further one waits in the listener's queue.
    void Serve() {
        while (!stop) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(listener, &readable);
            timeval tv = {0, 20000};
            if (select(0, &readable, NULL, NULL, &tv) <= 0) {
                continue;
            }
            SOCKET peer = accept(listener, NULL, NULL);
            if (peer == INVALID_SOCKET) {
                continue;
            }
            busy = true;
            ++connections;
            Converse(peer);
            // The socket is closed before busy is cleared, so once WaitIdle sees the receiver
            // idle, the counters of that conversation no longer change.
            closesocket(peer);
            busy = false;
        }
    }

    // Reads one byte within 10 s; false when the sender closed or failed.
    bool ReadByte(SOCKET peer, char* byte) {
        // 500 waits of 20 ms make the 10 s. The stop flag is looked at between them, so Stop need
        // not wait out the whole time.
        for (int waited = 0; waited < 500 && !stop; ++waited) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(peer, &readable);
            timeval tv = {0, 20000};
            int n = select(0, &readable, NULL, NULL, &tv);
            if (n < 0) {
                sawClose = true;
                return false;
            }
            if (n == 0) {
                continue;
            }
            int got = recv(peer, byte, 1, 0);
            if (got <= 0) {
                // recv gives 0 when the sender closed in order and a negative value when the
                // connection broke; both count as a close. Running out of time leaves sawClose
                // alone, which is how a test can tell a closed connection from one left open.
                sawClose = true;
                return false;
            }
            std::lock_guard<std::mutex> lock(mutex);
            wire.push_back(*byte);
            return true;
        }
        return false;
    }

    // Reads up to count bytes in chunks (a record is not read byte by byte,
    // which a busy machine makes slow); returns how many arrived before the
    // sender closed or 10 s passed.
    unsigned ReadBytes(SOCKET peer, unsigned count) {
        unsigned got = 0;
        for (int waited = 0; got < count && waited < 500 && !stop;) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(peer, &readable);
            timeval tv = {0, 20000};
            int n = select(0, &readable, NULL, NULL, &tv);
            if (n < 0) {
                sawClose = true;
                break;
            }
            if (n == 0) {
                // Only waits that bring nothing count towards the 500, so a record that keeps
                // arriving slowly is not cut off.
                ++waited;
                continue;
            }
            char chunk[4096];
            // Never asks for more than is left of the record, because the bytes after it belong to
            // the sender's next line. With a count of 5000 and 4096 already read, this asks for
            // 904.
            unsigned want = count - got < sizeof chunk ? count - got : sizeof chunk;
            int r = recv(peer, chunk, static_cast<int>(want), 0);
            if (r <= 0) {
                sawClose = true;
                break;
            }
            std::lock_guard<std::mutex> lock(mutex);
            wire.append(chunk, static_cast<size_t>(r));
            got += static_cast<unsigned>(r);
        }
        return got;
    }

    // Reads byte by byte so that nothing behind the line is taken: a RECORD line is followed
    // directly by the record, which ReadBytes must find whole. Only CR LF ends a line, and both
    // characters stay in it. On false, line holds whatever part had arrived.
    bool ReadLine(SOCKET peer, std::string* line) {
        line->clear();
        char byte;
        while (ReadByte(peer, &byte)) {
            line->push_back(byte);
            if (line->size() >= 2 && line->compare(line->size() - 2, 2, "\r\n") == 0) {
                return true;
            }
        }
        return false;
    }

    // Waits until the sender closes the connection (or 10 s pass).
    void WaitForClose(SOCKET peer) {
        // Bytes that still arrive go into the wire through ReadByte, so anything the sender adds
        // after a silent reply shows up in the comparison.
        char byte;
        while (ReadByte(peer, &byte)) {
        }
    }

    // Answers each line of the sender with the reply of the same index. With the replies OK, ACK
    // and BYE, index 0 is the log-on line, index 1 the RECORD line together with its bytes, and
    // index 2 the goodbye; the fourth ReadLine then fails when the library closes, and that sets
    // sawClose.
    void Converse(SOCKET peer) {
        for (size_t index = 0;; ++index) {
            std::string line;
            if (!ReadLine(peer, &line)) {
                return;
            }
            const std::string reply =
                index < script.replies.size() ? script.replies[index] : std::string(Silent);
            unsigned length = 0;
            unsigned crc = 0;
            // Both numbers must be there for the line to count as a record. The checksum is read
            // but not compared: the script alone decides whether the record is accepted, and the
            // tests check the bytes through Wire.
            if (sscanf(line.c_str(), "RECORD %u %x", &length, &crc) == 2) {
                // For a close in the middle only half is read, rounded down, so a record of 101
                // bytes is left after 50. Returning makes Serve close the socket, and the record
                // is not counted as complete.
                unsigned take = reply == CloseMidRecord ? length / 2 : length;
                unsigned got = ReadBytes(peer, take);
                if (reply == CloseMidRecord || got < length) {
                    return;
                }
                ++recordsComplete;
            }
            // For a record this runs once all its bytes have been read and counted, and with no
            // lock held, so it may block to hold the reply back.
            if (script.beforeReply) {
                script.beforeReply(index);
            }
            if (reply == Silent) {
                WaitForClose(peer);
                return;
            }
            if (reply == Close) {
                return;
            }
            // The length comes from the string and not from a terminator, so a reply with a zero
            // byte inside goes out whole.
            send(peer, reply.data(), static_cast<int>(reply.size()), 0);
            // The blank is part of the test, so the malformed reply "ACK" without a number is not
            // counted as an acknowledgement.
            if (reply.compare(0, 4, "ACK ") == 0) {
                ++acks;
            }
        }
    }

    // Written only by Start before the thread begins, and only read after that, so it needs no
    // lock.
    Script script;
    SOCKET listener = INVALID_SOCKET;
    std::thread thread;
    // The flags and counters are atomic because the test's thread and the receiver's thread both
    // use them while a conversation runs.
    std::atomic<bool> stop{false};
    std::atomic<bool> busy{false};
    std::atomic<int> connections{0};
    std::atomic<int> recordsComplete{0};
    std::atomic<int> acks{0};
    std::atomic<bool> sawClose{false};
    // Guards wire and nothing else.
    std::mutex mutex;
    std::string wire;
};

// --- The caller's side --------------------------------------------------------

struct Caller {
    std::vector<LONG> codes;  // every progress call
    // Zero means that Progress does not cancel by itself.
    LONG cancelAtStatus = 0;  // cancel once this status is reported...
    DWORD cancelAfterMs = 0;  // ...and this much later
    DWORD cancelFrom = 0;
    // Armed when the chosen status is first seen, cancelled once the cancel has been passed on.
    // Neither is cleared by Send, so a test that cancels more than once must reset both itself.
    bool cancelArmed = false;
    bool cancelled = false;
    bool cancelFlag = false;  // the status window's Cancel was pressed
    std::function<void(LONG)> onStatus;
};
// The progress callback receives nothing but the status, so the state of the running test is
// reached through this pointer. SetUp sets it and TearDown clears it; Progress relies on it not
// being null.
Caller* caller = nullptr;

// Notes the status, runs the test's hook, then passes on a cancel that is due. With cancelAfterMs
// at 0 the cancel happens inside the very call that reports the status. With 400 it happens in the
// first later call that comes at least 400 ms on, whatever status that call carries.
void CALLBACK Progress(LONG status) {
    Caller* c = caller;
    c->codes.push_back(status);
    if (c->onStatus) {
        c->onStatus(status);
    }
    if (c->cancelAtStatus != 0 && status == c->cancelAtStatus && !c->cancelArmed) {
        c->cancelArmed = true;
        c->cancelFrom = GetTickCount();
    }
    if (c->cancelArmed && !c->cancelled && GetTickCount() - c->cancelFrom >= c->cancelAfterMs) {
        c->cancelled = true;
        TalyCancelSend();
    }
    // As the caller's status window does: one cancel per press.
    if (c->cancelFlag) {
        c->cancelFlag = false;
        TalyCancelSend();
    }
}

// Takes out the progress calls that carry no status, so that a test can compare the order of the
// real codes without knowing how many empty calls came between them.
std::vector<LONG> NonZero(const std::vector<LONG>& codes) {
    std::vector<LONG> out;
    for (LONG code : codes) {
        if (code != 0) {
            out.push_back(code);
        }
    }
    return out;
}

int Count(const std::vector<LONG>& codes, LONG code) {
    int n = 0;
    for (LONG c : codes) {
        n += c == code;
    }
    return n;
}

// The fixed arguments as the registration card passes them.
struct Arguments {
    // The tests and their messages name these by their position in TalySendFile: attempts is
    // argument 4, productId 7, and pauseSeconds to options are 8 to 14. Hence recordSends is
    // argument 12 and maxBytes argument 13.
    LONG attempts = 4;
    LONG pauseSeconds = 2;
    LONG connectSeconds = 45;
    LONG version = 1;
    LONG speed = 2400;
    LONG recordSends = 2;
    LONG maxBytes = 2048;
    LONG options = 0;
    const char* productId = "TF1ABC";
};

// Gives each test its own record file, caller state and receiver. The settings file beside the
// library and the caller pointer are shared by all of these tests, so two of them must not run at
// the same time.
class Transmission : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
    }
    static void TearDownTestSuite() { WSACleanup(); }

    void SetUp() override {
        // Read before anything that can fail, because TearDown also runs after a failed SetUp and
        // then needs the right answer. The flag keeps a missing settings file apart from an empty
        // one: the first is deleted again, the second written back.
        hadSettings = ReadFileBytes(LibrarySettingsFile(), &savedSettings, FILE_SHARE_READ);
        caller = &callerState;
        char directory[MAX_PATH];
        ASSERT_NE(GetTempPathA(sizeof directory, directory), 0u);
        char path[MAX_PATH];
        // With 0 as its number the function picks an unused name and creates the file, so there is
        // something for TearDown to delete.
        ASSERT_NE(GetTempFileNameA(directory, "dvs", 0, path), 0u);
        recordFile = path;
        ASSERT_TRUE(WriteWholeFile(recordFile, Record));
    }

    void TearDown() override {
        // Comes first, so that the receiver's thread has ended before the files and the caller
        // pointer are put back.
        receiver.Stop();
        DeleteFileA(recordFile.c_str());
        if (hadSettings) {
            WriteWholeFile(LibrarySettingsFile(), savedSettings);
        } else {
            DeleteFileA(LibrarySettingsFile().c_str());
        }
        caller = nullptr;
    }

    // The assertion stops only this helper when the file cannot be written; the test itself goes
    // on, marked as failed.
    void PointAt(int port, int replySeconds = 5, const std::string& extra = "") {
        ASSERT_TRUE(WriteWholeFile(LibrarySettingsFile(), TcpSettings(port, replySeconds) + extra));
    }

    // The reply timeout is short where a test waits for it to pass, and
    // generous elsewhere, so a busy machine does not make it pass.
    int Serve(const Script& script, int replySeconds = 5) {
        // The receiver must be started first: it takes any free port, and only then is there a
        // number to write into the settings.
        int port = receiver.Start(script);
        EXPECT_NE(port, 0);
        PointAt(port, replySeconds);
        return port;
    }

    // Runs one whole transmission and returns once the receiver is idle, so a test may look at the
    // wire and the counters straight away. A null path stands for the fixture's record file, which
    // is why a test of a null path has to call TalySendFile itself.
    LONG Send(const Arguments& a = Arguments(), const char* path = nullptr) {
        callerState.codes.clear();
        EXPECT_EQ(TalyPrepareSend(1), 0);
        DWORD start = GetTickCount();
        LONG result = TalySendFile(GetModuleHandleA(NULL), NULL, Progress, a.attempts,
                                   path != nullptr ? path : recordFile.c_str(), "9,18005550100", a.productId,
                                   a.pauseSeconds, a.connectSeconds, a.version, a.speed, a.recordSends,
                                   a.maxBytes, a.options);
        // Taken before WaitIdle, whose 200 ms of quiet would otherwise count as the library's
        // time.
        elapsedMs = GetTickCount() - start;
        receiver.WaitIdle();
        return result;
    }

    // The log-on line for the default arguments when no disclosure answer is set; an answer raises
    // the 1 to a 2.
    std::string Hello() const { return "TFRP 1 TF1ABC\r\n"; }

    Caller callerState;
    ScriptedReceiver receiver;
    std::string recordFile;
    std::string savedSettings;
    bool hadSettings = false;
    DWORD elapsedMs = 0;
};

// --- A good session ------------------------------------------------------------

TEST_F(Transmission, SendsTheRecordAsTheProtocolSaysAndSucceedsOnItsAck) {
    Serve({{"OK 1 fake\r\n", "ACK 17\r\n", "BYE\r\n"}});
    EXPECT_EQ(Send(), 0);
    // The whole wire is compared, so one byte too many, too few or out of order fails the test.
    EXPECT_EQ(receiver.Wire(), Hello() + RecordLine(Record) + Record + "BYE\r\n");
    EXPECT_EQ(receiver.Connections(), 1);
    EXPECT_TRUE(receiver.SawClose()) << "the library closes the connection";
    // Success is reported on the ACK, before the goodbye. That is why a goodbye that goes wrong
    // does not spoil the result in the table of answers.
    EXPECT_EQ(NonZero(callerState.codes), (std::vector<LONG>{ST_CONNECTING, ST_LOGGING_ON, ST_SENDING,
                                                             ST_WAITING_ACK, ST_RECEIVED, ST_HANGING_UP}));
    std::string left;
    EXPECT_TRUE(ReadFileBytes(recordFile, &left, FILE_SHARE_READ))
        << "the caller's record file is the caller's";
}

TEST_F(Transmission, AnnouncesArgumentTenCappedAtTheVersionItSpeaks) {
    // A receiver may settle for less than it was offered: version 2 is announced here, OK 1 comes
    // back, and the session goes on.
    Serve({{"OK 1 fake\r\n", "ACK 1\r\n", "BYE\r\n"}});
    Arguments a;
    a.version = 7;
    EXPECT_EQ(Send(a), 0);
    // Version 2 is the newest it speaks.
    EXPECT_EQ(receiver.Wire().substr(0, Hello().size()), "TFRP 2 TF1ABC\r\n");
}

// --- The player's disclosure answer (TalySetDisclosure) --------------------------

// With an answer the library logs on with version 2 and sends DISCLOSE after
// the OK of a version-2 receiver; a version-1 receiver gets the record alone;
// without an answer (none given, or a value that is no answer) the session
// is version 1's. The record's bytes are the same in every case.
TEST_F(Transmission, TheDisclosureAnswerGoesBesideTheRecordToAReceiverThatTakesIt) {
    const std::string hello2 = "TFRP 2 TF1ABC\r\n";
    const std::string record = RecordLine(Record) + Record + "BYE\r\n";
    struct Case {
        const char* what;
        bool set;
        LONG answer;
        // DISCLOSE is a message of its own and takes a reply of its own, so a script in which it
        // is sent has four replies and the others have three.
        std::vector<std::string> replies;
        std::string wire;
    } cases[] = {
        {"yes",
         true,
         DOVIRIR_DISCLOSURE_YES,
         {"OK 2 fake\r\n", "OK\r\n", "ACK 3\r\n", "BYE\r\n"},
         hello2 + "DISCLOSE yes\r\n" + record},
        {"no",
         true,
         DOVIRIR_DISCLOSURE_NO,
         {"OK 2 fake\r\n", "OK\r\n", "ACK 3\r\n", "BYE\r\n"},
         hello2 + "DISCLOSE no\r\n" + record},
        {"yes to a version 1 receiver",
         true,
         DOVIRIR_DISCLOSURE_YES,
         {"OK 1 fake\r\n", "ACK 3\r\n", "BYE\r\n"},
         hello2 + record},
        {"none given", false, 0, {"OK 1 fake\r\n", "ACK 3\r\n", "BYE\r\n"}, Hello() + record},
        {"no answer",
         true,
         DOVIRIR_DISCLOSURE_NONE,
         {"OK 1 fake\r\n", "ACK 3\r\n", "BYE\r\n"},
         Hello() + record},
        {"a value that is no answer", true, 2, {"OK 1 fake\r\n", "ACK 3\r\n", "BYE\r\n"}, Hello() + record},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Serve({c.replies});
        if (c.set) {
            // Must come before Send, because the library takes the answer with the next
            // transmission.
            TalySetDisclosure(c.answer);
        }
        EXPECT_EQ(Send(), 0);
        EXPECT_EQ(receiver.Wire(), c.wire);
        // The next round starts the receiver again, and that needs the old thread joined.
        receiver.Stop();
    }
}

// The answer holds for the next TalySendFile only, whatever its outcome: a
// failed send uses it up, and the one after it carries none.
TEST_F(Transmission, TheDisclosureAnswerHoldsForOneTransmission) {
    TalySetDisclosure(DOVIRIR_DISCLOSURE_YES);
    Arguments bad;
    bad.productId = "";  // refused before any connection
    // No receiver is running and the settings have not been written yet; the refusal comes before
    // either would matter.
    EXPECT_EQ(Send(bad), DOVIRIR_ERR_LOGON);
    Serve({{"OK 1 fake\r\n", "ACK 1\r\n", "BYE\r\n"}});
    EXPECT_EQ(Send(), 0);
    EXPECT_EQ(receiver.Wire().substr(0, Hello().size()), Hello());
    receiver.Stop();

    TalySetDisclosure(DOVIRIR_DISCLOSURE_NO);
    // The same rule after a send that succeeds: this one carries the answer, and the next must log
    // on without it.
    Serve({{"OK 2 fake\r\n", "OK\r\n", "ACK 1\r\n", "BYE\r\n"}});
    EXPECT_EQ(Send(), 0);
    receiver.Stop();
    Serve({{"OK 1 fake\r\n", "ACK 1\r\n", "BYE\r\n"}});
    EXPECT_EQ(Send(), 0);
    EXPECT_EQ(receiver.Wire().find("DISCLOSE"), std::string::npos) << receiver.Wire();
}

// A receiver that claims version 2 but does not take the answer: the record
// is not sent and the transmission fails as not acknowledged.
TEST_F(Transmission, AnAnswerTheReceiverDoesNotTakeIsAFailedTransmission) {
    struct Case {
        const char* what;
        std::vector<std::string> replies;
    } cases[] = {
        {"refused", {"OK 2 fake\r\n", "ERR 400 unknown command\r\n"}},
        {"acknowledged as a record", {"OK 2 fake\r\n", "ACK 5\r\n"}},
        {"a version's OK", {"OK 2 fake\r\n", "OK 2 fake\r\n"}},
        {"silent", {"OK 2 fake\r\n", Silent}},
        {"closed", {"OK 2 fake\r\n", Close}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Index 1 of each script answers DISCLOSE, and only a bare OK would let the record follow.
        // The timeout is 2 s because the silent case has to wait it out.
        Serve({c.replies}, 2);
        TalySetDisclosure(DOVIRIR_DISCLOSURE_YES);
        EXPECT_EQ(Send(), DOVIRIR_ERR_TRANSMIT);
        EXPECT_EQ(receiver.Wire().find("RECORD"), std::string::npos) << receiver.Wire();
        receiver.Stop();
    }
}

// These nine digits and this value are the usual check of CRC-32. It ties Crc32 to the known
// function, so that the RECORD lines the other tests expect do not rest on a mistake made here.
TEST_F(Transmission, TheCrc32OfTheTestIsTheCommonOne) { EXPECT_EQ(Crc32("123456789"), 0xcbf43926u); }

TEST_F(Transmission, RecordOfExactlyArgumentThirteenBytesIsSentLargerIsAFileError) {
    // 2046 bytes and CR LF make 2048, exactly the default maxBytes. The extra "A" further down
    // makes 2049, one too many.
    std::string record(2046, 'A');
    record += "\r\n";
    ASSERT_TRUE(WriteWholeFile(recordFile, record));
    Serve({{"OK 1 fake\r\n", "ACK 2\r\n", "BYE\r\n"}}, 10);
    EXPECT_EQ(Send(), 0);
    EXPECT_EQ(receiver.Wire(), Hello() + RecordLine(record) + record + "BYE\r\n");

    ASSERT_TRUE(WriteWholeFile(recordFile, "A" + record));
    EXPECT_EQ(Send(), DOVIRIR_ERR_FILE_IO);
    Arguments small;
    small.maxBytes = static_cast<LONG>(strlen(Record)) - 1;
    ASSERT_TRUE(WriteWholeFile(recordFile, Record));
    EXPECT_EQ(Send(small), DOVIRIR_ERR_FILE_IO);
    EXPECT_EQ(receiver.Connections(), 1) << "nothing is sent for a file that is too large";

    // Argument 13 beyond what the protocol carries counts as its maximum.
    Arguments large;
    large.maxBytes = 100000;
    // 4094 bytes and CR LF make 4096, the most that is sent however large maxBytes is. The loop
    // below starts one byte above that, and 70000 lies beyond what 16 bits can count.
    std::string largest(4094, 'B');
    largest += "\r\n";
    ASSERT_TRUE(WriteWholeFile(recordFile, largest));
    EXPECT_EQ(Send(large), 0);
    EXPECT_EQ(receiver.RecordsComplete(), 2);
    for (size_t size : {4097u, 4100u, 70000u}) {
        ASSERT_TRUE(WriteWholeFile(recordFile, std::string(size, 'C')));
        EXPECT_EQ(Send(large), DOVIRIR_ERR_FILE_IO) << size;
    }
    EXPECT_EQ(receiver.Connections(), 2);
}

TEST_F(Transmission, AMissingEmptyOrUnreadableRecordFileIsAFileError) {
    Serve({{"OK 1 fake\r\n", "ACK 2\r\n", "BYE\r\n"}});
    std::string missing = recordFile + ".missing";
    EXPECT_EQ(Send(Arguments(), missing.c_str()), DOVIRIR_ERR_FILE_IO);
    EXPECT_EQ(Send(Arguments(), ""), DOVIRIR_ERR_FILE_IO);
    char directory[MAX_PATH];
    GetTempPathA(sizeof directory, directory);
    // A directory exists but cannot be read as a file, so it must end like a missing one.
    EXPECT_EQ(Send(Arguments(), directory), DOVIRIR_ERR_FILE_IO);
    ASSERT_TRUE(WriteWholeFile(recordFile, ""));
    EXPECT_EQ(Send(), DOVIRIR_ERR_FILE_IO);
    // Send clears the codes itself; the direct call below needs it done here. It is direct because
    // Send would replace the null path with the fixture's file.
    callerState.codes.clear();
    EXPECT_EQ(TalySendFile(GetModuleHandleA(NULL), NULL, Progress, 4, NULL, "", "TF1ABC", 2, 45, 1, 2400, 2,
                           2048, 0),
              DOVIRIR_ERR_FILE_IO);
    EXPECT_EQ(receiver.Connections(), 0);
    EXPECT_TRUE(NonZero(callerState.codes).empty()) << "nothing to report before the file is read";
}

TEST_F(Transmission, AProductIdentifierNoReceiverTakesIsAFailedLogOnWithoutConnecting) {
    Serve({{"OK 1 fake\r\n", "ACK 2\r\n", "BYE\r\n"}});
    // Empty, with a blank, with 16 characters, and with a tab. A blank inside the identifier would
    // make an extra word in the log-on line.
    for (const char* product : {"", "TWO WORDS", "SIXTEENCHARSLONG", "TAB\tX"}) {
        Arguments a;
        a.productId = product;
        EXPECT_EQ(Send(a), DOVIRIR_ERR_LOGON) << product;
    }
    Arguments noVersion;
    noVersion.version = 0;
    EXPECT_EQ(Send(noVersion), DOVIRIR_ERR_LOGON);
    EXPECT_EQ(receiver.Connections(), 0);
}

TEST_F(Transmission, RunsWithoutAProgressCallback) {
    Serve({{"OK 1 fake\r\n", "ACK 3\r\n", "BYE\r\n"}});
    EXPECT_EQ(TalyPrepareSend(1), 0);
    EXPECT_EQ(TalySendFile(GetModuleHandleA(NULL), NULL, NULL, 4, recordFile.c_str(), "", "TF1ABC", 2, 45, 1,
                           2400, 2, 2048, 0),
              0);
    EXPECT_EQ(TalySendFile(NULL, NULL, NULL, 4, recordFile.c_str(), NULL, NULL, 2, 45, 1, 2400, 2, 2048, 0),
              DOVIRIR_ERR_LOGON)
        << "no product identifier";
}

// --- Every way a receiver answers or fails ------------------------------------------

struct AnswerCase {
    const char* what;
    std::vector<std::string> replies;
    LONG expected;
    int recordSends;  // RECORD lines the receiver should see
};

// A failure before the log-on is accepted gives the log-on error with no record sent; one after it
// gives the transmit error. ERR 411 is the only reply here that brings the record a second time.
// Once the ACK has arrived the result is 0, however the goodbye goes. The garbage is built with
// its length because it holds a zero byte.
const AnswerCase AnswerCases[] = {
    {"product refused", {"ERR 401 unknown product\r\n"}, DOVIRIR_ERR_LOGON, 0},
    {"version refused", {"ERR 402\r\n"}, DOVIRIR_ERR_LOGON, 0},
    {"log-on not understood", {"ERR 400 syntax\r\n"}, DOVIRIR_ERR_LOGON, 0},
    {"too slow at log-on", {"ERR 421\r\n"}, DOVIRIR_ERR_LOGON, 0},
    {"a line that is no answer", {"HELLO THERE\r\n"}, DOVIRIR_ERR_LOGON, 0},
    {"binary garbage", {std::string("\x01\x02\xff\x00", 4)}, DOVIRIR_ERR_LOGON, 0},
    {"an overlong line", {std::string(300, 'O')}, DOVIRIR_ERR_LOGON, 0},
    {"a lone line feed", {"OK 1 fake\n"}, DOVIRIR_ERR_LOGON, 0},
    {"an answer out of turn", {"ACK 5\r\n"}, DOVIRIR_ERR_LOGON, 0},
    {"a version not offered", {"OK 2 fake\r\n"}, DOVIRIR_ERR_LOGON, 0},
    {"silent at log-on", {Silent}, DOVIRIR_ERR_LOGON, 0},
    {"closed at log-on", {Close}, DOVIRIR_ERR_LOGON, 0},
    {"checksum refused once", {"OK 1 fake\r\n", "ERR 411\r\n", "ACK 9\r\n", "BYE\r\n"}, 0, 2},
    {"checksum refused twice", {"OK 1 fake\r\n", "ERR 411\r\n", "ERR 411\r\n"}, DOVIRIR_ERR_TRANSMIT, 2},
    {"record malformed", {"OK 1 fake\r\n", "ERR 412 fields\r\n"}, DOVIRIR_ERR_TRANSMIT, 1},
    {"record of another product", {"OK 1 fake\r\n", "ERR 413\r\n"}, DOVIRIR_ERR_TRANSMIT, 1},
    {"length refused", {"OK 1 fake\r\n", "ERR 410\r\n"}, DOVIRIR_ERR_TRANSMIT, 1},
    {"cannot store", {"OK 1 fake\r\n", "ERR 451 try later\r\n"}, DOVIRIR_ERR_TRANSMIT, 1},
    {"garbage for the ack", {"OK 1 fake\r\n", "ACK\r\n"}, DOVIRIR_ERR_TRANSMIT, 1},
    {"a second OK for the ack", {"OK 1 fake\r\n", "OK 1 fake\r\n"}, DOVIRIR_ERR_TRANSMIT, 1},
    {"silent for the ack", {"OK 1 fake\r\n", Silent}, DOVIRIR_ERR_TRANSMIT, 1},
    {"closed for the ack", {"OK 1 fake\r\n", Close}, DOVIRIR_ERR_TRANSMIT, 1},
    {"closed mid-record", {"OK 1 fake\r\n", CloseMidRecord}, DOVIRIR_ERR_TRANSMIT, 1},
    {"closed at goodbye", {"OK 1 fake\r\n", "ACK 4\r\n", Close}, 0, 1},
    {"silent at goodbye", {"OK 1 fake\r\n", "ACK 4\r\n", Silent}, 0, 1},
    {"garbage at goodbye", {"OK 1 fake\r\n", "ACK 4\r\n", "WHAT\r\n"}, 0, 1},
};

TEST_F(Transmission, EachAnswerOfTheReceiverEndsWithItsResult) {
    for (const AnswerCase& c : AnswerCases) {
        SCOPED_TRACE(c.what);
        Serve({c.replies}, 2);
        EXPECT_EQ(Send(), c.expected);
        std::string wire = receiver.Wire();
        int recordLines = 0;
        // Each find is one RECORD line, because the text of the record does not itself contain
        // that word.
        for (size_t at = wire.find("RECORD "); at != std::string::npos; at = wire.find("RECORD ", at + 1)) {
            ++recordLines;
        }
        EXPECT_EQ(recordLines, c.recordSends);
        EXPECT_EQ(receiver.Connections(), 1) << "only a failed connect is tried again";
        // When the receiver closes first, it may never get to read the library's close, so
        // SawClose is checked only for the other scripts.
        bool receiverCloses = false;
        for (const std::string& reply : c.replies) {
            receiverCloses = receiverCloses || reply == Close || reply == CloseMidRecord;
        }
        if (!receiverCloses) {
            EXPECT_TRUE(receiver.SawClose()) << "the library closes the connection";
        }
        EXPECT_LT(elapsedMs, 10000u) << "a two-second reply timeout";
        std::vector<LONG> codes = NonZero(callerState.codes);
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.back(), ST_HANGING_UP);
        EXPECT_EQ(Count(codes, ST_RECEIVED), c.expected == 0 ? 1 : 0);
        receiver.Stop();
    }
}

TEST_F(Transmission, ARecordSentAgainAfterAChecksumMismatchIsTheSameBytes) {
    Serve({{"OK 1 fake\r\n", "ERR 411\r\n", "ACK 9\r\n", "BYE\r\n"}});
    EXPECT_EQ(Send(), 0);
    // The second send repeats the RECORD line as well as the bytes, on the same connection and
    // without a new log-on.
    const std::string once = RecordLine(Record) + Record;
    EXPECT_EQ(receiver.Wire(), Hello() + once + once + "BYE\r\n");
    EXPECT_EQ(NonZero(callerState.codes),
              (std::vector<LONG>{ST_CONNECTING, ST_LOGGING_ON, ST_SENDING, ST_WAITING_ACK, ST_SENDING,
                                 ST_WAITING_ACK, ST_RECEIVED, ST_HANGING_UP}));
}

TEST_F(Transmission, ArgumentTwelveCountsTheSendsOfTheRecord) {
    Serve({{"OK 1 fake\r\n", "ERR 411\r\n", "ERR 411\r\n", "ACK 9\r\n", "BYE\r\n"}});
    Arguments three;
    // Two refusals and then the ACK use up exactly three sends. With one send allowed, below, the
    // first refusal is final and the ACK in the script is never reached.
    three.recordSends = 3;
    EXPECT_EQ(Send(three), 0);
    EXPECT_EQ(receiver.RecordsComplete(), 3);
    receiver.Stop();
    Serve({{"OK 1 fake\r\n", "ERR 411\r\n", "ACK 9\r\n"}});
    Arguments one;
    one.recordSends = 1;
    EXPECT_EQ(Send(one), DOVIRIR_ERR_TRANSMIT);
    EXPECT_EQ(receiver.RecordsComplete(), 1);
}

TEST_F(Transmission, TheReplyTimeoutComesFromTheSettings) {
    Serve({{"OK 1 fake\r\n", Silent}}, 3);
    EXPECT_EQ(Send(), DOVIRIR_ERR_TRANSMIT);
    // A little under the 3 s of the settings, since the tick count moves in coarse steps.
    EXPECT_GE(elapsedMs, 2900u);
    EXPECT_LT(elapsedMs, 10000u);
}

// --- Connecting ------------------------------------------------------------------

TEST_F(Transmission, NothingListeningIsCannotConnectAfterEveryAttempt) {
    PointAt(UnusedLoopbackPort());
    Arguments a;
    a.attempts = 3;
    a.pauseSeconds = 1;
    EXPECT_EQ(Send(a), DOVIRIR_ERR_CONNECT);
    std::vector<LONG> codes = NonZero(callerState.codes);
    // Three attempts have two pauses between them and none after the last. No hanging up is
    // reported, as there never was a connection.
    EXPECT_EQ(codes,
              (std::vector<LONG>{ST_CONNECTING, ST_RETRY_WAIT, ST_CONNECTING, ST_RETRY_WAIT, ST_CONNECTING}));
    EXPECT_GE(elapsedMs, 1900u) << "two pauses of argument 8 seconds";
}

TEST_F(Transmission, AReceiverThatAppearsBetweenAttemptsGetsTheRecordOnce) {
    int port = UnusedLoopbackPort();
    PointAt(port);
    bool started = false;
    // Starts the receiver during the first pause, so the first attempt has failed for certain. The
    // flag keeps a later pause from starting it again, which would assign to a running thread.
    callerState.onStatus = [&](LONG status) {
        if (status == ST_RETRY_WAIT && !started) {
            started = true;
            EXPECT_EQ(receiver.Start({{"OK 1 fake\r\n", "ACK 3\r\n", "BYE\r\n"}}, port), port);
        }
    };
    EXPECT_EQ(Send(), 0);
    EXPECT_TRUE(started);
    EXPECT_EQ(receiver.Connections(), 1);
    EXPECT_EQ(receiver.Acks(), 1);
}

TEST_F(Transmission, AHostNameIsResolvedAndEachOfItsAddressesTried) {
    int port = Serve({{"OK 1 fake\r\n", "ACK 3\r\n", "BYE\r\n"}});
    // localhost may stand for ::1 first, where nothing listens.
    ASSERT_TRUE(WriteWholeFile(LibrarySettingsFile(),
                               "[Library]\r\nTransport = tcp\r\nHost = localhost\r\n"
                               "Port = " +
                                   std::to_string(port) + "\r\n"));
    EXPECT_EQ(Send(), 0);
    EXPECT_EQ(receiver.Acks(), 1);
}

TEST_F(Transmission, AHostThatCannotBeResolvedOrAnUnusablePortCannotConnect) {
    Arguments quick;
    // One attempt leaves out the pauses; the default of four would add three of 2 s to each case.
    quick.attempts = 1;
    for (const char* settings : {"[Library]\r\nTransport = tcp\r\nHost = no host\r\n",
                                 "[Library]\r\nTransport = tcp\r\nHost = 127.0.0.1;ATH\r\n",
                                 "[Library]\r\nTransport = tcp\r\nHost = \"127.0.0.1\t\"\r\n"}) {
        ASSERT_TRUE(WriteWholeFile(LibrarySettingsFile(), settings));
        EXPECT_EQ(Send(quick), DOVIRIR_ERR_CONNECT) << settings;
    }
    std::string longHost = "[Library]\r\nTransport = tcp\r\nHost = " + std::string(200, 'a') + "\r\n";
    ASSERT_TRUE(WriteWholeFile(LibrarySettingsFile(), longHost));
    EXPECT_EQ(Send(quick), DOVIRIR_ERR_CONNECT) << "a host that does not fit is not cut";
}

TEST_F(Transmission, TheSettingsChooseTheTransport) {
    int port = Serve({{"OK 1 fake\r\n", "ACK 3\r\n", "BYE\r\n"}});
    // No Host is given here or in the loop below, so these sends also need the library to fall
    // back on an address that reaches this machine.
    ASSERT_TRUE(WriteWholeFile(LibrarySettingsFile(),
                               "[Library]\r\nTransport = TCP\r\nPort = " + std::to_string(port) + "\r\n"));
    EXPECT_EQ(Send(), 0) << "Transport in capitals";
    // Without a Transport, and with one the library does not know, an empty
    // COM Port leaves the choice at TCP.
    for (const char* settings :
         {"[Library]\r\nCOM Port =\r\nPort = ", "[Library]\r\nTransport = serial\r\nPort = "}) {
        ASSERT_TRUE(WriteWholeFile(LibrarySettingsFile(), settings + std::to_string(port) + "\r\n"));
        EXPECT_EQ(Send(), 0) << settings;
    }
    Arguments quick;
    quick.attempts = 1;
    // A COM Port setting without a Transport chooses the modem; this one names
    // no port, so nothing is opened and the receiver sees nothing.
    ASSERT_TRUE(WriteWholeFile(LibrarySettingsFile(),
                               "[Library]\r\nCOM Port = nowhere\r\nPort = " + std::to_string(port) + "\r\n"));
    LONG modem = Send(quick);
    EXPECT_TRUE(modem == DOVIRIR_ERR_NO_COM_PORTS || modem == DOVIRIR_ERR_NO_MODEM) << modem;
    // One connection from the capitals case and two from the loop; the modem case must add none.
    EXPECT_EQ(receiver.Connections(), 3);
}

// --- Cancel ---------------------------------------------------------------------------

struct CancelCase {
    const char* what;
    std::vector<std::string> replies;
    LONG atStatus;
    DWORD afterMs;
    int connections;  // connections the receiver sees
    bool helloSent;
    int recordsComplete;
};

// With no delay the cancel is given inside the progress call, and the stage just reported must not
// begin: at logging on the connection is there but no log-on line is sent, and at sending the
// log-on has gone but no whole record. The 400 ms let the library send first, so the cancel finds
// it waiting for a reply.
const CancelCase CancelCases[] = {
    {"connecting", {"OK 1 fake\r\n", "ACK 1\r\n"}, ST_CONNECTING, 0, 0, false, 0},
    {"logging on", {"OK 1 fake\r\n", "ACK 1\r\n"}, ST_LOGGING_ON, 0, 1, false, 0},
    {"waiting for the log-on", {Silent}, ST_LOGGING_ON, 400, 1, true, 0},
    {"sending", {"OK 1 fake\r\n", "ACK 1\r\n"}, ST_SENDING, 0, 1, true, 0},
    {"waiting for the ack", {"OK 1 fake\r\n", Silent}, ST_WAITING_ACK, 400, 1, true, 1},
};

TEST_F(Transmission, CancelAtEachStageEndsAsUserAbortWithTheConnectionClosed) {
    for (const CancelCase& c : CancelCases) {
        SCOPED_TRACE(c.what);
        // With a reply timeout of 30 s, an end within 5 s can only come from the cancel.
        Serve({c.replies}, 30);
        callerState.cancelAtStatus = c.atStatus;
        callerState.cancelAfterMs = c.afterMs;
        // Still set from the case before; without the reset only the first case would cancel.
        callerState.cancelArmed = false;
        callerState.cancelled = false;
        EXPECT_EQ(Send(), DOVIRIR_ERR_USER_ABORT);
        EXPECT_LT(elapsedMs, 5000u) << "the cancel is seen while waiting, not after the timeout";
        EXPECT_EQ(receiver.Connections(), c.connections);
        if (c.connections > 0) {
            EXPECT_TRUE(receiver.SawClose());
        }
        EXPECT_EQ(receiver.Wire().find(Hello()) == 0, c.helloSent) << receiver.Wire();
        EXPECT_EQ(receiver.RecordsComplete(), c.recordsComplete);
        EXPECT_EQ(receiver.Acks(), 0);
        std::vector<LONG> codes = NonZero(callerState.codes);
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.back(), ST_CANCELLED);
        EXPECT_EQ(Count(codes, ST_RECEIVED), 0);
        receiver.Stop();
    }
}

TEST_F(Transmission, CancelWhileWaitingBetweenAttempts) {
    PointAt(UnusedLoopbackPort());
    callerState.cancelAtStatus = ST_RETRY_WAIT;
    callerState.cancelAfterMs = 300;
    Arguments a;
    // Far longer than the 5 s allowed below, so the cancel has to break into the pause.
    a.pauseSeconds = 30;
    EXPECT_EQ(Send(a), DOVIRIR_ERR_USER_ABORT);
    EXPECT_LT(elapsedMs, 5000u);
    EXPECT_EQ(NonZero(callerState.codes), (std::vector<LONG>{ST_CONNECTING, ST_RETRY_WAIT, ST_CANCELLED}));
}

TEST_F(Transmission, ACancelBelongsToItsTransmissionOnly) {
    Serve({{"OK 1 fake\r\n", "ACK 1\r\n", "BYE\r\n"}});
    callerState.cancelAtStatus = ST_SENDING;
    EXPECT_EQ(Send(), DOVIRIR_ERR_USER_ABORT);
    // Progress would not cancel again anyway, as cancelled is still set from the first send; this
    // makes the next sends plain ones.
    callerState.cancelAtStatus = 0;
    EXPECT_EQ(Send(), 0) << "the next transmission starts without the cancel";
    EXPECT_EQ(TalyCancelSend(), 0) << "outside a transmission";
    EXPECT_EQ(Send(), 0) << "a cancel outside a transmission changes nothing";
    EXPECT_EQ(receiver.Acks(), 2);
}

// --- The caller's window is served -----------------------------------------------------

const UINT PING = WM_APP + 7;
// Set by the test around its Send. The window procedure runs on the thread that created the
// window, which is the same one, so a plain bool is enough.
bool sending = false;
bool pingInsideSend = false;
HANDLE pingHandled = NULL;
HWND cancelButton = NULL;

// Runs only when the thread that owns the window dispatches messages. During a Send that thread is
// inside the library, so what arrives here in that time shows that the library serves the window.
LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == PING) {
        pingInsideSend = sending;
        SetEvent(pingHandled);
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL && caller != nullptr) {
        // As the status window does: the press is passed on at the next
        // progress call, and the button is disabled.
        caller->cancelFlag = true;
        EnableWindow(cancelButton, FALSE);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateTestWindow() {
    WNDCLASSA windowClass;
    memset(&windowClass, 0, sizeof windowClass);
    windowClass.lpfnWndProc = TestWindowProc;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = "DovirirSendTestWindow";
    // The class stays registered for the whole process. The second test's call therefore fails,
    // and the window is made from the class of the first, so the result is not looked at.
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("DovirirSendTestWindow", "Status", WS_OVERLAPPEDWINDOW, 10, 10, 300, 120,
                                NULL, NULL, GetModuleHandleA(NULL), NULL);
    // IDCANCEL is the button's identifier, and a click sends it to the parent in WM_COMMAND, where
    // TestWindowProc looks for it. The button is a child and goes when the window is destroyed.
    cancelButton = CreateWindowA("BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 200, 50, 60, 24,
                                 window, reinterpret_cast<HMENU>(IDCANCEL), GetModuleHandleA(NULL), NULL);
    ShowWindow(window, SW_SHOWNORMAL);
    return window;
}

TEST_F(Transmission, WindowMessagesAreDispatchedWhileTheLibraryWaitsOnTheLine) {
    HWND window = CreateTestWindow();
    ASSERT_NE(window, (HWND)NULL);
    pingHandled = CreateEventA(NULL, TRUE, FALSE, NULL);
    pingInsideSend = false;
    // The receiver holds back its OK until the caller's window has handled a
    // message posted to it meanwhile.
    Script script{{"OK 1 fake\r\n", "ACK 1\r\n", "BYE\r\n"}, [window](size_t index) {
                      if (index == 0) {
                          PostMessageA(window, PING, 0, 0);
                          // If the library did not dispatch messages, this wait would end after 5
                          // s, still inside the 10 s reply timeout. The send would then succeed,
                          // and pingInsideSend would be what fails the test.
                          WaitForSingleObject(pingHandled, 5000);
                      }
                  }};
    Serve(script, 10);
    sending = true;
    EXPECT_EQ(Send(), 0);
    sending = false;
    EXPECT_TRUE(pingInsideSend);
    DestroyWindow(window);
    CloseHandle(pingHandled);
}

TEST_F(Transmission, ACancelButtonPressedWhileWaitingForTheAckEndsTheTransmission) {
    HWND window = CreateTestWindow();
    ASSERT_NE(window, (HWND)NULL);
    HWND button = cancelButton;
    // The receiver takes the record and, instead of acknowledging it, has
    // the user press Cancel.
    Script script{{"OK 1 fake\r\n", Silent}, [button](size_t index) {
                      if (index == 1) {
                          // Posted, not sent, so the receiver's thread does not wait for the click
                          // and goes on to wait for the close. The click becomes WM_COMMAND in
                          // TestWindowProc, which sets cancelFlag, and the next Progress call
                          // passes the cancel to the library.
                          PostMessageA(button, BM_CLICK, 0, 0);
                      }
                  }};
    Serve(script, 30);
    EXPECT_EQ(Send(), DOVIRIR_ERR_USER_ABORT);
    EXPECT_LT(elapsedMs, 5000u);
    EXPECT_FALSE(IsWindowEnabled(button)) << "the press reached the window";
    EXPECT_EQ(receiver.RecordsComplete(), 1);
    EXPECT_EQ(receiver.Acks(), 0);
    EXPECT_TRUE(receiver.SawClose());
    DestroyWindow(window);
}

// --- Status lines ------------------------------------------------------------------------

TEST(StatusText, WordsEveryStatusCodeWithinTheCallersBuffer) {
    std::vector<std::string> own;
    for (LONG code = ST_INITIALISING; code <= ST_RETRY_WAIT; ++code) {
        // The 16 bytes behind the promised size are filled with 0x5A, and the loop below finds out
        // whether the library wrote past the end.
        char text[DOVIRIR_STATUS_TEXT_BYTES + 16];
        memset(text, 0x5A, sizeof text);
        LONG length = TalyStatusText(code, text);
        EXPECT_GT(length, 0) << code;
        EXPECT_LE(length, DOVIRIR_STATUS_TEXT_BYTES - 1) << code;
        EXPECT_EQ(static_cast<size_t>(length), strlen(text)) << code;
        for (size_t i = DOVIRIR_STATUS_TEXT_BYTES; i < sizeof text; ++i) {
            ASSERT_EQ(text[i], 0x5A) << "code " << code << " byte " << i;
        }
        // "Status " and the number is the wording for codes the library does not know, so a known
        // code must not get it. The loop after this makes sure that no two codes share a text.
        EXPECT_EQ(std::string(text).find("Status "), std::string::npos) << code << ": " << text;
        for (const std::string& other : own) {
            EXPECT_NE(other, text) << code;
        }
        own.push_back(text);
    }

    // Just outside the range on both sides, far outside, negative, and the two extremes. The
    // longest text is "Status -2147483648", 18 characters.
    for (LONG code : {0L, 11L, 104L, -5L, LONG_MAX, LONG_MIN}) {
        char text[DOVIRIR_STATUS_TEXT_BYTES + 16];
        memset(text, 0x5A, sizeof text);
        TalyStatusText(code, text);
        // Looks for the terminator inside the buffer first, because the string comparison below
        // would run past the end without one.
        ASSERT_NE(memchr(text, '\0', DOVIRIR_STATUS_TEXT_BYTES), nullptr) << code;
        for (size_t i = DOVIRIR_STATUS_TEXT_BYTES; i < sizeof text; ++i) {
            ASSERT_EQ(text[i], 0x5A) << "code " << code << " byte " << i;
        }
        char expected[40];
        snprintf(expected, sizeof expected, "Status %ld", static_cast<long>(code));
        EXPECT_STREQ(text, expected);
    }
    EXPECT_EQ(TalyStatusText(1, NULL), 0) << "a null buffer is left alone";
}

TEST(PrepareSend, OnlyModeOneIsKnown) {
    EXPECT_EQ(TalyPrepareSend(1), 0);
    EXPECT_NE(TalyPrepareSend(0), 0);
    EXPECT_NE(TalyPrepareSend(2), 0);
}

}  // namespace
