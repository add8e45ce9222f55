// The receiver program serving registrations over HTTPS with a certificate
// the test makes: stored once with its receipt, a key others may read
// refused, the certificate renewed on SIGHUP, and behind a real nginx that
// terminates TLS in front of the plain listener; the console over TLS and
// its one-time login link.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "console_auth.h"
#include "http_test_client.h"
#include "nginx_process.h"
#include "receiver_process.h"
#include "sample_record.h"
#include "scratch.h"
#include "sqlite_store.h"

namespace {


// Waits for a file to hold text (a port file, a log line).
std::string WaitForText(const std::string& path, const std::string& text) {
    return WaitForFileText(path, text);
}

// Waits for the newline, so a port number that is only half written is not read. Text that does
// not begin with a number gives 0, which the callers take as failure.
unsigned short PortIn(const std::string& path) {
    return static_cast<unsigned short>(std::atoi(WaitForText(path, "\n").c_str()));
}

// Makes one exchange on a connection of its own. A failed connect or send is not reported apart:
// the answer comes back as it was constructed, and the caller notices by its status. The peer's
// certificate is taken right after the handshake, before the request goes out, and is left
// untouched if there was no connection.
HttpAnswer ExchangeTls(unsigned short port, const std::string& request, std::string* certificate = nullptr) {
    HttpTestConnection c;
    HttpAnswer answer;
    if (c.ConnectTls(port)) {
        if (certificate != nullptr) {
            *certificate = c.PeerCertificate();
        }
        if (c.Send(request)) {
            c.ReadAnswer(&answer);
        }
    }
    return answer;
}

class Https : public ::testing::Test {
protected:
    // Runs before each test, with a new fixture and so a new pair of files. A failed assertion
    // here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(MakeTestCertificate(Cert(), Key(), "first")) << "the openssl program failed";
    }
    std::string Cert() const { return scratch.Path("cert.pem"); }
    std::string Key() const { return scratch.Path("key.pem"); }

    // Starts the receiver on ports the system picks, so that tests do not collide, and then learns
    // the HTTPS port from the port file's name with ".https" added. Further listeners asked for
    // through extra have suffixes of their own, which the tests read themselves. Returns false
    // when the program does not start or no port can be read.
    bool Start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--listen",    "127.0.0.1:0",
                                         "--db",        scratch.Path("r.db"),
                                         "--log",       scratch.Path("log"),
                                         "--port-file", scratch.Path("port"),
                                         "--https",     "127.0.0.1:0",
                                         "--tls-cert",  Cert(),
                                         "--tls-key",   Key()};
        args.insert(args.end(), extra.begin(), extra.end());
        if (!receiver.Start(args)) {
            return false;
        }
        port = PortIn(scratch.Path("port.https"));
        return port != 0;
    }

    // Reads the database through a second store while the receiver is still running, so tests see
    // what was really written and not just what was answered. A store that cannot be opened gives
    // an empty list, as one without rows does.
    std::vector<StoredRegistration> Rows() {
        std::vector<StoredRegistration> rows;
        std::string error;
        std::unique_ptr<SqliteStore> store = SqliteStore::Open(scratch.Path("r.db"), false, &error);
        if (store) {
            store->List(
                0,
                [&rows](const StoredRegistration& r) {
                    rows.push_back(r);
                    return true;
                },
                &error);
        }
        return rows;
    }

    // Declared before the receiver and so destroyed after it: the directory object outlives the
    // process object that has its database and log there.
    Scratch scratch;
    ReceiverProcess receiver;
    unsigned short port = 0;
};

TEST_F(Https, StoresARecordOnceAndAnswersTheSameBytesWithTheFirstReceipt) {
    ASSERT_TRUE(Start());
    const std::string record = SampleRecord();
    // A new record is answered with 201 and its receipt number. The same bytes on a second
    // connection give 200 with the first number and add no row, so a client that lost the answer
    // can simply send again.
    HttpAnswer first = ExchangeTls(port, RegistrationRequest(record));
    ASSERT_EQ(first.status, 201) << first.body;
    EXPECT_EQ(first.Field("Tallyform-Receipt"), "1");
    HttpAnswer again = ExchangeTls(port, RegistrationRequest(record));
    EXPECT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(again.Field("Tallyform-Receipt"), "1");
    EXPECT_EQ(again.body, "ACK 1\r\n");
    std::vector<StoredRegistration> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].record, record);

    // Plain HTTP on the TLS port is no request at all: nothing stored.
    HttpTestConnection plain;
    ASSERT_TRUE(plain.Connect(port));
    // The record differs from the one already stored. Sent again unchanged it would add no row
    // even if it were accepted, and the row count below would prove nothing.
    plain.Send(RegistrationRequest(SampleRecord("-clear")));
    bool closed = false;
    // Two things must hold: nothing that came back reads as an HTTP answer, and the receiver
    // closed the connection instead of leaving it waiting.
    EXPECT_TRUE(ParseAnswers(plain.ReadAll(3000, &closed)).empty());
    EXPECT_TRUE(closed);
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(receiver.Stop(SIGTERM), 0);
}

TEST_F(Https, TurnsAwayAnAddressOverItsSessionLimitAndServesItOnceASessionEnds) {
    ASSERT_TRUE(Start({"--per-address-sessions", "2"}));
    // These two sessions send nothing; being open is enough to use up the limit of 2 for
    // 127.0.0.1.
    HttpTestConnection first, second;
    ASSERT_TRUE(first.ConnectTls(port));
    ASSERT_TRUE(second.ConnectTls(port));
    // The client's handshake can be over before the receiver has counted the session, so it gets a
    // moment before the third one arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The refusal arrives as a proper HTTP answer inside TLS, with a Retry-After, so the client
    // learns that it may try again and is not just cut off.
    HttpAnswer busy = ExchangeTls(port, RegistrationRequest(SampleRecord()));
    EXPECT_EQ(busy.status, 429) << busy.body;
    EXPECT_EQ(busy.Field("Tallyform-Error"), "429");
    EXPECT_FALSE(busy.Field("Retry-After").empty());
    // Another address is a caller of its own.
    HttpTestConnection other;
    ASSERT_TRUE(other.ConnectTls(port, "127.0.0.2"));
    // This stores the record for the first time, hence 201. The tries further down send the same
    // bytes and therefore wait for 200.
    ASSERT_TRUE(other.Send(RegistrationRequest(SampleRecord())));
    HttpAnswer served;
    ASSERT_TRUE(other.ReadAnswer(&served));
    EXPECT_EQ(served.status, 201) << served.body;
    // One session over, a try later is served.
    first.Close();
    HttpAnswer later;
    // The receiver notices the closed session in its own time, so the request is repeated up to 50
    // times with 20 ms between, about one second of waiting. The second session is still open,
    // which leaves room for just one more.
    for (int i = 0; i < 50 && later.status != 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        later = ExchangeTls(port, RegistrationRequest(SampleRecord()));
    }
    EXPECT_EQ(later.status, 200) << later.body;
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(receiver.Stop(SIGTERM), 0);
}

TEST_F(Https, RefusesToStartWithAKeyOthersMayReadOrWithoutTheFiles) {
    struct Case {
        const char* what;
        mode_t keyMode;
        std::vector<std::string> args;
        const char* message;
    };
    std::string db = scratch.Path("r.db");
    // The first two rows fail on the key's mode alone, since their files match. The others use
    // 0600, so that the mode cannot be what stops them.
    const Case cases[] = {
        {"key readable by all",
         0644,
         {"--https", "127.0.0.1:0", "--tls-cert", Cert(), "--tls-key", Key()},
         "chmod 600"},
        {"key readable by its group",
         0640,
         {"--https", "127.0.0.1:0", "--tls-cert", Cert(), "--tls-key", Key()},
         "chmod 600"},
        {"no key", 0600, {"--https", "127.0.0.1:0", "--tls-cert", Cert()}, "--tls-key"},
        {"key of another certificate",
         0600,
         {"--https", "127.0.0.1:0", "--tls-cert", scratch.Path("other.pem"), "--tls-key", Key()},
         "does not belong"},
        {"console over TLS without files", 0600, {"--console-https", "127.0.0.1:0"}, "--tls-cert"},
    };
    // The table above holds only paths, so it is enough that this certificate exists before the
    // loop runs. Its own key is not used: the case pairs the certificate with the fixture's key.
    ASSERT_TRUE(MakeTestCertificate(scratch.Path("other.pem"), scratch.Path("other-key.pem"), "other"));
    for (const Case& c : cases) {
        // Set anew for every case, because the rows share one key file and would otherwise inherit
        // the mode of the row before.
        ASSERT_EQ(::chmod(Key().c_str(), c.keyMode), 0);
        std::vector<std::string> args = {"serve", "--listen", "127.0.0.1:0", "--db", db};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Runs the program to its end, unlike Start, since a refusal means that it exits by itself
        // with status 1 and a message naming the cause.
        CommandResult r = RunReceiverProgram(args, 10000);
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        // The refusal has to come before the program announces a listener, the plain one given by
        // --listen included.
        EXPECT_EQ(r.out.find("listening"), std::string::npos) << c.what;
    }
}

TEST_F(Https, ServesARenewedCertificateAfterSighupAndKeepsTheOldOneWhenTheNewIsBroken) {
    ASSERT_TRUE(Start());
    std::string before;
    // Each exchange in this test sends a different record, so 201 shows that the receiver still
    // stores after every change of certificate.
    ASSERT_EQ(ExchangeTls(port, RegistrationRequest(SampleRecord("-1")), &before).status, 201);
    ASSERT_FALSE(before.empty());

    // Renewed: both files replaced, then the signal.
    ASSERT_TRUE(MakeTestCertificate(scratch.Path("new.pem"), scratch.Path("new-key.pem"), "second"));
    // A rename swaps in a complete file at once, so a reader cannot find one half written. The two
    // files are still replaced one after the other, which is why the signal is sent only when both
    // are in place.
    ASSERT_EQ(std::rename(scratch.Path("new.pem").c_str(), Cert().c_str()), 0);
    ASSERT_EQ(std::rename(scratch.Path("new-key.pem").c_str(), Key().c_str()), 0);
    receiver.Signal(SIGHUP);
    // The signal returns before the receiver has acted on it. Without waiting for the log line,
    // the next handshake could still be given the old certificate.
    std::string log = WaitForText(scratch.Path("log"), "reloaded the TLS certificate");
    ASSERT_NE(log.find("reloaded the TLS certificate"), std::string::npos) << log;
    std::string after;
    ASSERT_EQ(ExchangeTls(port, RegistrationRequest(SampleRecord("-2")), &after).status, 201);
    EXPECT_NE(after, before);
    // Being different from the old one is not enough: what the peer presented must be the very
    // text of the renewed file.
    EXPECT_EQ(after, ReadWholeFile(Cert()));

    // Broken: a certificate cut short. The pair in use stays.
    std::string good = ReadWholeFile(Cert());
    // Only the certificate is cut; the key stays valid. The reload must fail as a whole and leave
    // the earlier pair in use.
    WriteWholeFile(Cert(), good.substr(0, good.size() / 2));
    receiver.Signal(SIGHUP);
    log = WaitForText(scratch.Path("log"), "kept the TLS certificate in use");
    ASSERT_NE(log.find("kept the TLS certificate in use"), std::string::npos) << log;
    std::string kept;
    ASSERT_EQ(ExchangeTls(port, RegistrationRequest(SampleRecord("-3")), &kept).status, 201);
    // Compared with the certificate served before the failed reload, not with the file, which is
    // now broken.
    EXPECT_EQ(kept, after);
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_EQ(receiver.Stop(SIGTERM), 0);
}

TEST_F(Https, ServesTheConsoleOverTlsAndInClearOnTheSameServer) {
    std::string error;
    // The file holds the hash of the password, not the password itself.
    ASSERT_TRUE(WritePasswordFile(scratch.Path("pw"), HashConsolePassword("maker's secret 1"), &error))
        << error;
    ASSERT_TRUE(Start({"--console", "127.0.0.1:0", "--console-https", "127.0.0.1:0",
                       "--console-password-file", scratch.Path("pw")}));
    unsigned short plain = PortIn(scratch.Path("port.console"));
    unsigned short tls = PortIn(scratch.Path("port.console-https"));
    ASSERT_NE(plain, 0);
    ASSERT_NE(tls, 0);
    // The Host field names the port that is really called, so the same request text can serve both
    // console listeners and the registration port.
    auto page = [](unsigned short hostPort) {
        return "GET /login HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(hostPort) + "\r\n\r\n";
    };
    HttpAnswer overTls = ExchangeTls(tls, page(tls));
    EXPECT_EQ(overTls.status, 200);
    EXPECT_NE(overTls.body.find("Log in"), std::string::npos);
    EXPECT_EQ(Exchange(plain, page(plain)).status, 200);
    // Registrations and the console share the server, never their routes.
    std::string registration = RegistrationRequest(SampleRecord());
    registration.replace(registration.find("Host: 127.0.0.1"), 15, "Host: 127.0.0.1:" + std::to_string(tls));
    // Each side answers in its own way: the console asks an unknown caller to log in, with 401,
    // and the registration port has no login page, so 404.
    EXPECT_EQ(ExchangeTls(tls, registration).status, 401);
    EXPECT_EQ(ExchangeTls(port, page(port)).status, 404);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(receiver.Stop(SIGTERM), 0);
}

TEST_F(Https, PrintsALoginLinkForAConsoleServedOnlyOverTlsThatLogsInOnceWithASecureCookie) {
    std::string error;
    ASSERT_TRUE(WritePasswordFile(scratch.Path("pw"), HashConsolePassword("maker's secret 1"), &error))
        << error;
    ASSERT_TRUE(Start({"--console-https", "127.0.0.1:0", "--console-password-file", scratch.Path("pw")}));
    unsigned short tls = PortIn(scratch.Path("port.console-https"));
    ASSERT_NE(tls, 0);
    // A second run of the program, apart from the one that serves. The address it is given has
    // port 0, so the real port for the link has to come from the port file.
    CommandResult link =
        RunReceiverProgram({"login-link", "--console-https", "127.0.0.1:0", "--console-password-file",
                            scratch.Path("pw"), "--port-file", scratch.Path("port")});
    ASSERT_EQ(link.status, 0) << link.err;
    const std::string host = "127.0.0.1:" + std::to_string(tls);
    const std::string prefix = "https://" + host + "/login-link?token=";
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // output begins with the link. It also makes sure that there is text to cut from in the next
    // line.
    ASSERT_EQ(link.out.rfind(prefix, 0), 0u) << link.out;
    // Takes the 64 characters of the token and leaves out whatever the program prints after them,
    // such as the line's end.
    const std::string form = "token=" + link.out.substr(prefix.size(), 64);
    // Opening the link is not what logs in; the token is posted as a form. The Origin has the
    // https scheme and the same host and port as the console, as a browser would send it.
    const std::string use = "POST /login-link HTTP/1.1\r\nHost: " + host + "\r\nOrigin: https://" + host +
                            "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                            std::to_string(form.size()) + "\r\n\r\n" + form;
    HttpAnswer in = ExchangeTls(tls, use);
    EXPECT_EQ(in.status, 303);
    EXPECT_EQ(in.Field("Set-Cookie").rfind("tallyform_session=", 0), 0u) << in.Field("Set-Cookie");
    EXPECT_NE(in.Field("Set-Cookie").find("; Secure"), std::string::npos) << in.Field("Set-Cookie");
    // Exactly the same bytes again. The token was used up by the first login, so the answer is 403
    // and no session cookie is set.
    HttpAnswer again = ExchangeTls(tls, use);
    EXPECT_EQ(again.status, 403);
    EXPECT_FALSE(again.Has("Set-Cookie"));
    EXPECT_EQ(receiver.Stop(SIGTERM), 0);
}

// The example configuration of the tree, with the test's ports and files.
std::string ExampleServerBlock(unsigned short port, unsigned short upstream, const std::string& cert,
                               const std::string& key) {
    std::string text = ReadWholeFile(std::string(TALLYFORM_RECEIVER_DEPLOY) + "/nginx-tallyform.conf");
    struct Swap {
        std::string from;
        std::string to;
    };
    const Swap swaps[] = {
        {"listen 443 ssl;", "listen 127.0.0.1:" + std::to_string(port) + " ssl;"},
        {"listen [::]:443 ssl;", ""},
        {"/etc/ssl/tallyform/fullchain.pem", cert},
        {"/etc/ssl/tallyform/privkey.pem", key},
        {"http://127.0.0.1:8080", "http://127.0.0.1:" + std::to_string(upstream)},
    };
    for (const Swap& s : swaps) {
        size_t at = text.find(s.from);
        if (at == std::string::npos) {
            return std::string();  // the example changed: the test must follow it
        }
        // Replaces the first place found and no other, so a text that stood twice in the example
        // would keep its second copy.
        text.replace(at, s.from.size(), s.to);
    }
    return text;
}

TEST_F(Https, BehindNginxLogsAndStoresThePlayersAddress) {
    // Start is not used here because the receiver must speak plain HTTP: nginx holds the
    // certificate and the key. The last option names the address whose word about the client the
    // receiver accepts, which is nginx's own.
    std::vector<std::string> args = {"--listen",
                                     "127.0.0.1:0",
                                     "--db",
                                     scratch.Path("r.db"),
                                     "--log",
                                     scratch.Path("log"),
                                     "--port-file",
                                     scratch.Path("port"),
                                     "--http",
                                     "127.0.0.1:0",
                                     "--trusted-proxy",
                                     "127.0.0.1"};
    ASSERT_TRUE(receiver.Start(args));
    unsigned short upstream = PortIn(scratch.Path("port.http"));
    ASSERT_NE(upstream, 0);
    // nginx cannot be given port 0 and asked later, as the receiver can: its port is written into
    // the configuration, so it has to be known first.
    unsigned short nginxPort = FreeLoopbackPort();
    std::string server = ExampleServerBlock(nginxPort, upstream, Cert(), Key());
    ASSERT_FALSE(server.empty())
        << "receiver/deploy/nginx-tallyform.conf no longer has the lines the test adapts";
    // A local object, destroyed before the fixture's members even when an assertion ends the test
    // early, and so before the directory it was started in.
    NginxProcess nginx;
    std::string error;
    ASSERT_TRUE(nginx.Start(scratch.Dir(), server, nginxPort, &error)) << error;

    // The player at 127.0.0.2, as nginx sees it; the receiver sees nginx at 127.0.0.1.
    HttpTestConnection c;
    ASSERT_TRUE(c.ConnectTls(nginxPort, "127.0.0.2"));
    // The client claims another address in a header of its own. If nginx passed that on as the
    // client's address, or the receiver picked it, the log and the row would show 198.51.100.66.
    ASSERT_TRUE(c.Send(RegistrationRequest(SampleRecord(), "DMO", "X-Forwarded-For: 198.51.100.66\r\n")));
    HttpAnswer a;
    ASSERT_TRUE(c.ReadAnswer(&a));
    EXPECT_EQ(a.status, 201) << a.body;
    EXPECT_EQ(a.Field("Tallyform-Receipt"), "1");
    std::string log = WaitForText(scratch.Path("log"), "stored receipt 1");
    // The leading space makes the whole address match, not the tail of a longer one.
    EXPECT_NE(log.find(" 127.0.0.2 DMO stored receipt 1"), std::string::npos) << log;
    EXPECT_EQ(log.find("198.51.100.66"), std::string::npos) << "a client's own claim was believed: " << log;
    std::vector<StoredRegistration> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].peer, "127.0.0.2");

    // nginx passes the receiver's refusals through as they are.
    HttpAnswer refused = ExchangeTls(nginxPort, RegistrationRequest("not a record\r\n"));
    // The HTTP status and the Tallyform-Error number differ, 422 and 412, and both have to arrive.
    // An error page put in by nginx would lose the header.
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.Field("Tallyform-Error"), "412");
    nginx.Stop();
    EXPECT_EQ(receiver.Stop(SIGTERM), 0);
}

}  // namespace
