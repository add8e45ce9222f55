// One session of the registration protocol, seen from the receiver, without
// any input or output of its own: bytes from the peer go in, answer lines
// come out, and it says when the connection is to close. The connection
// code around it supplies the bytes, the timers and the socket.
#ifndef TALLYFORM_RECEIVER_SESSION_MACHINE_H
#define TALLYFORM_RECEIVER_SESSION_MACHINE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/tfrp_text.h"

#include "registration_store.h"

class EventLog;

struct SessionPolicy {
    long versionMin = TFRP_VERSION_MIN;  // the oldest sender version served
    long versionMax = TFRP_VERSION_MAX;  // the newest version spoken
    std::vector<std::string> products;   // allowed product identifiers; empty: any
    std::string name = "tallyform-receiver";
    int checksumRetries = 3;  // ERR 411 resends allowed in one session
};

// Why a session ran out of time.
enum SessionTimeout {
    TIMEOUT_MESSAGE,  // a message did not come whole in time
    TIMEOUT_LOGON,    // no log-on line in time
    TIMEOUT_SESSION   // the whole session lasted too long
};

class SessionMachine {
public:
    // peerText: "address:port" for the log and the store; callerKey: whom
    // its log lines count against (peer_address.h).
    SessionMachine(const SessionPolicy& sessionPolicy, EventLog& eventLog, std::string peerText,
                   std::string callerKey);

    // Takes bytes from the peer and appends the answers to *out. Returns how
    // many bytes it took: all of them, unless the session came to its end
    // (then the rest is not looked at) or a record is waiting to be stored
    // (then the rest is fed again after Stored).
    size_t Feed(const char* data, size_t length, std::string* out);

    // The session has ended: write what is out, then close.
    bool Closing() const { return state == CLOSED; }
    bool LoggedOn() const { return state != LOGON; }

    // A checked record waits to be stored: the connection hands Pending()
    // to the store and its outcome to Stored. Meanwhile nothing is read and
    // no timeout runs (the store has its own).
    bool Storing() const { return state == STORING; }
    const IncomingRecord& Pending() const { return pending; }
    // Appends the record's answer (ACK, or ERR 451 and the end).
    void Stored(const StoreOutcome& outcome, std::string* out);

    // Whether the session waits for its next message with nothing of one
    // read yet (the receiver may then end it without cutting a record).
    bool BetweenMessages() const { return (state == LOGON || state == COMMAND) && reader.used == 0; }

    // Whether a whole message (a line or a record) arrived since the last
    // call; the connection restarts its wait for the next one.
    bool TakeMessageDone();

    // The peer was silent or too slow (or the session outlasted its limit):
    // appends ERR 421 and ends the session.
    void TimedOut(SessionTimeout why, std::string* out);

    // What became of the last record handed to the store: STORE_NEW,
    // STORE_DUPLICATE or STORE_FAILED; -1 before any.
    int LastStoreResult() const { return lastStoreResult; }

    // The connection ended without the session ending (peer closed, line
    // lost, receiver stopping): logs what became of it.
    void ConnectionLost(const char* how);

private:
    enum State { LOGON, COMMAND, RECORD_BYTES, STORING, CLOSED };

    void HandleLine(std::string* out);
    void HandleRecord(std::string* out);
    void HandleDisclose(const TfrpMessage& message, std::string* out);
    // Answers ERR code text and logs it, with logDetail added to the log line.
    void Refuse(int code, const std::string& text, std::string* out, const std::string& logDetail = "");
    void Answer(size_t length, std::string* out);
    void Log(const std::string& text);

    const SessionPolicy& policy;
    EventLog& log;
    std::string peer;
    std::string caller;
    std::string product;  // once logged on
    long version = 0;     // the session's version, once logged on
    int disclosure = 0;   // the player's answer a DISCLOSE gave (Disclosure), for
                          // every record that follows in the session
    State state = LOGON;
    bool messageDone = false;
    bool logged = false;  // an outcome of this session is in the log
    TfrpLineReader reader;
    char answer[TFRP_LINE_MAX + 1];
    char record[TFRP_RECORD_MAX];  // never more than the largest record
    uint32_t recordLength = 0;
    uint32_t recordCrc = 0;
    uint32_t recordUsed = 0;
    int lastStoreResult = -1;
    int checksumFaults = 0;
    IncomingRecord pending;
};

// The first 40 bytes of a line for the log, in quotes, each byte outside
// printable ASCII (and the quote) as '?'.
std::string Excerpt(const char* bytes, size_t length);

// Whether a line that did not parse is a RECORD whose length is a number
// out of range (ERR 410 rather than 400).
bool IsRecordLengthOutOfRange(const char* line, size_t length);

#endif
