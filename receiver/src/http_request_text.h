// The head of an HTTP/1.1 request, read strictly: the request line and the
// header fields, without sockets. Anything a proxy in front of us could read
// differently from us (two lengths, a transfer coding, a folded line, space
// before a colon, a bare line feed) is refused rather than guessed at, so
// that no two readers of one byte stream disagree on where a request ends.
#ifndef TALLYFORM_RECEIVER_HTTP_REQUEST_TEXT_H
#define TALLYFORM_RECEIVER_HTTP_REQUEST_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct HttpHeadLimits {
    size_t headBytes = 8192;  // request line and fields, the empty line included
    size_t fields = 64;       // header fields
};

enum HttpHeadStatus {
    HTTP_HEAD_OK = 0,
    HTTP_HEAD_BAD = 400,       // not a request we can read unambiguously
    HTTP_HEAD_TOO_LARGE = 431  // over the head's limits
};

struct HttpHead {
    std::string method;    // "GET", "POST"...
    std::string target;    // as sent
    std::string path;      // the target's path, "/..." (absolute form reduced to it)
    std::string query;     // after '?', without it; empty when none
    int minorVersion = 1;  // HTTP/1.<minor>: 0 or 1
    // Fields in their order; names in lower case, values without the
    // whitespace around them.
    std::vector<std::pair<std::string, std::string>> fields;
    bool hasLength = false;       // a Content-Length field came
    uint64_t length = 0;          // its value; saturates at UINT64_MAX/10 or so, never trusted beyond a limit
    std::string host;             // the Host field (one, always present)
    bool keepAlive = true;        // false for HTTP/1.0 and for "Connection: close"
    bool expectContinue = false;  // "Expect: 100-continue"
};

// Where the head in data ends: the offset just past its empty line (CR LF
// CR LF), or 0 when it has not ended within data.
size_t HttpHeadEnd(const char* data, size_t length);

// Parses a whole head (data up to and including its empty line). Returns an
// HttpHeadStatus; reason says why a head was refused, in a few words for the
// log.
int ParseHttpHead(const char* data, size_t length, const HttpHeadLimits& limits, HttpHead* head,
                  std::string* reason);

// The value of the first field named name (lower case); null when none.
const std::string* HttpField(const HttpHead& head, const std::string& name);

// The standard reason phrase of a status code ("Not Found").
const char* HttpReasonPhrase(int status);

#endif
