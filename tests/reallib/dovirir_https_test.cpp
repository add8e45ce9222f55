// Our DOVIRIR.dll delivering over HTTPS to the scripted receiver of
// tests/https/https_fixture.py (which runs this program): the request on the
// wire, the result of every kind of answer, certificates with and without
// pins, the proxy, the URL rules, Cancel and the reply time, and the status
// codes with the pace of the progress callback. The settings file beside the
// library points it at the fixture; each test writes it and puts back what
// was there before.
#include <gtest/gtest.h>

#include <winsock2.h>

#include <string.h>

#include <string>
#include <vector>

#include "file_bytes.h"
#include "https_double.h"
#include "library_settings.h"
#include "loopback.h"
#include "supportlib/dovirir.h"
#include "wait_until.h"

namespace {

enum {
    ST_CONNECTING = 3,
    ST_LOGGING_ON = 4,
    ST_SENDING = 5,
    ST_WAITING_ACK = 6,
    ST_HANGING_UP = 7,
    ST_RECEIVED = 8,
    ST_CANCELLED = 9
};

// A record whose player's name and e-mail address must never cross a proxy
// in clear.
const char Name[] = "Quillon";
const char Email[] = "quillon.varga@example.org";
const char Record[] =
    "TF1ABC\tMarek\tQuillon\t1 Main St\t\tSpringfield\tIL\t62701\tUSA\t5551234\t"
    "quillon.varga@example.org\tY\tN\t01/02/1995\tX\tX\tX\tX\tX\tX\tX\tX\tX\tX\tX\tX\tX\tX\tX\tX"
    "\tX\tX\tX\tX\tX\tX\r\n";

struct Caller {
    std::vector<LONG> codes;
    std::vector<DWORD> ticks;
    LONG cancelAtStatus = 0;
    DWORD cancelAfterMs = 0;
    DWORD armedAt = 0;
    bool armed = false;
    DWORD cancelledAt = 0;
};
Caller* caller = nullptr;

void CALLBACK Progress(LONG status) {
    Caller* c = caller;
    c->codes.push_back(status);
    c->ticks.push_back(GetTickCount());
    if (c->cancelAtStatus != 0 && status == c->cancelAtStatus && !c->armed) {
        c->armed = true;
        c->armedAt = GetTickCount();
    }
    if (c->armed && c->cancelledAt == 0 && GetTickCount() - c->armedAt >= c->cancelAfterMs) {
        c->cancelledAt = GetTickCount();
        TalyCancelSend();
    }
}

std::vector<LONG> NonZero(const std::vector<LONG>& codes) {
    std::vector<LONG> out;
    for (LONG code : codes) {
        if (code != 0) {
            out.push_back(code);
        }
    }
    return out;
}

// The longest time between two progress calls.
DWORD LongestGap(const std::vector<DWORD>& ticks) {
    DWORD longest = 0;
    for (size_t i = 1; i < ticks.size(); ++i) {
        longest = ticks[i] - ticks[i - 1] > longest ? ticks[i] - ticks[i - 1] : longest;
    }
    return longest;
}

int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

class HttpsTransmission : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
    }
    static void TearDownTestSuite() { WSACleanup(); }

    void SetUp() override {
        if (!fixture.Present()) {
            GTEST_SKIP() << "runs under tests/https/https_fixture.py";
        }
        hadSettings = ReadFileBytes(LibrarySettingsFile(), &savedSettings, FILE_SHARE_READ);
        caller = &callerState;
        char directory[MAX_PATH];
        ASSERT_NE(GetTempPathA(sizeof directory, directory), 0u);
        char path[MAX_PATH];
        ASSERT_NE(GetTempFileNameA(directory, "dvh", 0, path), 0u);
        recordFile = path;
        ASSERT_TRUE(WriteWholeFile(recordFile, Record));
        ASSERT_TRUE(fixture.Reset());
    }

    void TearDown() override {
        if (!fixture.Present()) {
            return;
        }
        DeleteFileA(recordFile.c_str());
        if (hadSettings) {
            WriteWholeFile(LibrarySettingsFile(), savedSettings);
        } else {
            DeleteFileA(LibrarySettingsFile().c_str());
        }
        caller = nullptr;
    }

    std::string TlsUrl(const std::string& path = "/v1/registrations") const {
        return "https://127.0.0.1:" + std::to_string(fixture.TlsPort()) + path;
    }

    void Settings(const std::string& url, const std::string& more, int replySeconds = 10) {
        ASSERT_TRUE(WriteWholeFile(LibrarySettingsFile(), HttpsSettings(url, replySeconds, more)));
    }

    // Pinned to the receiver's own key.
    void Pinned(const std::string& more = "", int replySeconds = 10) {
        Settings(TlsUrl(), "Certificate Pin = " + fixture.Pin() + "\r\n" + more, replySeconds);
    }

    // One attempt, so that a refused connection is not tried again.
    LONG Send(LONG attempts = 1) {
        callerState.codes.clear();
        callerState.ticks.clear();
        EXPECT_EQ(TalyPrepareSend(1), 0);
        DWORD start = GetTickCount();
        LONG result = TalySendFile(GetModuleHandleA(NULL), NULL, Progress, attempts, recordFile.c_str(), "",
                                   "TF1ABC", 0, 10, 1, 2400, 2, 2048, 0);
        elapsedMs = GetTickCount() - start;
        return result;
    }

    HttpsDouble fixture;
    Caller callerState;
    std::string recordFile;
    std::string savedSettings;
    bool hadSettings = false;
    DWORD elapsedMs = 0;
};

// --- The request and a good answer ----------------------------------------------

TEST_F(HttpsTransmission, PostsTheRecordWithItsHeadersAndSucceedsOnTheReceipt) {
    ASSERT_TRUE(WriteWholeFile(LibrarySettingsFile(), "[Library]\r\nTransport = HTTPS\r\nURL = " + TlsUrl() +
                                                          "\r\nCertificate Pin = " + fixture.Pin() + "\r\n"));
    EXPECT_EQ(Send(), 0);
    ASSERT_EQ(fixture.Requests(), 1);
    const std::string head = fixture.Head(0);
    const std::string requestLine = "POST /v1/registrations HTTP/1.1\r\n";
    EXPECT_EQ(head.substr(0, requestLine.size()), requestLine) << head;
    EXPECT_EQ(CountOf(head, "\r\nContent-Length: " + std::to_string(strlen(Record)) + "\r\n"), 1) << head;
    EXPECT_EQ(CountOf(head, "Content-Length"), 1) << head;
    EXPECT_NE(head.find("\r\nContent-Type: application/x-tallyform-record\r\n"), std::string::npos);
    EXPECT_NE(head.find("\r\nTallyform-Protocol: 1\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nTallyform-Product: TF1ABC\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nUser-Agent: DOVIRIR/"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nHost: 127.0.0.1:" + std::to_string(fixture.TlsPort()) + "\r\n"),
              std::string::npos)
        << head;
    EXPECT_EQ(head.find("Transfer-Encoding"), std::string::npos) << head;
    EXPECT_EQ(head.find("Tallyform-Disclosure"), std::string::npos) << head;
    EXPECT_EQ(fixture.Body(0), Record) << "the record file's bytes exactly";
    EXPECT_EQ(NonZero(callerState.codes), (std::vector<LONG>{ST_CONNECTING, ST_LOGGING_ON, ST_SENDING,
                                                             ST_WAITING_ACK, ST_RECEIVED, ST_HANGING_UP}));
    EXPECT_LE(LongestGap(callerState.ticks), 250u) << "the window is served while WinHTTP works";
    EXPECT_TRUE(WaitUntil([&] { return fixture.Closed(0); }, 3000)) << "the connection is closed";
}

// The player's answer set just before goes as Tallyform-Disclosure with
// protocol 2, for that one request; the record is the file's bytes all the
// same, and the next request carries no answer.
TEST_F(HttpsTransmission, TheDisclosureAnswerGoesAsAHeaderWithProtocolTwo) {
    ASSERT_TRUE(WriteWholeFile(LibrarySettingsFile(), "[Library]\r\nTransport = HTTPS\r\nURL = " + TlsUrl() +
                                                          "\r\nCertificate Pin = " + fixture.Pin() + "\r\n"));
    struct Case {
        LONG answer;
        const char* header;
    } cases[] = {{DOVIRIR_DISCLOSURE_YES, "yes"}, {DOVIRIR_DISCLOSURE_NO, "no"}};
    int request = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        TalySetDisclosure(c.answer);
        EXPECT_EQ(Send(), 0);
        ASSERT_EQ(fixture.Requests(), request + 1);
        const std::string head = fixture.Head(request);
        EXPECT_NE(head.find("\r\nTallyform-Protocol: 2\r\n"), std::string::npos) << head;
        EXPECT_EQ(CountOf(head, std::string("\r\nTallyform-Disclosure: ") + c.header + "\r\n"), 1) << head;
        EXPECT_EQ(fixture.Body(request), Record);
        ++request;
    }
    EXPECT_EQ(Send(), 0);
    ASSERT_EQ(fixture.Requests(), request + 1);
    EXPECT_EQ(fixture.Head(request).find("Tallyform-Disclosure"), std::string::npos) << fixture.Head(request);
    EXPECT_NE(fixture.Head(request).find("\r\nTallyform-Protocol: 1\r\n"), std::string::npos);
}

// Every form a pin may be written in, alone or beside a pin of another key.
TEST_F(HttpsTransmission, APinInAnyOfItsFormsLetsTheUntrustedCertificateThrough) {
    const std::string pins[] = {
        fixture.Pin(),
        "sha256//" + fixture.Pin(),
        "SHA256//" + fixture.Pin(),
        fixture.PinHex(),
        fixture.OtherPin() + ", " + fixture.Pin(),
        "sha256//" + fixture.OtherPin() + ";sha256//" + fixture.Pin(),
    };
    for (const std::string& pin : pins) {
        Settings(TlsUrl(), "Certificate Pin = " + pin + "\r\n");
        EXPECT_EQ(Send(), 0) << pin;
    }
    EXPECT_EQ(fixture.Bodies(), 6);
}

// --- Certificates refused -----------------------------------------------------------

struct RefusedCase {
    const char* what;
    int pin;  // 0 none, 1 another key's, 2 malformed, 3 too many
    bool reachesServer;
};

TEST_F(HttpsTransmission, ACertificateTheSystemOrThePinsRefuseGetsNoRecord) {
    const RefusedCase cases[] = {
        {"no pin: the system does not know the issuer", 0, true},
        {"a pin of another key", 1, true},
        {"a pin that is no digest", 2, false},
        {"more pins than the library holds", 3, false},
    };
    for (const RefusedCase& c : cases) {
        ASSERT_TRUE(fixture.Reset());
        std::string pin;
        if (c.pin == 1) {
            pin = fixture.OtherPin();
        } else if (c.pin == 2) {
            pin = fixture.Pin().substr(1);
        } else if (c.pin == 3) {
            pin = fixture.OtherPin() + "," + fixture.OtherPin() + "," + fixture.OtherPin() + "," +
                  fixture.OtherPin() + "," + fixture.Pin();
        }
        Settings(TlsUrl(), pin.empty() ? std::string() : "Certificate Pin = " + pin + "\r\n");
        EXPECT_EQ(Send(), DOVIRIR_ERR_CONNECT) << c.what;
        EXPECT_EQ(fixture.Bodies(), 0) << c.what << ": nothing of the record left";
        EXPECT_EQ(fixture.Body(0), "") << c.what;
        if (!c.reachesServer) {
            EXPECT_EQ(fixture.Connections(), 0) << c.what;
        }
        EXPECT_EQ(NonZero(callerState.codes).back(), c.reachesServer ? ST_LOGGING_ON : ST_CONNECTING)
            << c.what;
    }
}

// --- The receiver's answers ---------------------------------------------------------------

struct AnswerCase {
    const char* script;
    LONG result;
};

TEST_F(HttpsTransmission, EachAnswerEndsWithItsResultAndARedirectIsNeverFollowed) {
    const AnswerCase cases[] = {
        {"201", 0},
        {"200", 0},
        {"301", DOVIRIR_ERR_TRANSMIT},
        {"302", DOVIRIR_ERR_TRANSMIT},
        {"307", DOVIRIR_ERR_TRANSMIT},
        {"308", DOVIRIR_ERR_TRANSMIT},
        {"400", DOVIRIR_ERR_TRANSMIT},
        {"403", DOVIRIR_ERR_LOGON},
        {"404", DOVIRIR_ERR_TRANSMIT},
        {"422", DOVIRIR_ERR_TRANSMIT},
        {"429", DOVIRIR_ERR_LOGON},
        {"503", DOVIRIR_ERR_TRANSMIT},
        {"garbage", DOVIRIR_ERR_TRANSMIT},
        {"close", DOVIRIR_ERR_TRANSMIT},
    };
    Pinned();
    for (const AnswerCase& c : cases) {
        ASSERT_TRUE(fixture.Reset());
        ASSERT_TRUE(fixture.Script(c.script));
        EXPECT_EQ(Send(), c.result) << c.script;
        Sleep(100);
        EXPECT_EQ(fixture.Connections(), 1) << c.script << ": one request, nothing sent on";
        EXPECT_EQ(fixture.Requests(), 1) << c.script;
    }
}

TEST_F(HttpsTransmission, AfterA503TheRetrySendsTheSameBytesAgain) {
    Pinned();
    ASSERT_TRUE(fixture.Script("503 201"));
    EXPECT_EQ(Send(), DOVIRIR_ERR_TRANSMIT);
    EXPECT_EQ(Send(), 0);
    ASSERT_EQ(fixture.Bodies(), 2);
    EXPECT_EQ(fixture.Body(0), Record);
    EXPECT_EQ(fixture.Body(1), Record);
}

TEST_F(HttpsTransmission, AnAnswerLaterThanTheReplyTimeoutIsNotAcknowledged) {
    Pinned("", 1);
    ASSERT_TRUE(fixture.Script("stall"));
    EXPECT_EQ(Send(), DOVIRIR_ERR_TRANSMIT);
    EXPECT_LT(elapsedMs, 5000u);
    EXPECT_EQ(fixture.Bodies(), 1);
}

// The connection itself ends at once on Windows, where closing the request's
// handle ends the call waiting on it; Wine's WinHTTP lets that call run to
// the reply timeout, so the receiver is given that long to see the end.
TEST_F(HttpsTransmission, CancelWhileTheAnswerStallsEndsAtOnceAndClosesTheConnection) {
    Pinned("", 3);
    ASSERT_TRUE(fixture.Script("stall"));
    callerState.cancelAtStatus = ST_WAITING_ACK;
    callerState.cancelAfterMs = 300;
    EXPECT_EQ(Send(), DOVIRIR_ERR_USER_ABORT);
    DWORD returnedAt = GetTickCount();
    ASSERT_NE(callerState.cancelledAt, 0u);
    EXPECT_LT(returnedAt - callerState.cancelledAt, 1000u);
    EXPECT_EQ(NonZero(callerState.codes).back(), ST_CANCELLED);
    EXPECT_TRUE(WaitUntil([&] { return fixture.Closed(0); }, 8000)) << "the receiver sees the connection end";
}

struct CancelCase {
    const char* what;
    LONG atStatus;
    int connections;  // connections the receiver sees
    int bodies;       // records that arrived whole
};

TEST_F(HttpsTransmission, CancelAtEachStageEndsAsUserAbortAndSendsNothingAfterIt) {
    const CancelCase cases[] = {
        {"connecting", ST_CONNECTING, 0, 0},
        {"logging on", ST_LOGGING_ON, 0, 0},
        {"sending", ST_SENDING, 1, 0},
        {"waiting for the answer", ST_WAITING_ACK, 1, 1},
    };
    Pinned("", 5);
    for (const CancelCase& c : cases) {
        ASSERT_TRUE(fixture.Reset());
        ASSERT_TRUE(fixture.Script("stall"));
        callerState.cancelAtStatus = c.atStatus;
        callerState.cancelAfterMs = 0;
        callerState.armed = false;
        callerState.cancelledAt = 0;
        EXPECT_EQ(Send(), DOVIRIR_ERR_USER_ABORT) << c.what;
        Sleep(200);
        EXPECT_EQ(fixture.Connections(), c.connections) << c.what;
        EXPECT_EQ(fixture.Bodies(), c.bodies) << c.what;
        EXPECT_EQ(NonZero(callerState.codes).back(), ST_CANCELLED) << c.what;
    }
}

// --- The way there ----------------------------------------------------------------

TEST_F(HttpsTransmission, ThroughTheProxyNothingOfThePlayerPassesInClear) {
    Pinned("Proxy = 127.0.0.2:" + std::to_string(fixture.ProxyPort()) + "\r\n");
    EXPECT_EQ(Send(), 0);
    EXPECT_EQ(fixture.Tunnels(), 1);
    ASSERT_EQ(fixture.Bodies(), 1);
    EXPECT_EQ(fixture.Body(0), Record);
    const std::string passed = fixture.Proxied();
    EXPECT_EQ(passed.compare(0, 8, "CONNECT "), 0) << passed.substr(0, 80);
    EXPECT_GT(passed.size(), strlen(Record));
    EXPECT_EQ(passed.find(Name), std::string::npos);
    EXPECT_EQ(passed.find(Email), std::string::npos);
    EXPECT_EQ(passed.find("TF1ABC\t"), std::string::npos);
}

struct UrlCase {
    const char* what;
    std::string url;
    std::string more;
};

// The proxy refuses a tunnel to any host but 127.0.0.1 and localhost; a
// proxy that nothing listens on cannot be reached at all.
TEST_F(HttpsTransmission, AProxyThatRefusesTheTunnelOrIsNotThereCannotConnect) {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    const std::string nowhere = std::to_string(UnusedLoopbackPort());
    WSACleanup();
    const std::string proxy = "Proxy = 127.0.0.2:" + std::to_string(fixture.ProxyPort()) + "\r\n";
    const UrlCase cases[] = {
        {"a tunnel refused", "https://127.0.0.3:" + std::to_string(fixture.TlsPort()) + "/v1", proxy},
        {"no proxy there", TlsUrl(), "Proxy = 127.0.0.2:" + nowhere + "\r\n"},
    };
    for (const UrlCase& c : cases) {
        Settings(c.url, "Certificate Pin = " + fixture.Pin() + "\r\n" + c.more);
        EXPECT_EQ(Send(), DOVIRIR_ERR_CONNECT) << c.what;
    }
    EXPECT_EQ(fixture.Connections(), 0);
    EXPECT_EQ(fixture.Proxied().find("TF1ABC\t"), std::string::npos);
}


TEST_F(HttpsTransmission, SettingsThatGiveNoSafeWayCannotConnectAndSendNothing) {
    const std::string plain = std::to_string(fixture.PlainPort());
    const UrlCase cases[] = {
        {"http to another machine", "http://192.0.2.1:" + plain + "/v1/registrations", ""},
        {"http to a name that is not loopback", "http://registrations.example.com/v1", ""},
        {"another scheme", "ftp://127.0.0.1:" + plain + "/v1/registrations", ""},
        {"a user name in the URL", "https://user@127.0.0.1:" + plain + "/", ""},
        {"no URL", "", ""},
        {"a pin for a connection without TLS", "http://127.0.0.1:" + plain + "/v1/registrations",
         "Certificate Pin = " + fixture.Pin() + "\r\n"},
        {"a proxy without a port", TlsUrl(), "Proxy = 127.0.0.2\r\n"},
    };
    for (const UrlCase& c : cases) {
        Settings(c.url, c.more);
        EXPECT_EQ(Send(), DOVIRIR_ERR_CONNECT) << c.what;
    }
    EXPECT_EQ(fixture.Connections(), 0);
}

// In clear only to this machine, and never by way of a proxy, which could
// stand on another one.
TEST_F(HttpsTransmission, PlainHttpIsTakenForALoopbackHostAndNeverProxied) {
    const std::string url = "http://127.0.0.1:" + std::to_string(fixture.PlainPort()) + "/v1/registrations";
    for (const std::string& more :
         {std::string(), "Proxy = 127.0.0.2:" + std::to_string(fixture.ProxyPort()) + "\r\n"}) {
        ASSERT_TRUE(fixture.Reset());
        Settings(url, more);
        EXPECT_EQ(Send(), 0) << more;
        ASSERT_EQ(fixture.Bodies(), 1) << more;
        EXPECT_EQ(fixture.Body(0), Record);
        EXPECT_EQ(fixture.Proxied(), "") << more;
    }
}

TEST_F(HttpsTransmission, NothingListeningCannotConnectAfterEveryAttempt) {
    Settings("https://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/v1/registrations",
             "Certificate Pin = " + fixture.Pin() + "\r\n");
    EXPECT_EQ(Send(3), DOVIRIR_ERR_CONNECT);
    int connecting = 0;
    for (LONG code : callerState.codes) {
        connecting += code == ST_CONNECTING;
    }
    EXPECT_EQ(connecting, 3);
}

// Run by a ctest entry of its own with WinHTTP switched off
// (WINEDLLOVERRIDES=winhttp=d): the library loads and HTTPS cannot connect.
TEST(WithoutWinHttp, HttpsCannotConnectAndTheOtherExportsWork) {
    if (GetEnvironmentVariableA("HTTPS_TEST_NO_WINHTTP", NULL, 0) == 0) {
        GTEST_SKIP() << "runs with WinHTTP switched off";
    }
    std::string saved;
    bool had = ReadFileBytes(LibrarySettingsFile(), &saved, FILE_SHARE_READ);
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    const std::string url = "https://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/v1/registrations";
    WSACleanup();
    ASSERT_TRUE(WriteWholeFile(LibrarySettingsFile(), HttpsSettings(url, 5)));
    char directory[MAX_PATH];
    GetTempPathA(sizeof directory, directory);
    char path[MAX_PATH];
    ASSERT_NE(GetTempFileNameA(directory, "dvh", 0, path), 0u);
    ASSERT_TRUE(WriteWholeFile(path, Record));
    EXPECT_EQ(TalyPrepareSend(1), 0);
    EXPECT_EQ(
        TalySendFile(GetModuleHandleA(NULL), NULL, NULL, 1, path, "", "TF1ABC", 0, 5, 1, 2400, 2, 2048, 0),
        DOVIRIR_ERR_CONNECT);
    char prefix[DOVIRIR_CODE_PREFIX_BYTES];
    EXPECT_EQ(TalyCodePrefix(prefix), 0);
    DeleteFileA(path);
    if (had) {
        WriteWholeFile(LibrarySettingsFile(), saved);
    } else {
        DeleteFileA(LibrarySettingsFile().c_str());
    }
}

}  // namespace
