// The sender's side of a session: every answer is read within the reply
// timeout, and success is reported only once the ACK line was read.
#include "send_session.h"

#include "protocol/tfrp_text.h"
#include "send_status.h"
#include "supportlib/dovirir.h"

namespace {

// How a reply ended, besides a parsed message.
enum {
    REPLY_MESSAGE = 0,  // a line that parses (stored in the message)
    REPLY_GARBAGE = 1,  // a line that is no message, overlong, or bytes that are no line
    REPLY_TIMEOUT = 2,
    REPLY_LOST = 3,
    REPLY_CANCELLED = 4
};

// Bytes read from the link that were not yet taken into a line.
struct ReplyReader {
    char buffer[TFRP_LINE_MAX];
    int used;
    int next;
    TfrpLineReader line;
};

int IsLineByte(unsigned char c) { return (c >= 32 && c <= 126) || c == '\r' || c == '\n'; }

// Reads one answer line within milliseconds in all.
int ReadReply(SendContext* context, SendLink* link, ReplyReader* reader, DWORD milliseconds,
              TfrpMessage* message) {
    TfrpLineReset(&reader->line);
    DWORD start = GetTickCount();
    for (;;) {
        while (reader->next < reader->used) {
            char byte = reader->buffer[reader->next++];
            unsigned char c = static_cast<unsigned char>(byte);
            // A control byte, a byte above 126 or a lone LF never belongs to
            // a line: garbage at once, without waiting for a line end.
            if (!IsLineByte(c) ||
                (c == '\n' && (reader->line.used == 0 || reader->line.line[reader->line.used - 1] != '\r'))) {
                return REPLY_GARBAGE;
            }
            int fed = TfrpLineFeed(&reader->line, byte);
            if (fed == TFRP_LINE_TOO_LONG) {
                return REPLY_GARBAGE;
            }
            if (fed == TFRP_LINE_DONE) {
                if (TfrpParseLine(reader->line.line, reader->line.used, message) == TFRP_MSG_INVALID) {
                    return REPLY_GARBAGE;
                }
                return REPLY_MESSAGE;
            }
        }
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) {
            return REPLY_TIMEOUT;
        }
        int got = link->read(link, context, reader->buffer, sizeof reader->buffer, milliseconds - elapsed);
        if (got == LINK_CANCELLED) {
            return REPLY_CANCELLED;
        }
        if (got == LINK_TIMEOUT) {
            return REPLY_TIMEOUT;
        }
        if (got <= 0) {
            return REPLY_LOST;
        }
        reader->used = got;
        reader->next = 0;
    }
}

// Writes bytes in blocks of at most block bytes, each within milliseconds.
// Returns 0, or a link result.
int WriteBlocks(SendContext* context, SendLink* link, const char* data, size_t bytes, size_t block,
                DWORD milliseconds) {
    while (bytes > 0) {
        size_t n = bytes < block ? bytes : block;
        int written = link->write(link, context, data, n, milliseconds);
        if (written != 0) {
            return written;
        }
        data += n;
        bytes -= n;
    }
    return 0;
}

long FailureOf(int linkResult, long failure) {
    if (linkResult == LINK_CANCELLED) {
        return DOVIRIR_ERR_USER_ABORT;
    }
    return failure;
}

// Logs on; *sessionVersion gets the version the receiver's OK names.
long LogOn(SendContext* context, const SendArguments* arguments, SendLink* link, ReplyReader* reader,
           DWORD replyMs, long* sessionVersion) {
    if (SendPump(context, DV_STATUS_LOGGING_ON)) {
        return DOVIRIR_ERR_USER_ABORT;
    }
    long version = OfferedVersion(arguments);
    char line[TFRP_LINE_MAX + 1];
    size_t length = version > 0 ? TfrpComposeHello(line, sizeof line, version, arguments->productId) : 0;
    if (length == 0) {
        return DOVIRIR_ERR_LOGON;  // nothing the receiver could accept
    }
    int written = link->write(link, context, line, length, replyMs);
    if (written != 0) {
        return FailureOf(written, DOVIRIR_ERR_LOGON);
    }
    TfrpMessage reply;
    int got = ReadReply(context, link, reader, replyMs, &reply);
    if (got == REPLY_CANCELLED) {
        return DOVIRIR_ERR_USER_ABORT;
    }
    // ERR (product or version refused, or any other), garbage, silence, a
    // lost line: the log-on failed. So does an OK for a version this sender
    // did not offer.
    if (got != REPLY_MESSAGE || reply.kind != TFRP_MSG_OK || reply.version < TFRP_VERSION_MIN ||
        reply.version > version) {
        return DOVIRIR_ERR_LOGON;
    }
    *sessionVersion = reply.version;
    return 0;
}

// Passes the player's answer on; only an OK means the receiver took it.
// Anything else ends the session: a receiver that refused the line has
// already closed it.
long Disclose(SendContext* context, const SendArguments* arguments, SendLink* link, ReplyReader* reader,
              DWORD replyMs) {
    char line[TFRP_LINE_MAX + 1];
    size_t length = TfrpComposeDisclose(line, sizeof line, DiscloseOf(arguments));
    int written = link->write(link, context, line, length, replyMs);
    if (written != 0) {
        return FailureOf(written, DOVIRIR_ERR_TRANSMIT);
    }
    TfrpMessage reply;
    int got = ReadReply(context, link, reader, replyMs, &reply);
    if (got == REPLY_CANCELLED) {
        return DOVIRIR_ERR_USER_ABORT;
    }
    if (got != REPLY_MESSAGE || reply.kind != TFRP_MSG_ACCEPTED) {
        return DOVIRIR_ERR_TRANSMIT;
    }
    return 0;
}

long SendRecord(SendContext* context, const SendArguments* arguments, SendLink* link, ReplyReader* reader,
                DWORD replyMs, const char* record, size_t recordBytes) {
    char line[TFRP_LINE_MAX + 1];
    size_t length = TfrpComposeRecord(line, sizeof line, static_cast<uint32_t>(recordBytes),
                                      TfrpCrc32(0, record, recordBytes));
    if (length == 0) {
        return DOVIRIR_ERR_TRANSMIT;
    }
    size_t block = static_cast<size_t>(arguments->maxRecordBytes);
    long sends = arguments->recordAttempts < 1 ? 1L : arguments->recordAttempts;
    for (long send = 1;; ++send) {
        if (SendPump(context, DV_STATUS_SENDING)) {
            return DOVIRIR_ERR_USER_ABORT;
        }
        int written = link->write(link, context, line, length, replyMs);
        if (written == 0) {
            written = WriteBlocks(context, link, record, recordBytes, block, replyMs);
        }
        if (written != 0) {
            return FailureOf(written, DOVIRIR_ERR_TRANSMIT);
        }
        if (SendPump(context, DV_STATUS_WAITING_ACK)) {
            return DOVIRIR_ERR_USER_ABORT;
        }
        TfrpMessage reply;
        int got = ReadReply(context, link, reader, replyMs, &reply);
        if (got == REPLY_CANCELLED) {
            return DOVIRIR_ERR_USER_ABORT;
        }
        if (got == REPLY_MESSAGE && reply.kind == TFRP_MSG_ACK) {
            return 0;
        }
        // Only a checksum mismatch may be answered by sending again.
        if (got == REPLY_MESSAGE && reply.kind == TFRP_MSG_ERR && reply.code == TFRP_ERR_CHECKSUM &&
            send < sends) {
            continue;
        }
        return DOVIRIR_ERR_TRANSMIT;
    }
}

// The goodbye after the acknowledgement: the record is stored whatever
// happens here, so nothing of it is reported.
void SayGoodbye(SendContext* context, SendLink* link, ReplyReader* reader, DWORD replyMs) {
    char line[TFRP_LINE_MAX + 1];
    size_t length = TfrpComposeBye(line, sizeof line);
    if (link->write(link, context, line, length, replyMs) != 0) {
        return;
    }
    TfrpMessage reply;
    ReadReply(context, link, reader, replyMs, &reply);
}

}  // namespace

long AnnouncedVersion(long requested) {
    if (requested < TFRP_VERSION_MIN) {
        return 0;
    }
    if (requested > TFRP_VERSION_MAX) {
        return TFRP_VERSION_MAX;
    }
    return requested;
}

int HoldsDisclosure(const SendArguments* arguments) {
    return arguments->disclosure == DOVIRIR_DISCLOSURE_YES || arguments->disclosure == DOVIRIR_DISCLOSURE_NO;
}

int DiscloseOf(const SendArguments* arguments) {
    if (!HoldsDisclosure(arguments)) {
        return -1;
    }
    return arguments->disclosure == DOVIRIR_DISCLOSURE_YES ? TFRP_DISCLOSE_YES : TFRP_DISCLOSE_NO;
}

long OfferedVersion(const SendArguments* arguments) {
    long version = AnnouncedVersion(arguments->protocolVersion);
    if (version > 0 && HoldsDisclosure(arguments) && version < TFRP_VERSION_DISCLOSE) {
        version = AnnouncedVersion(TFRP_VERSION_DISCLOSE);
    }
    return version;
}

long RunSendSession(SendContext* context, const SendArguments* arguments, const SendSettings* settings,
                    SendLink* link, const char* record, size_t recordBytes) {
    DWORD replyMs = static_cast<DWORD>(settings->replySeconds) * 1000u;
    ReplyReader reader;
    reader.used = 0;
    reader.next = 0;
    long sessionVersion = 0;
    long result = LogOn(context, arguments, link, &reader, replyMs, &sessionVersion);
    if (result != 0) {
        return result;
    }
    // A receiver of an older version is sent the record alone: the answer
    // then stays unknown there.
    if (HoldsDisclosure(arguments) && sessionVersion >= TFRP_VERSION_DISCLOSE) {
        result = Disclose(context, arguments, link, &reader, replyMs);
        if (result != 0) {
            return result;
        }
    }
    result = SendRecord(context, arguments, link, &reader, replyMs, record, recordBytes);
    if (result != 0) {
        return result;
    }
    if (SendPump(context, DV_STATUS_RECEIVED)) {
        return 0;  // acknowledged: a cancel now only skips the goodbye
    }
    SayGoodbye(context, link, &reader, replyMs);
    return 0;
}
