// The receiver's side of a session: log on, the player's disclosure answer
// (version 2 on), records, end.
#include "session_machine.h"

#include <cstring>

#include "event_log.h"
#include "protocol/record_fields_text.h"
#include "receiver_metrics.h"

// Runs the receiver's half of a session as a state machine that does no socket work itself. Feed
// cuts the peer's bytes into lines and record bodies; HandleLine moves from LOGON to COMMAND and,
// on a RECORD line, to RECORD_BYTES, and HandleRecord checks the finished body. A good record puts
// the machine in STORING, where Feed takes nothing until the caller passes the store's outcome to
// Stored. BYE, a timeout, a failed store, a lost connection or a refusal other than a tolerated
// checksum fault leads to CLOSED, which no method leaves. The policy and the log are held by
// reference and must outlive the object.
SessionMachine::SessionMachine(const SessionPolicy& sessionPolicy, EventLog& eventLog, std::string peerText,
                               std::string callerKey)
    : policy(sessionPolicy), log(eventLog), peer(std::move(peerText)), caller(std::move(callerKey)) {
    TfrpLineReset(&reader);
}

bool SessionMachine::TakeMessageDone() {
    bool done = messageDone;
    messageDone = false;
    return done;
}

void SessionMachine::Log(const std::string& text) {
    // Also set by a checksum refusal, so a later BYE does not add "ended without a record" to a
    // session that already has a log line.
    logged = true;
    log.WriteFrom(caller, peer + " " + (product.empty() ? "-" : product) + " " + text);
}

void SessionMachine::Answer(size_t length, std::string* out) { out->append(answer, length); }

void SessionMachine::Refuse(int code, const std::string& text, std::string* out,
                            const std::string& logDetail) {
    Answer(TfrpComposeError(answer, sizeof answer, code, text.c_str()), out);
    Log("refused ERR " + std::to_string(code) + " " + text + logDetail);
    ProcessMetrics().ErrorAnswered(code);
    // Any code but the checksum one ends the session. With checksumRetries at 3, faults 1 to 3
    // leave the state alone and the fourth (4 > 3) closes it, so HandleRecord must raise
    // checksumFaults before it calls here.
    if (code != TFRP_ERR_CHECKSUM || checksumFaults > policy.checksumRetries) {
        state = CLOSED;
        ProcessMetrics().SessionEnded(SESSION_REFUSED);
    }
}

size_t SessionMachine::Feed(const char* data, size_t length, std::string* out) {
    size_t i = 0;
    while (i < length && state != CLOSED && state != STORING) {
        if (state == RECORD_BYTES) {
            size_t take = length - i;
            // Takes no more than the record still lacks, since the bytes after it belong to the
            // next line. With 250 of 300 bytes held and 80 arriving, it takes 50; if the record
            // passes its checks, the loop then stops in STORING and Feed returns 50, leaving 30
            // for the caller to feed again.
            if (take > recordLength - recordUsed) {
                take = recordLength - recordUsed;
            }
            std::memcpy(record + recordUsed, data + i, take);
            recordUsed += static_cast<uint32_t>(take);
            i += take;
            if (recordUsed == recordLength) {
                messageDone = true;
                HandleRecord(out);
            }
            continue;
        }
        char byte = data[i++];
        int fed = TfrpLineFeed(&reader, byte);
        if (fed == TFRP_LINE_TOO_LONG) {
            Refuse(TFRP_ERR_SYNTAX, "line longer than 128 bytes", out);
        } else if (fed == TFRP_LINE_DONE) {
            messageDone = true;
            HandleLine(out);
            // Must come after HandleLine, which reads the line out of the reader. BetweenMessages
            // also relies on the reader being empty again here.
            TfrpLineReset(&reader);
        } else if (byte == '\n') {
            // A line feed without its carriage return: the line can never end.
            Refuse(TFRP_ERR_SYNTAX, "a line ends in CR LF", out);
        }
    }
    return i;
}

std::string Excerpt(const char* bytes, size_t length) {
    const size_t kMax = 40;
    std::string text = "\"";
    for (size_t i = 0; i < length && i < kMax; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        text += c >= 32 && c <= 126 && c != '"' ? static_cast<char>(c) : '?';
    }
    return text + (length > kMax ? "\"..." : "\"");
}

bool IsRecordLengthOutOfRange(const char* line, size_t length) {
    static const char word[] = "RECORD ";
    size_t n = sizeof word - 1;
    if (length <= n || std::memcmp(line, word, n) != 0) {
        return false;
    }
    size_t end = n;
    unsigned long value = 0;
    while (end < length && line[end] >= '0' && line[end] <= '9') {
        // Stops adding digits once the value is past the maximum, so a long run of digits cannot
        // overflow. With a maximum of 4096, "99999999999" grows 9, 99, 999, 9999 and stays there,
        // which is still out of range.
        if (value <= TFRP_RECORD_MAX) {
            value = value * 10 + static_cast<unsigned long>(line[end] - '0');
        }
        ++end;
    }
    if (end == n || (end < length && line[end] != ' ')) {
        return false;  // not a number
    }
    return value == 0 || value > TFRP_RECORD_MAX;
}

void SessionMachine::HandleLine(std::string* out) {
    TfrpMessage message;
    int kind = TfrpParseLine(reader.line, reader.used, &message);
    switch (kind) {
        case TFRP_MSG_HELLO:
            if (state != LOGON) {
                Refuse(TFRP_ERR_SYNTAX, "already logged on", out);
                return;
            }
            if (message.version < policy.versionMin) {
                Refuse(TFRP_ERR_VERSION,
                       "version " + std::to_string(message.version) + " not served, only " +
                           std::to_string(policy.versionMin) + " to " + std::to_string(policy.versionMax),
                       out);
                return;
            }
            if (!policy.products.empty()) {
                bool allowed = false;
                for (const std::string& id : policy.products) {
                    allowed = allowed || id == message.word;
                }
                if (!allowed) {
                    Refuse(TFRP_ERR_PRODUCT, std::string("product ") + message.word + " not served", out);
                    return;
                }
            }
            // Set only once the version and product checks have passed; a log-on they refuse is
            // therefore logged with "-" as its product.
            product = message.word;
            state = COMMAND;
            // A newer sender is not refused but spoken to in the newest version served: if
            // versionMax is 2, a sender of version 3 gets 2 and a sender of version 1 keeps 1.
            version = message.version < policy.versionMax ? message.version : policy.versionMax;
            Answer(TfrpComposeOk(answer, sizeof answer, version, policy.name.c_str()), out);
            return;
        case TFRP_MSG_DISCLOSE:
            HandleDisclose(message, out);
            return;
        case TFRP_MSG_RECORD:
            if (state != COMMAND) {
                Refuse(TFRP_ERR_SYNTAX, "log on with TFRP first", out);
                return;
            }
            recordLength = message.length;
            recordCrc = message.crc;
            recordUsed = 0;
            state = RECORD_BYTES;
            return;
        case TFRP_MSG_BYE:
            Answer(TfrpComposeBye(answer, sizeof answer), out);
            if (!logged) {
                Log("ended without a record");
            }
            state = CLOSED;
            ProcessMetrics().SessionEnded(SESSION_BYE);
            return;
        case TFRP_MSG_OK:
        case TFRP_MSG_ACCEPTED:
        case TFRP_MSG_ACK:
        case TFRP_MSG_ERR:
            Refuse(TFRP_ERR_SYNTAX, "a receiver's answer sent to the receiver", out);
            return;
        default:
            // Before log-on even a RECORD with a bad length gets the syntax answer; the length
            // answer is kept for a logged-on peer. Both end the session.
            if (state == COMMAND && IsRecordLengthOutOfRange(reader.line, reader.used)) {
                Refuse(TFRP_ERR_LENGTH, "record length must be 1 to 4096", out);
            } else {
                Refuse(TFRP_ERR_SYNTAX, "cannot read the line", out,
                       ": " + Excerpt(reader.line, reader.used));
            }
            return;
    }
}

void SessionMachine::HandleDisclose(const TfrpMessage& message, std::string* out) {
    if (state != COMMAND) {
        Refuse(TFRP_ERR_SYNTAX, "log on with TFRP first", out);
        return;
    }
    // Version 1 has no such command.
    if (version < TFRP_VERSION_DISCLOSE) {
        Refuse(TFRP_ERR_SYNTAX, "unknown command DISCLOSE in version " + std::to_string(version), out);
        return;
    }
    disclosure = message.disclose == TFRP_DISCLOSE_YES ? DISCLOSURE_YES : DISCLOSURE_NO;
    Answer(TfrpComposeAccepted(answer, sizeof answer), out);
}

void SessionMachine::HandleRecord(std::string* out) {
    // Back to COMMAND first, so that after a tolerated checksum fault the peer can send a new
    // RECORD line. Fatal refusals and a good record overwrite this state below.
    state = COMMAND;
    // The checksum comes before the content checks: a record damaged on the way may be sent again,
    // while a content refusal closes the session at once.
    if (TfrpCrc32(0, record, recordLength) != recordCrc) {
        // A few resends are allowed; a peer that keeps sending bad sums is
        // not heard further.
        ++checksumFaults;
        Refuse(TFRP_ERR_CHECKSUM,
               checksumFaults > policy.checksumRetries ? "checksum mismatch, too many resends"
                                                       : "checksum mismatch, send the record again",
               out);
        return;
    }
    RecordCheck check;
    if (ValidateRecordLine(record, recordLength, &check) != RECORD_OK) {
        Refuse(TFRP_ERR_RECORD, check.text, out);
        return;
    }
    if (!RecordProductCodeEndsWith(record, recordLength, product.c_str())) {
        Refuse(TFRP_ERR_RECORD_PRODUCT, "product code does not end in " + product, out);
        return;
    }
    pending.bytes = record;
    pending.length = recordLength;
    pending.product = product;
    pending.peer = peer;
    pending.received = UtcNowIso8601();
    pending.disclosure = disclosure;
    state = STORING;
}

void SessionMachine::Stored(const StoreOutcome& outcome, std::string* out) {
    if (state != STORING) {
        return;  // the connection ended meanwhile
    }
    // The store has logged the outcome.
    logged = true;
    lastStoreResult = outcome.result;
    // Does not go through Refuse, which would write a second log line for an outcome the store has
    // logged.
    if (outcome.result == STORE_FAILED) {
        Answer(TfrpComposeError(answer, sizeof answer, TFRP_ERR_STORAGE,
                                "could not store the record, try later"),
               out);
        state = CLOSED;
        ProcessMetrics().ErrorAnswered(TFRP_ERR_STORAGE);
        ProcessMetrics().RecordHandled(RECORD_FAILED);
        ProcessMetrics().SessionEnded(SESSION_REFUSED);
        return;
    }
    Answer(TfrpComposeAck(answer, sizeof answer, outcome.receipt), out);
    ProcessMetrics().RecordHandled(outcome.result == STORE_NEW ? RECORD_STORED : RECORD_DUPLICATE);
    state = COMMAND;
}

void SessionMachine::TimedOut(SessionTimeout why, std::string* out) {
    if (state == CLOSED || state == STORING) {
        return;
    }
    std::string text = why == TIMEOUT_SESSION ? "session lasted too long"
                       : why == TIMEOUT_LOGON ? "no log-on in time"
                                              : "peer silent or too slow";
    if (state == RECORD_BYTES) {
        text +=
            ", " + std::to_string(recordUsed) + " of " + std::to_string(recordLength) + " record bytes came";
    }
    Refuse(TFRP_ERR_TIMEOUT, text, out);
}

void SessionMachine::ConnectionLost(const char* how) {
    if (state == CLOSED) {
        return;
    }
    std::string text = how;
    // These two cases are logged even if the session already has a line, because a record was cut
    // off or its answer can no longer be given.
    if (state == STORING) {
        text += " while its record was being stored";
        Log(text);
    } else if (state == RECORD_BYTES) {
        text +=
            " after " + std::to_string(recordUsed) + " of " + std::to_string(recordLength) + " record bytes";
        Log(text);
    } else if (!logged) {
        Log(text + " without a record");
    }
    state = CLOSED;
    // Chosen by the text itself: a caller must pass exactly "closed by peer" or "receiver
    // stopping", or the end is counted as a lost line.
    ProcessMetrics().SessionEnded(std::strcmp(how, "closed by peer") == 0      ? SESSION_PEER_CLOSED
                                  : std::strcmp(how, "receiver stopping") == 0 ? SESSION_STOPPING
                                                                               : SESSION_LINE_LOST);
}
