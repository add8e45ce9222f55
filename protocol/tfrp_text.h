// The registration session protocol (docs/protocol.md): line framing, the
// messages of both ends and the CRC-32 of a record. Shared by the sender (the
// support library, built for Windows) and the receiver (a native server), so
// text-only: no windows.h, no allocation, every buffer bounded.
#ifndef TALLYFORM_PROTOCOL_TFRP_TEXT_H
#define TALLYFORM_PROTOCOL_TFRP_TEXT_H

#include <stddef.h>
#include <stdint.h>

enum {
    TFRP_VERSION_MIN = 1,       // the oldest version this code speaks
    TFRP_VERSION_MAX = 2,       // the newest version this code speaks
    TFRP_VERSION_DISCLOSE = 2,  // the first version with DISCLOSE
    TFRP_LINE_MAX = 128,        // bytes of one control line, CR LF included
    TFRP_RECORD_MAX = 4096,     // the largest record a RECORD may announce
    TFRP_PRODUCT_MAX = 15,      // characters of a product identifier
    TFRP_NAME_MAX = 31,         // characters of a receiver's name
    TFRP_TEXT_MAX = 95          // characters of an ERR explanation
};

// Error codes of ERR answers.
enum {
    TFRP_ERR_SYNTAX = 400,
    TFRP_ERR_PRODUCT = 401,
    TFRP_ERR_VERSION = 402,
    TFRP_ERR_LENGTH = 410,
    TFRP_ERR_CHECKSUM = 411,
    TFRP_ERR_RECORD = 412,
    TFRP_ERR_RECORD_PRODUCT = 413,
    TFRP_ERR_TIMEOUT = 421,
    TFRP_ERR_BUSY = 429,
    TFRP_ERR_STORAGE = 451
};

enum TfrpKind {
    TFRP_MSG_INVALID = 0,
    TFRP_MSG_HELLO,     // TFRP <version> <product>
    TFRP_MSG_OK,        // OK <version> <name>
    TFRP_MSG_RECORD,    // RECORD <length> <crc>
    TFRP_MSG_ACK,       // ACK <receipt>
    TFRP_MSG_ERR,       // ERR <code> <text>
    TFRP_MSG_BYE,       // BYE
    TFRP_MSG_DISCLOSE,  // DISCLOSE yes|no (version 2 on)
    TFRP_MSG_ACCEPTED   // OK alone: the receiver took a DISCLOSE
};

// The answer a DISCLOSE carries: may the maker offer the player's
// information to third parties?
enum { TFRP_DISCLOSE_NO = 0, TFRP_DISCLOSE_YES = 1 };

// One parsed control line. Only the members of its kind are meaningful.
struct TfrpMessage {
    int kind;                      // TfrpKind
    long version;                  // HELLO, OK
    uint32_t length;               // RECORD
    uint32_t crc;                  // RECORD
    uint32_t receipt;              // ACK
    int code;                      // ERR
    int disclose;                  // DISCLOSE: TFRP_DISCLOSE_YES or TFRP_DISCLOSE_NO
    char word[TFRP_NAME_MAX + 1];  // HELLO: product identifier; OK: receiver's name
    char text[TFRP_TEXT_MAX + 1];  // ERR: explanation
};

// CRC-32 (IEEE, as zlib's crc32) of data, continuing from crc (0 to start).
uint32_t TfrpCrc32(uint32_t crc, const void* data, size_t bytes);

// Whether text is a valid product identifier: 1 to TFRP_PRODUCT_MAX
// printable ASCII characters other than space.
int TfrpIsProductId(const char* text);

// Each Compose function writes one whole line, CR LF included and then a
// terminator, into out and returns its length without the terminator; 0
// when it does not fit in bytes or an argument is out of range. ERR's text is
// cut to TFRP_TEXT_MAX and every byte outside printable ASCII becomes '?'.
size_t TfrpComposeHello(char* out, size_t bytes, long version, const char* productId);
size_t TfrpComposeOk(char* out, size_t bytes, long version, const char* name);
size_t TfrpComposeRecord(char* out, size_t bytes, uint32_t length, uint32_t crc);
size_t TfrpComposeAck(char* out, size_t bytes, uint32_t receipt);
size_t TfrpComposeError(char* out, size_t bytes, int code, const char* text);
size_t TfrpComposeBye(char* out, size_t bytes);
// DISCLOSE yes (answer TFRP_DISCLOSE_YES) or DISCLOSE no (TFRP_DISCLOSE_NO).
size_t TfrpComposeDisclose(char* out, size_t bytes, int answer);
// OK alone, the answer to a DISCLOSE.
size_t TfrpComposeAccepted(char* out, size_t bytes);

// Parses one control line of length bytes, with or without its CR LF.
// Returns the kind (also stored in out); TFRP_MSG_INVALID for anything that
// is not exactly one of the messages (unknown word, missing or extra
// argument, number out of range, byte outside printable ASCII, too long).
int TfrpParseLine(const char* line, size_t length, TfrpMessage* out);

// Collects bytes of a stream into control lines. Feed bytes one at a time;
// the result says what the byte did.
struct TfrpLineReader {
    char line[TFRP_LINE_MAX + 1];
    size_t used;
    int overlong;  // the current line has passed TFRP_LINE_MAX
};

enum {
    TFRP_LINE_MORE = 0,     // the byte was taken; the line goes on
    TFRP_LINE_DONE = 1,     // the byte ended a line: line[0..used) holds it without CR LF
    TFRP_LINE_TOO_LONG = 2  // the line passed TFRP_LINE_MAX (reported once, at the byte that did)
};

void TfrpLineReset(TfrpLineReader* reader);
int TfrpLineFeed(TfrpLineReader* reader, char byte);

#endif
