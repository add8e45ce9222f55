// The strict reader of request heads: what it accepts and what it makes of
// it, and a table of heads it must refuse, each for the reason that two
// readers of the same bytes could otherwise disagree on the request.
#include <gtest/gtest.h>

#include <string>

#include "http_request_text.h"

namespace {

// Passes the size along with the bytes, so a NUL inside the text reaches the reader instead of
// ending the head early. Callers that give no limits get the defaults of HttpHeadLimits.
int Parse(const std::string& text, HttpHead* head, std::string* reason,
          HttpHeadLimits limits = HttpHeadLimits()) {
    return ParseHttpHead(text.data(), text.size(), limits, head, reason);
}

TEST(HttpHeadEnd, FindsTheEmptyLineAndNothingShortOfIt) {
    const std::string head = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
    // The result counts the empty line itself: 16 bytes of request line, 9 of Host and 2 for the
    // empty line give 27, which is the whole text.
    EXPECT_EQ(HttpHeadEnd(head.data(), head.size()), head.size());
    // With four body bytes behind it the answer is still 27, so the result also tells where the
    // body begins.
    EXPECT_EQ(HttpHeadEnd((head + "body").data(), head.size() + 4), head.size());
    // Only the last line feed is missing here. Zero means that no end was found yet, and it cannot
    // be mistaken for an end, since a found one is at least as long as the empty line.
    EXPECT_EQ(HttpHeadEnd(head.data(), head.size() - 1), 0u);
    // Bare line feeds do not end a head here. ParseHttpHead refuses them with a reason of its own,
    // as the table of refusals below shows.
    const std::string bare = "GET / HTTP/1.1\nHost: a\n\n";
    EXPECT_EQ(HttpHeadEnd(bare.data(), bare.size()), 0u);
    EXPECT_EQ(HttpHeadEnd("", 0), 0u);
}

TEST(HttpHeadParse, ReadsTheRequestLineAndFields) {
    HttpHead head;
    std::string reason;
    // One head for several rules: blanks around a value are dropped while its letter case stays,
    // the query is cut off without its question mark, and 0042 is read as decimal 42, not as octal
    // 34.
    ASSERT_EQ(Parse("POST /v1/registrations?x=1 HTTP/1.1\r\nHost:   Example.COM:8443  \r\n"
                    "Content-Length: 0042\r\nTallyform-Product: DMO\r\nX-Empty:\r\n\r\n",
                    &head, &reason),
              HTTP_HEAD_OK)
        << reason;
    EXPECT_EQ(head.method, "POST");
    EXPECT_EQ(head.path, "/v1/registrations");
    EXPECT_EQ(head.query, "x=1");
    EXPECT_EQ(head.host, "Example.COM:8443");
    EXPECT_TRUE(head.hasLength);
    EXPECT_EQ(head.length, 42u);
    EXPECT_TRUE(head.keepAlive);
    // The field was sent as Tallyform-Product and is found by its lower-case name. The assertion
    // comes first because the next line dereferences the pointer.
    ASSERT_NE(HttpField(head, "tallyform-product"), nullptr);
    EXPECT_EQ(*HttpField(head, "tallyform-product"), "DMO");
    // A field sent without a value gives a pointer to an empty string, and a field that was not
    // sent gives nullptr. Callers can tell the two apart only by testing the pointer.
    ASSERT_NE(HttpField(head, "x-empty"), nullptr);
    EXPECT_EQ(*HttpField(head, "x-empty"), "");
    EXPECT_EQ(HttpField(head, "cookie"), nullptr);
}

TEST(HttpHeadParse, ReducesTheAbsoluteFormToItsPath) {
    HttpHead head;
    std::string reason;
    // The authority in the target and the Host field differ on purpose: the head is still
    // accepted, and scheme, name and port are gone from the path.
    ASSERT_EQ(
        Parse("POST https://registrations.example.com:8443/v1/registrations HTTP/1.1\r\nHost: x\r\n\r\n",
              &head, &reason),
        HTTP_HEAD_OK)
        << reason;
    EXPECT_EQ(head.path, "/v1/registrations");
    // Without a slash after the authority the path becomes "/", not empty. The same head object is
    // used again, so the parse must also replace the path left by the call before.
    ASSERT_EQ(Parse("GET http://a HTTP/1.1\r\nHost: a\r\n\r\n", &head, &reason), HTTP_HEAD_OK) << reason;
    EXPECT_EQ(head.path, "/");
}

TEST(HttpHeadParse, KnowsWhenTheConnectionEndsAndWhenABodyIsAwaited) {
    struct Case {
        const char* head;
        bool keepAlive;
        bool expectContinue;
    };
    // HTTP/1.1 stays open unless the Connection list holds close, which is matched in either case
    // and outweighs keep-alive beside it. HTTP/1.0 ends the connection even when it asks for
    // keep-alive, and it may leave out Host, which the refusals below demand of 1.1.
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nHost: a\r\n\r\n", true, false},
        {"GET / HTTP/1.1\r\nHost: a\r\nConnection: keep-alive, Close\r\n\r\n", false, false},
        {"GET / HTTP/1.0\r\n\r\n", false, false},
        {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", false, false},
        {"POST / HTTP/1.1\r\nHost: a\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n", true, true},
    };
    for (const Case& c : cases) {
        // A fresh head for each case, so that no flag set by one case can make the next one pass.
        HttpHead head;
        std::string reason;
        ASSERT_EQ(Parse(c.head, &head, &reason), HTTP_HEAD_OK) << c.head << reason;
        EXPECT_EQ(head.keepAlive, c.keepAlive) << c.head;
        EXPECT_EQ(head.expectContinue, c.expectContinue) << c.head;
    }
}

TEST(HttpHeadParse, RefusesEveryAmbiguousOrMalformedHead) {
    struct Case {
        std::string head;
        int status;
        const char* reason;  // a word of the reason
    };
    // A complete, valid Host line. It keeps the rows that test something else from being refused
    // for a missing Host.
    const std::string ok = "Host: a\r\n";
    // Most rows break one rule in an otherwise valid head. Two equal lengths are refused just as
    // two different ones are. The NUL row gives its length of 12 by hand, because a string made
    // from the literal alone would stop at the NUL; the literal is split there so that the digit 2
    // does not become part of the escape.
    const Case cases[] = {
        // Framing: a transfer coding, with or without a length; two lengths.
        {"POST / HTTP/1.1\r\n" + ok + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n", 400,
         "Transfer-Encoding"},
        {"POST / HTTP/1.1\r\n" + ok + "Transfer-Encoding: chunked\r\n\r\n", 400, "Transfer-Encoding"},
        {"POST / HTTP/1.1\r\n" + ok + "transfer-encoding: identity\r\n\r\n", 400, "Transfer-Encoding"},
        {"POST / HTTP/1.1\r\n" + ok + "Content-Length: 5\r\nContent-Length: 5\r\n\r\n", 400,
         "Content-Length"},
        {"POST / HTTP/1.1\r\n" + ok + "Content-Length: 5\r\nContent-Length: 46\r\n\r\n", 400,
         "Content-Length"},
        {"POST / HTTP/1.1\r\n" + ok + "Content-Length: 5, 5\r\n\r\n", 400, "Content-Length"},
        {"POST / HTTP/1.1\r\n" + ok + "Content-Length: +5\r\n\r\n", 400, "Content-Length"},
        {"POST / HTTP/1.1\r\n" + ok + "Content-Length: -1\r\n\r\n", 400, "Content-Length"},
        {"POST / HTTP/1.1\r\n" + ok + "Content-Length: 0x10\r\n\r\n", 400, "Content-Length"},
        {"POST / HTTP/1.1\r\n" + ok + "Content-Length:\r\n\r\n", 400, "Content-Length"},
        // Host: exactly one, well formed.
        {"GET / HTTP/1.1\r\nHost: a\r\nHost: rebind.test\r\n\r\n", 400, "Host"},
        {"GET / HTTP/1.1\r\n\r\n", 400, "Host"},
        {"GET / HTTP/1.1\r\nHost: a b\r\n\r\n", 400, "Host"},
        {"GET / HTTP/1.1\r\nHost: a/b\r\n\r\n", 400, "Host"},
        {"GET / HTTP/1.1\r\nHost:\r\n\r\n", 400, "Host"},
        // Field lines: whitespace before the colon, folding, no name, no colon.
        {"GET / HTTP/1.1\r\nHost : a\r\n\r\n", 400, "whitespace"},
        {"GET / HTTP/1.1\r\nHost\t: a\r\n\r\n", 400, "whitespace"},
        {"GET / HTTP/1.1\r\n" + ok + "X-A: 1\r\n  folded\r\n\r\n", 400, "folded"},
        {"GET / HTTP/1.1\r\n" + ok + "X-A: 1\r\n\tfolded\r\n\r\n", 400, "folded"},
        {"GET / HTTP/1.1\r\n" + ok + ": nameless\r\n\r\n", 400, "name"},
        {"GET / HTTP/1.1\r\n" + ok + "No colon\r\n\r\n", 400, "name"},
        {"GET / HTTP/1.1\r\n" + ok + "X(A): 1\r\n\r\n", 400, "name"},
        // Line ends and bytes that do not belong in a head.
        {"GET / HTTP/1.1\nHost: a\n\n", 400, "line feed"},
        {"GET / HTTP/1.1\r\nHost: a\n\r\n", 400, "line feed"},
        {"GET / HTTP/1.1\r\n" + ok + "X-A: 1\r2\r\n\r\n", 400, "carriage return"},
        {"GET / HTTP/1.1\r\n" + ok +
             std::string("X-A: 1\0"
                         "2\r\n\r\n",
                         12),
         400, "NUL"},
        {"GET / HTTP/1.1\r\n" + ok + "X-A: \x01\r\n\r\n", 400, "control"},
        {"GET / HTTP/1.1\r\n" + ok + "X-A: 1", 400, "empty line"},
        // The request line.
        {"GET  / HTTP/1.1\r\n" + ok + "\r\n", 400, "request"},
        {"GET / HTTP/1.1 \r\n" + ok + "\r\n", 400, "request line"},
        {"GET /\r\n" + ok + "\r\n", 400, "request line"},
        {" GET / HTTP/1.1\r\n" + ok + "\r\n", 400, "request line"},
        {"G@T / HTTP/1.1\r\n" + ok + "\r\n", 400, "method"},
        {"GET / HTTP/2.0\r\n" + ok + "\r\n", 400, "HTTP"},
        {"GET / http/1.1\r\n" + ok + "\r\n", 400, "HTTP"},
        {"GET / HTTP/1.10\r\n" + ok + "\r\n", 400, "HTTP"},
        {"GET * HTTP/1.1\r\n" + ok + "\r\n", 400, "target"},
        {"CONNECT a:443 HTTP/1.1\r\n" + ok + "\r\n", 400, "target"},
        {"GET /a#b HTTP/1.1\r\n" + ok + "\r\n", 400, "target"},
        {"GET /\x7f HTTP/1.1\r\n" + ok + "\r\n", 400, "target"},
        {"GET /\xc3\xa9 HTTP/1.1\r\n" + ok + "\r\n", 400, "target"},
        {"GET http://a b/ HTTP/1.1\r\n" + ok + "\r\n", 400, "request line"},
        {"GET http://user@a/ HTTP/1.1\r\n" + ok + "\r\n", 400, "target"},
        {"GET ftp://a/ HTTP/1.1\r\n" + ok + "\r\n", 400, "target"},
        {"GET / HTTP/1.1\r\n" + ok + "Expect: 200-ok\r\n\r\n", 400, "expectation"},
    };
    for (const Case& c : cases) {
        HttpHead head;
        std::string reason;
        // Expectations, not assertions, so one wrongly accepted head does not hide the rows after
        // it.
        EXPECT_EQ(Parse(c.head, &head, &reason), c.status) << c.head;
        // The status is 400 in every row, so only the word in the reason shows that the intended
        // rule refused the head and not another one.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.head << ": " << reason;
    }
}

TEST(HttpHeadParse, RefusesHeadsOverTheirLimitsWith431) {
    HttpHeadLimits limits;
    limits.headBytes = 100;
    limits.fields = 3;
    HttpHead head;
    std::string reason;
    std::string fields;
    // Host counts as a field too, so these three make four against a limit of 3. The head is only
    // 51 bytes long, well under 100, which leaves the field count as the sole cause.
    for (int i = 0; i < 3; ++i) {
        fields += "X-" + std::to_string(i) + ": v\r\n";
    }
    EXPECT_EQ(Parse("GET / HTTP/1.1\r\nHost: a\r\n" + fields + "\r\n", &head, &reason, limits),
              HTTP_HEAD_TOO_LARGE);
    EXPECT_NE(reason.find("fields"), std::string::npos) << reason;
    EXPECT_EQ(Parse("GET / HTTP/1.1\r\nHost: a\r\nX-1: v\r\n\r\n", &head, &reason, limits), HTTP_HEAD_OK)
        << reason;
    // The opposite case: a single field, but 127 bytes against a limit of 100, so the size alone
    // is what refuses it.
    std::string big = "GET /" + std::string(100, 'a') + " HTTP/1.1\r\nHost: a\r\n\r\n";
    EXPECT_EQ(Parse(big, &head, &reason, limits), HTTP_HEAD_TOO_LARGE);

    // The default limits: 64 fields pass, 65 do not.
    std::string many;
    // With Host these 63 fields make exactly 64, the last count that passes; X-last below is the
    // one too many.
    for (int i = 0; i < 63; ++i) {
        many += "X-" + std::to_string(i) + ": v\r\n";
    }
    EXPECT_EQ(Parse("GET / HTTP/1.1\r\nHost: a\r\n" + many + "\r\n", &head, &reason), HTTP_HEAD_OK) << reason;
    EXPECT_EQ(Parse("GET / HTTP/1.1\r\nHost: a\r\n" + many + "X-last: v\r\n\r\n", &head, &reason),
              HTTP_HEAD_TOO_LARGE);
}

TEST(HttpHeadParse, NeverTrustsAnAnnouncedLengthBeyondItsDigits) {
    HttpHead head;
    std::string reason;
    // The number has more digits than a 64-bit integer can hold. The head still parses as valid,
    // which leaves it to the caller to turn the length down.
    ASSERT_EQ(Parse("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 99999999999999999999999999\r\n\r\n", &head,
                    &reason),
              HTTP_HEAD_OK);
    EXPECT_TRUE(head.hasLength);
    // The length must stay large. If it wrapped round to a small number, a caller would read a
    // short body and take the bytes after it for the next request.
    EXPECT_GT(head.length, 4096u);
}

}  // namespace
