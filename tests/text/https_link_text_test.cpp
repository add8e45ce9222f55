// The HTTPS transport's text: which URLs are taken (and http only to this
// machine), proxies, the pins in every written form, the request's headers
// and the meaning of every answer.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "dovirir/send/https_link_text.h"
#include "protocol/tfrp_text.h"
#include "supportlib/dovirir_values.h"

namespace {

struct UrlCase {
    const char* url;
    int secure;
    const char* host;
    long port;
    const char* path;
};

TEST(HttpsUrl, TakenUrlsAreSplitIntoTheirParts) {
    const UrlCase cases[] = {
        {"https://registrations.example.com/v1/registrations", 1, "registrations.example.com", 443,
         "/v1/registrations"},
        {"HTTPS://Example.COM:8443/v1/registrations", 1, "Example.COM", 8443, "/v1/registrations"},
        {"https://example.com", 1, "example.com", 443, "/"},
        {"https://example.com:1/", 1, "example.com", 1, "/"},
        {"https://example.com:65535/a?b=c", 1, "example.com", 65535, "/a?b=c"},
        {"https://[2001:db8::7]:9443/v1", 1, "[2001:db8::7]", 9443, "/v1"},
        {"https://192.0.2.10/v1", 1, "192.0.2.10", 443, "/v1"},
        {"http://127.0.0.1:8080/v1/registrations", 0, "127.0.0.1", 8080, "/v1/registrations"},
        {"http://127.200.3.4/v1", 0, "127.200.3.4", 80, "/v1"},
        {"http://localhost:7000/v1", 0, "localhost", 7000, "/v1"},
        {"http://LocalHost/v1", 0, "LocalHost", 80, "/v1"},
        {"http://[::1]:7000/v1", 0, "[::1]", 7000, "/v1"},
    };
    for (const UrlCase& c : cases) {
        HttpsTarget target;
        ASSERT_EQ(ParseHttpsUrl(c.url, &target), 1) << c.url;
        EXPECT_EQ(target.secure, c.secure) << c.url;
        EXPECT_STREQ(target.host, c.host) << c.url;
        EXPECT_EQ(target.port, c.port) << c.url;
        EXPECT_STREQ(target.path, c.path) << c.url;
    }
}

TEST(HttpsUrl, RefusedUrlsLeaveNothingBehind) {
    const std::string longHost = "https://" + std::string(HTTPS_HOST_BYTES, 'h') + "/v1";
    const std::string longPath = "https://example.com/" + std::string(HTTPS_PATH_BYTES, 'p');
    const char* cases[] = {
        // In clear across a network.
        "http://192.0.2.1/v1",
        "http://example.com/v1",
        "http://localhost.example.com/v1",
        "http://127.0.0.1.example.com/v1",
        "http://128.0.0.1/v1",
        "http://[::2]/v1",
        "http://0.0.0.0/v1",
        // Not a URL the library can use.
        "",
        "ftp://example.com/v1",
        "https:/example.com",
        "https://",
        "https:///v1",
        "https://example.com:/v1",
        "https://example.com:0/v1",
        "https://example.com:65536/v1",
        "https://example.com:123456/v1",
        "https://example.com:80a/v1",
        "https://user@example.com/v1",
        "https://user:secret@example.com/v1",
        "https://example.com/v1#part",
        "https://example.com/a b",
        "https://example.com/a\tb",
        "https://exa mple.com/v1",
        "https://example.com?x",
        "https://[::1/v1",
        "https://[]/v1",
        " https://example.com/v1",
        "https://example.com/\x7f",
        longHost.c_str(),
        longPath.c_str(),
    };
    for (const char* url : cases) {
        HttpsTarget target;
        memset(&target, 0x5A, sizeof target);
        EXPECT_EQ(ParseHttpsUrl(url, &target), 0) << url;
        EXPECT_EQ(target.host[0], '\0') << url;
        EXPECT_EQ(target.path[0], '\0') << url;
        EXPECT_EQ(target.port, 0) << url;
    }
    HttpsTarget target;
    EXPECT_EQ(ParseHttpsUrl(NULL, &target), 0);
}

TEST(HttpsUrl, LoopbackHosts) {
    for (const char* host :
         {"127.0.0.1", "127.1.2.3", "127.255.255.255", "localhost", "LOCALHOST", "[::1]"}) {
        EXPECT_TRUE(IsLoopbackHost(host)) << host;
    }
    for (const char* host : {"", "127", "127.0.0", "127.0.0.1.1", "127.0.0.256", "1127.0.0.1", "localhost.",
                             "localhostx", "[::2]", "::1", "10.0.0.1"}) {
        EXPECT_FALSE(IsLoopbackHost(host)) << host;
    }
    EXPECT_FALSE(IsLoopbackHost(NULL));
}

TEST(HttpsProxy, OnlyHostAndPortAreTaken) {
    for (const char* proxy : {"127.0.0.2:3128", "proxy.example.com:8080", "[::1]:3128", "p:1"}) {
        char out[64] = "x";
        EXPECT_EQ(ParseProxySetting(proxy, out, sizeof out), 1) << proxy;
        EXPECT_STREQ(out, proxy);
    }
    for (const char* proxy : {"", "proxy", "proxy:", "proxy:0", "proxy:65536", "proxy:80/x",
                              "http://proxy:80", "user@proxy:80", "proxy:80 ", ":80", "a b:80"}) {
        char out[64] = "x";
        EXPECT_EQ(ParseProxySetting(proxy, out, sizeof out), 0) << proxy;
        EXPECT_STREQ(out, "") << proxy;
    }
    char small[8] = "x";
    EXPECT_EQ(ParseProxySetting("proxy.example.com:8080", small, sizeof small), 0)
        << "not cut into another proxy";
    EXPECT_STREQ(small, "");
}

// SHA-256 of "abc", the usual test vector, in both written forms.
const unsigned char AbcDigest[HTTPS_PIN_BYTES] = {
    0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40, 0xde, 0x5d, 0xae, 0x22, 0x23,
    0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17, 0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad};
const char AbcBase64[] = "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=";
const char AbcHex[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const char ZeroBase64[] = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";

TEST(CertificatePins, EveryWrittenFormGivesTheDigest) {
    const std::string forms[] = {
        AbcBase64,
        std::string("sha256//") + AbcBase64,
        std::string("SHA256//") + AbcBase64,
        AbcHex,
        "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD",
        std::string("sha256//") + AbcHex,
        std::string("  ") + AbcBase64 + " ;, ",
    };
    for (const std::string& form : forms) {
        unsigned char pins[HTTPS_PINS_MAX][HTTPS_PIN_BYTES];
        memset(pins, 0, sizeof pins);
        ASSERT_EQ(ParseCertificatePins(form.c_str(), pins, HTTPS_PINS_MAX), 1) << form;
        EXPECT_EQ(memcmp(pins[0], AbcDigest, HTTPS_PIN_BYTES), 0) << form;
    }
}

TEST(CertificatePins, SeveralPinsForAKeyRollOver) {
    unsigned char pins[HTTPS_PINS_MAX][HTTPS_PIN_BYTES];
    const std::string value =
        std::string(ZeroBase64) + ", sha256//" + AbcBase64 + ";" + AbcHex + "\t" + ZeroBase64;
    ASSERT_EQ(ParseCertificatePins(value.c_str(), pins, HTTPS_PINS_MAX), 4);
    const unsigned char zero[HTTPS_PIN_BYTES] = {0};
    EXPECT_EQ(memcmp(pins[0], zero, HTTPS_PIN_BYTES), 0);
    EXPECT_EQ(memcmp(pins[1], AbcDigest, HTTPS_PIN_BYTES), 0);
    EXPECT_EQ(memcmp(pins[2], AbcDigest, HTTPS_PIN_BYTES), 0);
    EXPECT_EQ(memcmp(pins[3], zero, HTTPS_PIN_BYTES), 0);
    EXPECT_EQ(ParseCertificatePins("", pins, HTTPS_PINS_MAX), 0);
    EXPECT_EQ(ParseCertificatePins(" , ", pins, HTTPS_PINS_MAX), 0);
    EXPECT_EQ(ParseCertificatePins(NULL, pins, HTTPS_PINS_MAX), 0);
}

TEST(CertificatePins, AnyUnreadablePinRefusesTheWholeSetting) {
    const std::string abc = AbcBase64;
    const std::string cases[] = {
        abc.substr(1),                                        // a digit short
        abc.substr(0, 43),                                    // no padding
        abc.substr(0, 43) + "==",                             // padded too far
        abc.substr(0, 42) + "1=",                             // bits beyond the digest
        "ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0=",       // the URL-safe alphabet
        std::string(AbcHex).substr(2),                        // hex a byte short
        std::string(AbcHex) + "00",                           // hex a byte long
        "zz" + std::string(AbcHex).substr(2),                 // not hex
        "sha1//" + abc,                                       // another digest
        "sha256//",                                           // nothing after the prefix
        abc + "," + abc.substr(3),                            // one good, one not
        abc + "," + abc + "," + abc + "," + abc + "," + abc,  // five pins
    };
    for (const std::string& value : cases) {
        unsigned char pins[HTTPS_PINS_MAX][HTTPS_PIN_BYTES];
        memset(pins, 0x5A, sizeof pins);
        EXPECT_EQ(ParseCertificatePins(value.c_str(), pins, HTTPS_PINS_MAX), -1) << value;
        EXPECT_NE(memcmp(pins[0], AbcDigest, HTTPS_PIN_BYTES), 0)
            << value << ": no pin of it is left to match";
    }
    unsigned char one[1][HTTPS_PIN_BYTES];
    EXPECT_EQ(ParseCertificatePins((abc + " " + abc).c_str(), one, 1), -1) << "more than the room";
}

TEST(HttpsHeaders, TheRequestSaysLengthTypeVersionAndProduct) {
    char out[HTTPS_HEADERS_BYTES];
    size_t length = ComposeHttpsHeaders(out, sizeof out, 412, 1, "TF1ABC", -1);
    EXPECT_STREQ(out,
                 "Content-Type: application/x-tallyform-record\r\nContent-Length: 412\r\n"
                 "Tallyform-Protocol: 1\r\nTallyform-Product: TF1ABC\r\n");
    EXPECT_EQ(length, strlen(out));

    char small[40];
    EXPECT_EQ(ComposeHttpsHeaders(small, sizeof small, 412, 1, "TF1ABC", -1), 0u);
    EXPECT_STREQ(small, "");
    for (const char* product : {"", "TWO WORDS", "SIXTEENCHARSLONG", "LINE\r\nX-Evil: 1"}) {
        EXPECT_EQ(ComposeHttpsHeaders(out, sizeof out, 412, 1, product, -1), 0u) << product;
        EXPECT_STREQ(out, "") << product;
    }
    EXPECT_EQ(ComposeHttpsHeaders(out, sizeof out, 412, 1, NULL, -1), 0u);
}

// The player's answer goes as Tallyform-Disclosure only with protocol 2 or
// later, and only when there is one.
TEST(HttpsHeaders, TheDisclosureAnswerGoesOnlyWithProtocolTwoAndAnAnswer) {
    const std::string base = "Content-Type: application/x-tallyform-record\r\nContent-Length: 412\r\n";
    struct Case {
        long version;
        int disclose;
        std::string expected;
    } cases[] = {
        {2, TFRP_DISCLOSE_YES,
         base + "Tallyform-Protocol: 2\r\nTallyform-Product: TF1ABC\r\nTallyform-Disclosure: yes\r\n"},
        {2, TFRP_DISCLOSE_NO,
         base + "Tallyform-Protocol: 2\r\nTallyform-Product: TF1ABC\r\nTallyform-Disclosure: no\r\n"},
        {2, -1, base + "Tallyform-Protocol: 2\r\nTallyform-Product: TF1ABC\r\n"},
        {2, 7, base + "Tallyform-Protocol: 2\r\nTallyform-Product: TF1ABC\r\n"},
        {1, TFRP_DISCLOSE_YES, base + "Tallyform-Protocol: 1\r\nTallyform-Product: TF1ABC\r\n"},
    };
    for (const Case& c : cases) {
        char out[HTTPS_HEADERS_BYTES];
        size_t length = ComposeHttpsHeaders(out, sizeof out, 412, c.version, "TF1ABC", c.disclose);
        EXPECT_EQ(std::string(out), c.expected) << c.version << " " << c.disclose;
        EXPECT_EQ(length, c.expected.size());
    }
    // The answer's line must fit too: one byte short of it is no request.
    std::string whole = cases[0].expected;
    char tight[HTTPS_HEADERS_BYTES];
    EXPECT_EQ(ComposeHttpsHeaders(tight, whole.size(), 412, 2, "TF1ABC", TFRP_DISCLOSE_YES), 0u);
    EXPECT_EQ(ComposeHttpsHeaders(tight, whole.size() + 1, 412, 2, "TF1ABC", TFRP_DISCLOSE_YES),
              whole.size());
}

struct AnswerCase {
    long status;
    const char* receipt;
    const char* error;
    long result;
};

TEST(HttpsAnswers, EachAnswerHasItsResult) {
    const AnswerCase cases[] = {
        {201, "17", "", 0},
        {200, "17", "", 0},
        {201, "4294967295", "", 0},
        {201, "", "", DOVIRIR_ERR_TRANSMIT},  // no receipt
        {201, "17a", "", DOVIRIR_ERR_TRANSMIT},
        {201, "-17", "", DOVIRIR_ERR_TRANSMIT},
        {201, "12345678901", "", DOVIRIR_ERR_TRANSMIT},
        {204, "17", "", DOVIRIR_ERR_TRANSMIT},
        {301, "17", "", DOVIRIR_ERR_TRANSMIT},
        {302, "", "", DOVIRIR_ERR_TRANSMIT},
        {307, "", "", DOVIRIR_ERR_TRANSMIT},
        {400, "", "400", DOVIRIR_ERR_TRANSMIT},
        {400, "", "402", DOVIRIR_ERR_LOGON},  // version not served
        {403, "", "401", DOVIRIR_ERR_LOGON},
        {403, "", "", DOVIRIR_ERR_LOGON},
        {404, "", "400", DOVIRIR_ERR_TRANSMIT},
        {408, "", "421", DOVIRIR_ERR_TRANSMIT},
        {413, "", "410", DOVIRIR_ERR_TRANSMIT},
        {422, "", "412", DOVIRIR_ERR_TRANSMIT},
        {422, "", "413", DOVIRIR_ERR_TRANSMIT},
        {429, "", "429", DOVIRIR_ERR_LOGON},
        {429, "", "", DOVIRIR_ERR_LOGON},
        {500, "", "401", DOVIRIR_ERR_LOGON},
        {503, "", "451", DOVIRIR_ERR_TRANSMIT},
        {0, "17", "", DOVIRIR_ERR_TRANSMIT},
    };
    for (const AnswerCase& c : cases) {
        EXPECT_EQ(HttpsAnswerResult(c.status, c.receipt, c.error), c.result)
            << c.status << " receipt '" << c.receipt << "' error '" << c.error << "'";
    }
    EXPECT_EQ(HttpsAnswerResult(201, NULL, NULL), DOVIRIR_ERR_TRANSMIT);
    EXPECT_EQ(HttpsAnswerResult(403, NULL, NULL), DOVIRIR_ERR_LOGON);
}

}  // namespace
