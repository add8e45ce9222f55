// The receiver's side of a session: log on, the player's disclosure answer
// (version 2 on), records, end.
#include "session_machine.h"

#include <cstring>

#include "event_log.h"
#include "protocol/record_fields_text.h"
#include "receiver_metrics.h"

SessionMachine::SessionMachine(const SessionPolicy& sessionPolicy, EventLog& eventLog, std::string peerText,
                               std::string callerKey)
    : policy_(sessionPolicy), log_(eventLog), peer_(std::move(peerText)), caller_(std::move(callerKey)) {
    TfrpLineReset(&reader_);
}

bool SessionMachine::TakeMessageDone() {
    bool done = messageDone_;
    messageDone_ = false;
    return done;
}

void SessionMachine::Log(const std::string& text) {
    logged_ = true;
    log_.WriteFrom(caller_, peer_ + " " + (product_.empty() ? "-" : product_) + " " + text);
}

void SessionMachine::Answer(size_t length, std::string* out) { out->append(answer_, length); }

void SessionMachine::Refuse(int code, const std::string& text, std::string* out,
                            const std::string& logDetail) {
    Answer(TfrpComposeError(answer_, sizeof answer_, code, text.c_str()), out);
    Log("refused ERR " + std::to_string(code) + " " + text + logDetail);
    ProcessMetrics().ErrorAnswered(code);
    if (code != TFRP_ERR_CHECKSUM || checksumFaults_ > policy_.checksumRetries) {
        state_ = CLOSED;
        ProcessMetrics().SessionEnded(SESSION_REFUSED);
    }
}

size_t SessionMachine::Feed(const char* data, size_t length, std::string* out) {
    size_t i = 0;
    while (i < length && state_ != CLOSED && state_ != STORING) {
        if (state_ == RECORD_BYTES) {
            size_t take = length - i;
            if (take > recordLength_ - recordUsed_) {
                take = recordLength_ - recordUsed_;
            }
            std::memcpy(record_ + recordUsed_, data + i, take);
            recordUsed_ += static_cast<uint32_t>(take);
            i += take;
            if (recordUsed_ == recordLength_) {
                messageDone_ = true;
                HandleRecord(out);
            }
            continue;
        }
        char byte = data[i++];
        int fed = TfrpLineFeed(&reader_, byte);
        if (fed == TFRP_LINE_TOO_LONG) {
            Refuse(TFRP_ERR_SYNTAX, "line longer than 128 bytes", out);
        } else if (fed == TFRP_LINE_DONE) {
            messageDone_ = true;
            HandleLine(out);
            TfrpLineReset(&reader_);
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
    int kind = TfrpParseLine(reader_.line, reader_.used, &message);
    switch (kind) {
        case TFRP_MSG_HELLO:
            if (state_ != LOGON) {
                Refuse(TFRP_ERR_SYNTAX, "already logged on", out);
                return;
            }
            if (message.version < policy_.versionMin) {
                Refuse(TFRP_ERR_VERSION,
                       "version " + std::to_string(message.version) + " not served, only " +
                           std::to_string(policy_.versionMin) + " to " + std::to_string(policy_.versionMax),
                       out);
                return;
            }
            if (!policy_.products.empty()) {
                bool allowed = false;
                for (const std::string& id : policy_.products) {
                    allowed = allowed || id == message.word;
                }
                if (!allowed) {
                    Refuse(TFRP_ERR_PRODUCT, std::string("product ") + message.word + " not served", out);
                    return;
                }
            }
            product_ = message.word;
            state_ = COMMAND;
            version_ = message.version < policy_.versionMax ? message.version : policy_.versionMax;
            Answer(TfrpComposeOk(answer_, sizeof answer_, version_, policy_.name.c_str()), out);
            return;
        case TFRP_MSG_DISCLOSE:
            HandleDisclose(message, out);
            return;
        case TFRP_MSG_RECORD:
            if (state_ != COMMAND) {
                Refuse(TFRP_ERR_SYNTAX, "log on with TFRP first", out);
                return;
            }
            recordLength_ = message.length;
            recordCrc_ = message.crc;
            recordUsed_ = 0;
            state_ = RECORD_BYTES;
            return;
        case TFRP_MSG_BYE:
            Answer(TfrpComposeBye(answer_, sizeof answer_), out);
            if (!logged_) {
                Log("ended without a record");
            }
            state_ = CLOSED;
            ProcessMetrics().SessionEnded(SESSION_BYE);
            return;
        case TFRP_MSG_OK:
        case TFRP_MSG_ACCEPTED:
        case TFRP_MSG_ACK:
        case TFRP_MSG_ERR:
            Refuse(TFRP_ERR_SYNTAX, "a receiver's answer sent to the receiver", out);
            return;
        default:
            if (state_ == COMMAND && IsRecordLengthOutOfRange(reader_.line, reader_.used)) {
                Refuse(TFRP_ERR_LENGTH, "record length must be 1 to 4096", out);
            } else {
                Refuse(TFRP_ERR_SYNTAX, "cannot read the line", out,
                       ": " + Excerpt(reader_.line, reader_.used));
            }
            return;
    }
}

void SessionMachine::HandleDisclose(const TfrpMessage& message, std::string* out) {
    if (state_ != COMMAND) {
        Refuse(TFRP_ERR_SYNTAX, "log on with TFRP first", out);
        return;
    }
    // Version 1 has no such command.
    if (version_ < TFRP_VERSION_DISCLOSE) {
        Refuse(TFRP_ERR_SYNTAX, "unknown command DISCLOSE in version " + std::to_string(version_), out);
        return;
    }
    disclosure_ = message.disclose == TFRP_DISCLOSE_YES ? DISCLOSURE_YES : DISCLOSURE_NO;
    Answer(TfrpComposeAccepted(answer_, sizeof answer_), out);
}

void SessionMachine::HandleRecord(std::string* out) {
    state_ = COMMAND;
    if (TfrpCrc32(0, record_, recordLength_) != recordCrc_) {
        // A few resends are allowed; a peer that keeps sending bad sums is
        // not heard further.
        ++checksumFaults_;
        Refuse(TFRP_ERR_CHECKSUM,
               checksumFaults_ > policy_.checksumRetries ? "checksum mismatch, too many resends"
                                                         : "checksum mismatch, send the record again",
               out);
        return;
    }
    RecordCheck check;
    if (ValidateRecordLine(record_, recordLength_, &check) != RECORD_OK) {
        Refuse(TFRP_ERR_RECORD, check.text, out);
        return;
    }
    if (!RecordProductCodeEndsWith(record_, recordLength_, product_.c_str())) {
        Refuse(TFRP_ERR_RECORD_PRODUCT, "product code does not end in " + product_, out);
        return;
    }
    pending_.bytes = record_;
    pending_.length = recordLength_;
    pending_.product = product_;
    pending_.peer = peer_;
    pending_.received = UtcNowIso8601();
    pending_.disclosure = disclosure_;
    state_ = STORING;
}

void SessionMachine::Stored(const StoreOutcome& outcome, std::string* out) {
    if (state_ != STORING) {
        return;  // the connection ended meanwhile
    }
    // The store has logged the outcome.
    logged_ = true;
    lastStoreResult_ = outcome.result;
    if (outcome.result == STORE_FAILED) {
        Answer(TfrpComposeError(answer_, sizeof answer_, TFRP_ERR_STORAGE,
                                "could not store the record, try later"),
               out);
        state_ = CLOSED;
        ProcessMetrics().ErrorAnswered(TFRP_ERR_STORAGE);
        ProcessMetrics().RecordHandled(RECORD_FAILED);
        ProcessMetrics().SessionEnded(SESSION_REFUSED);
        return;
    }
    Answer(TfrpComposeAck(answer_, sizeof answer_, outcome.receipt), out);
    ProcessMetrics().RecordHandled(outcome.result == STORE_NEW ? RECORD_STORED : RECORD_DUPLICATE);
    state_ = COMMAND;
}

void SessionMachine::TimedOut(SessionTimeout why, std::string* out) {
    if (state_ == CLOSED || state_ == STORING) {
        return;
    }
    std::string text = why == TIMEOUT_SESSION ? "session lasted too long"
                       : why == TIMEOUT_LOGON ? "no log-on in time"
                                              : "peer silent or too slow";
    if (state_ == RECORD_BYTES) {
        text += ", " + std::to_string(recordUsed_) + " of " + std::to_string(recordLength_) +
                " record bytes came";
    }
    Refuse(TFRP_ERR_TIMEOUT, text, out);
}

void SessionMachine::ConnectionLost(const char* how) {
    if (state_ == CLOSED) {
        return;
    }
    std::string text = how;
    if (state_ == STORING) {
        text += " while its record was being stored";
        Log(text);
    } else if (state_ == RECORD_BYTES) {
        text += " after " + std::to_string(recordUsed_) + " of " + std::to_string(recordLength_) +
                " record bytes";
        Log(text);
    } else if (!logged_) {
        Log(text + " without a record");
    }
    state_ = CLOSED;
    ProcessMetrics().SessionEnded(std::strcmp(how, "closed by peer") == 0      ? SESSION_PEER_CLOSED
                                  : std::strcmp(how, "receiver stopping") == 0 ? SESSION_STOPPING
                                                                               : SESSION_LINE_LOST);
}
