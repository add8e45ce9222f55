// A strict reader of HTTP/1.1 request heads. Every line ends in CR LF;
// every name is a token; each framing field (Content-Length, Host) comes at
// most once; Transfer-Encoding is refused, since no request here has a
// chunked body. The caller bounds the head before it gets here.
#include "http_request_text.h"

#include <cstring>

namespace {

// Finds the end of a request head in a byte buffer and turns a complete head into an HttpHead, or
// refuses it with a status and a short reason. HttpHeadEnd gives the length that ParseHttpHead
// needs, since the parser accepts no bytes after the empty line. The parser splits the head into
// lines, reads the request line, then walks the fields and interprets those that affect framing,
// host and connection reuse. The small character tests decide what each part may contain, and
// HttpField searches the stored result. Nothing is kept between calls.
bool IsTokenChar(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    // strchr also finds the terminating NUL of its list, so a zero byte would pass as a token
    // character without the second test.
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

// A field value's bytes: visible ASCII, space, tab and bytes above 127.
bool IsValueChar(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7F); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares lengths first, so a longer text that merely begins with b does not match. Folding
// covers ASCII letters alone and does not depend on the locale.
bool EqualsIgnoringCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

// A Host value: a name, an IPv4 address or an IPv6 address in brackets,
// with an optional port.
bool IsHostValue(const std::string& host) {
    if (host.empty()) {
        return false;
    }
    for (unsigned char c : host) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  std::strchr("-._~:[]", c) != nullptr;
        // As in IsTokenChar, a zero byte matches the end of the strchr list and has to be excluded
        // by hand.
        if (!ok || c == '\0') {
            return false;
        }
    }
    return true;
}

// Visible ASCII only: no space, no control byte, nothing above 126.
bool IsTargetText(const std::string& target) {
    for (unsigned char c : target) {
        if (c <= 0x20 || c >= 0x7F) {
            return false;
        }
    }
    return !target.empty();
}

// Splits a target into path and query. Origin form ("/path?query") or
// absolute form ("https://host:port/path?query", which proxies send);
// false for anything else.
bool SplitTarget(const std::string& target, std::string* path, std::string* query) {
    std::string rest = target;
    static const char* const schemes[] = {"http://", "https://"};
    for (const char* scheme : schemes) {
        size_t n = std::strlen(scheme);
        if (rest.size() > n && EqualsIgnoringCase(rest.substr(0, n), scheme)) {
            size_t slash = rest.find('/', n);
            std::string authority =
                rest.substr(n, slash == std::string::npos ? std::string::npos : slash - n);
            if (!IsHostValue(authority)) {
                return false;
            }
            rest = slash == std::string::npos ? "/" : rest.substr(slash);
            break;
        }
    }
    if (rest.empty() || rest[0] != '/') {
        return false;
    }
    // The query starts at the first '?', so later ones belong to it. Without one, mark is npos and
    // substr takes the whole rest. Both parts stay as sent, with percent escapes undecoded.
    size_t mark = rest.find('?');
    size_t hash = rest.find('#');
    if (hash != std::string::npos) {
        return false;  // a fragment never travels in a request
    }
    *path = rest.substr(0, mark);
    *query = mark == std::string::npos ? std::string() : rest.substr(mark + 1);
    return true;
}

// Lets a check store its reason and return in one statement. It fits malformed heads only; the two
// size limits return HTTP_HEAD_TOO_LARGE themselves.
int Refuse(std::string* reason, const char* why) {
    *reason = why;
    return HTTP_HEAD_BAD;
}

}  // namespace

// Returns a length, not an index: for "GET / HTTP/1.1" and its two line ends the last line feed is
// at 17 and the result is 18. Starting at 3 keeps i - 3 in range, and fewer than four bytes give
// 0.
size_t HttpHeadEnd(const char* data, size_t length) {
    for (size_t i = 3; i < length; ++i) {
        if (data[i] == '\n' && data[i - 1] == '\r' && data[i - 2] == '\n' && data[i - 3] == '\r') {
            return i + 1;
        }
    }
    return 0;
}

// Works from the outside in: size, line structure, request line, then fields, stopping at the
// first failure. The head is reset on entry but filled as parsing goes, so after a refusal it can
// hold a partial result and only the returned status tells whether to use it.
int ParseHttpHead(const char* data, size_t length, const HttpHeadLimits& limits, HttpHead* head,
                  std::string* reason) {
    *head = HttpHead();
    reason->clear();
    if (length > limits.headBytes) {
        *reason = "request head too large";
        return HTTP_HEAD_TOO_LARGE;
    }
    // Lines, each ended by CR LF; a CR or LF anywhere else is refused.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        if (data[i] == '\r') {
            if (i + 1 >= length || data[i + 1] != '\n') {
                return Refuse(reason, "carriage return without line feed");
            }
            lines.emplace_back(data + start, i - start);
            // Skips the line feed just checked, which the next pass would otherwise refuse as a
            // bare one.
            ++i;
            start = i + 1;
        } else if (data[i] == '\n') {
            return Refuse(reason, "line feed without carriage return");
        } else if (data[i] == '\0') {
            return Refuse(reason, "NUL byte in the head");
        }
    }
    // Bytes after the last CR LF leave start short of length. At least two lines are needed, the
    // request line and the empty one, and testing the count first keeps back() off an empty
    // vector.
    if (start != length || lines.size() < 2 || !lines.back().empty()) {
        return Refuse(reason, "head does not end in an empty line");
    }
    lines.pop_back();

    // Request line: METHOD SP target SP HTTP/1.x, single spaces.
    const std::string& first = lines[0];
    // Exactly two spaces must be present. For "GET /a HTTP/1.1", sp1 is 3 and sp2 is 6, so the
    // target is the two characters from offset 4.
    size_t sp1 = first.find(' ');
    size_t sp2 = sp1 == std::string::npos ? std::string::npos : first.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos ||
        first.find(' ', sp2 + 1) != std::string::npos) {
        return Refuse(reason, "bad request line");
    }
    head->method = first.substr(0, sp1);
    head->target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string version = first.substr(sp2 + 1);
    // A leading space puts sp1 at 0 and leaves the method empty, which the token loop below would
    // let through because it has nothing to test.
    if (head->method.empty()) {
        return Refuse(reason, "bad request line");
    }
    for (unsigned char c : head->method) {
        if (!IsTokenChar(c)) {
            return Refuse(reason, "bad method");
        }
    }
    if (version == "HTTP/1.1") {
        head->minorVersion = 1;
    } else if (version == "HTTP/1.0") {
        head->minorVersion = 0;
        head->keepAlive = false;
    } else {
        return Refuse(reason, "not HTTP/1.0 or HTTP/1.1");
    }
    if (!IsTargetText(head->target) || !SplitTarget(head->target, &head->path, &head->query)) {
        return Refuse(reason, "bad request target");
    }

    // The request line is not a field, hence the minus one.
    if (lines.size() - 1 > limits.fields) {
        *reason = "too many header fields";
        return HTTP_HEAD_TOO_LARGE;
    }
    bool hasHost = false;
    for (size_t l = 1; l < lines.size(); ++l) {
        const std::string& line = lines[l];
        // An empty line in the middle of the head also arrives here. Index 0 of an empty
        // std::string reads as a NUL, so such a line goes on to be refused for having no colon.
        if (line[0] == ' ' || line[0] == '\t') {
            return Refuse(reason, "folded header line");
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) {
            return Refuse(reason, "header line without a name");
        }
        std::string name;
        for (size_t i = 0; i < colon; ++i) {
            unsigned char c = static_cast<unsigned char>(line[i]);
            if (!IsTokenChar(c)) {
                return Refuse(reason,
                              c == ' ' || c == '\t' ? "whitespace before a colon" : "bad header name");
            }
            name += Lower(line[i]);
        }
        size_t b = colon + 1;
        size_t e = line.size();
        while (b < e && (line[b] == ' ' || line[b] == '\t')) {
            ++b;
        }
        while (e > b && (line[e - 1] == ' ' || line[e - 1] == '\t')) {
            --e;
        }
        std::string value = line.substr(b, e - b);
        // The unsigned type matters: as a signed char, a byte above 127 would be negative and fail
        // the test for 0x20.
        for (unsigned char c : value) {
            if (!IsValueChar(c)) {
                return Refuse(reason, "control byte in a header value");
            }
        }
        if (name == "transfer-encoding") {
            return Refuse(reason, "Transfer-Encoding is not served");
        }
        if (name == "content-length") {
            if (head->hasLength) {
                return Refuse(reason, "more than one Content-Length");
            }
            if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) {
                return Refuse(reason, "bad Content-Length");
            }
            // Digits are taken only while n is below UINT64_MAX / 100, about 1.8e17, so the
            // multiplication cannot wrap. "1234" gives 1234, while an overlong number stops
            // growing somewhere between that bound and roughly ten times it. Such a result is
            // merely huge, not exact, and is meant to fail the caller's size limit.
            uint64_t n = 0;
            for (char c : value) {
                if (n < UINT64_MAX / 100) {
                    n = n * 10 + static_cast<uint64_t>(c - '0');
                }
            }
            head->hasLength = true;
            head->length = n;
        } else if (name == "host") {
            if (hasHost) {
                return Refuse(reason, "more than one Host");
            }
            if (!IsHostValue(value)) {
                return Refuse(reason, "bad Host");
            }
            hasHost = true;
            head->host = value;
        } else if (name == "connection") {
            // A list of tokens; "close" ends the connection after the answer.
            size_t at = 0;
            // For "keep-alive, Close" the comma is at 10, and the second token, " Close", is
            // trimmed and matches. The bound includes value.size() because a trailing comma leaves
            // at there, where substr yields a valid empty token. No token turns keepAlive back on,
            // so HTTP/1.0 stays at false.
            while (at <= value.size()) {
                size_t comma = value.find(',', at);
                std::string token =
                    value.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
                size_t tb = token.find_first_not_of(" \t");
                size_t te = token.find_last_not_of(" \t");
                token = tb == std::string::npos ? std::string() : token.substr(tb, te - tb + 1);
                if (EqualsIgnoringCase(token, "close")) {
                    head->keepAlive = false;
                }
                if (comma == std::string::npos) {
                    break;
                }
                at = comma + 1;
            }
        } else if (name == "expect") {
            if (!EqualsIgnoringCase(value, "100-continue")) {
                return Refuse(reason, "unknown expectation");
            }
            head->expectContinue = true;
        }
        // Interpreted fields are stored here too, so HttpField can find Host or Content-Length
        // like any other name.
        head->fields.emplace_back(name, value);
    }
    // HTTP/1.0 may come without Host; head->host is then empty.
    if (!hasHost && head->minorVersion == 1) {
        return Refuse(reason, "no Host");
    }
    return HTTP_HEAD_OK;
}

// The comparison is exact, so a name with capitals finds nothing in a parsed head. The pointer
// refers into head and lasts only as long as its fields are left unchanged.
const std::string* HttpField(const HttpHead& head, const std::string& name) {
    for (const auto& f : head.fields) {
        if (f.first == name) {
            return &f.second;
        }
    }
    return nullptr;
}

const char* HttpReasonPhrase(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 303:
            return "See Other";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 413:
            return "Content Too Large";
        case 417:
            return "Expectation Failed";
        case 421:
            return "Misdirected Request";
        case 422:
            return "Unprocessable Content";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Unknown";
    }
}
