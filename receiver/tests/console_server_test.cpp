// The console served for real on a loopback port, asked through HTTP: the
// password, the session cookie, the failed-login limit, the address it
// answers as, the escaping of received text, the API and the exports.
#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <regex>
#include <thread>
#include <vector>

#include "console_login_link.h"
#include "console_server.h"
#include "event_log.h"
#include "http_test_client.h"
#include "protocol/record_fields_text.h"
#include "sample_record.h"
#include "scratch.h"
#include "sqlite_store.h"
#include "tls_credentials.h"

namespace {

// The apostrophe and the space are deliberate work for the form decoder: the tests post this as
// maker%27s+secret+1, so a login succeeds only if the server turns %27 and + back into the
// characters that were hashed.
const char Password[] = "maker's secret 1";

// Fixture for the tests that need a running console: each one gets its own scratch folder, store,
// log and server on its own port, so lockouts, sessions and deletions in one test can't reach the
// next.
class Console : public ::testing::Test {
protected:
    // The order matters: the records and the password file are in place before the server starts,
    // and the port is read after Start because the system chooses it. A failed ASSERT here makes
    // gtest skip the test body but still run TearDown.
    void SetUp() override {
        std::string error;
        store = SqliteStore::Open(scratch.Path("r.db"), true, &error);
        ASSERT_TRUE(store) << error;
        // The first record carries markup in its first name, its last name and a further field.
        // Tests look for these exact strings, raw or escaped, and for "owned" as the mark of this
        // record in exports and the log.
        std::vector<std::string> f = SampleFields();
        f[1] = "<script>document.title='owned'</script>";
        f[2] = "\"><img src=x onerror=alert(1)>";
        f[4] = "Tom & Jerry's";
        // The order of the two Add calls fixes the receipts the tests ask for: the record with
        // markup becomes 1 and "-plain" becomes 2. The second is also received later, so it leads
        // a newest-first list.
        Add(f, "2026-12-23T10:00:00Z");
        Add(SampleFields("-plain"), "2026-12-24T01:00:00Z");

        ASSERT_TRUE(WritePasswordFile(scratch.Path("pw"), HashConsolePassword(Password), &error)) << error;
        log = std::fopen(scratch.Path("log").c_str(), "w");
        eventLog.reset(new EventLog(log));
        ConsoleOptions o;
        // Port 0 lets the system pick a free port, so test runs side by side don't collide; Port()
        // tells which one it was.
        o.port = 0;
        o.passwordFile = scratch.Path("pw");
        // Two wrong passwords go unpunished and the third starts a lock of 1500 ms, short enough
        // for a test to wait out. The lockout tests count on exactly these numbers.
        o.loginLimits.freeFailures = 2;
        o.loginLimits.firstLockMs = 1500;
        // The server is handed the store and the event log themselves, not owning pointers, so
        // both have to stay alive until the console is gone.
        console.reset(new ConsoleServer(o, *store, *eventLog));
        ASSERT_TRUE(console->Start(&error)) << error;
        port = console->Port();
    }
    // Tears down in the reverse order of use: the server first, since it may still write to the
    // event log, then the event log, and the file under it last.
    void TearDown() override {
        console.reset();
        eventLog.reset();
        // The file is still null if SetUp failed before opening it, and fclose must not be given a
        // null pointer.
        if (log != nullptr)
            std::fclose(log);
    }

    // Stores one record as if it had just come in, with product DMO. The joined text stays in a
    // local because the record is built from a pointer into it. Anything other than STORE_NEW
    // fails the test, so the fields must differ from those already stored.
    void Add(const std::vector<std::string>& fields, const char* received) {
        std::string line = JoinRecord(fields);
        IncomingRecord in{line.data(), line.size(), "DMO", "127.0.0.1:9", received};
        ASSERT_EQ(store->Store(in).result, STORE_NEW);
    }

    // The timeouts turn a server that hangs into a failed request, so the test ends with a message
    // instead of blocking the run.
    httplib::Client Client() {
        httplib::Client c("127.0.0.1", port);
        c.set_connection_timeout(5, 0);
        c.set_read_timeout(10, 0);
        return c;
    }

    // Logs in and returns the cookie header to send.
    std::string LogIn() {
        httplib::Client c = Client();
        auto res = c.Post("/login", "password=maker%27s+secret+1", "application/x-www-form-urlencoded");
        // EXPECT and an early return stand in for ASSERT here, because gtest's ASSERT macros
        // return without a value and so can't be used in a function that returns a string.
        EXPECT_TRUE(res);
        if (!res)
            return "";
        EXPECT_EQ(res->status, 303);
        std::string cookie = res->get_header_value("Set-Cookie");
        // Keeps the name=value part before the first semicolon. The attributes after it, such as
        // HttpOnly, are instructions to a browser and don't belong in a Cookie header.
        return cookie.substr(0, cookie.find(';'));
    }

    // Makes a new client for the call, so no connection is shared between requests and the cookie
    // passed in is the sole login state. The result converts to false when no answer came, which
    // is why callers assert it before looking at the status.
    httplib::Result Get(const std::string& path, const std::string& cookie) {
        httplib::Client c = Client();
        return c.Get(path.c_str(), httplib::Headers{{"Cookie", cookie}});
    }

    // Posts a form with the given cookie. An empty origin leaves the Origin header out altogether,
    // which is a different case for the server than an Origin that doesn't match.
    httplib::Result PostForm(const std::string& path, const std::string& cookie, const std::string& body,
                             const std::string& origin = "") {
        httplib::Client c = Client();
        httplib::Headers headers{{"Cookie", cookie}};
        if (!origin.empty())
            headers.emplace("Origin", origin);
        return c.Post(path.c_str(), headers, body, "application/x-www-form-urlencoded");
    }

    // The origin a browser would send from the console's own pages when opened by address. Tests
    // that need a mismatch use another port or host.
    std::string Own() const { return "http://127.0.0.1:" + std::to_string(port); }

    // The value of the hidden input named name on a page.
    static std::string Hidden(const std::string& html, const std::string& name) {
        // Relies on the page writing name and value next to each other in that order. The name
        // goes into the pattern unescaped, so pass plain words. The value comes back as it stands
        // in the HTML, and an empty string means the input wasn't found.
        std::smatch m;
        std::regex input("name=\"" + name + "\" value=\"([^\"]*)\"");
        return std::regex_search(html, m, input) ? m[1].str() : std::string();
    }

    // Declared before the store so that it is destroyed after it: members go in reverse order, and
    // the database file lives in this folder.
    Scratch scratch;
    std::unique_ptr<SqliteStore> store;
    std::FILE* log = nullptr;
    std::unique_ptr<EventLog> eventLog;
    std::unique_ptr<ConsoleServer> console;
    unsigned short port = 0;
};

// Follows one session through its life: closed paths without a cookie, an invented cookie, a wrong
// and a right login, a listing, and a logout after which the same cookie no longer works.
TEST_F(Console, AsksForThePasswordAndGivesAStrictHttpOnlySessionCookie) {
    // Pages, API, exports and even the static chart script are in the list, as is a path that
    // doesn't exist: without a login it must look like the others.
    const char* closed[] = {"/",
                            "/overview",
                            "/record?receipt=1",
                            "/api/registrations",
                            "/api/registrations/1",
                            "/api/overview",
                            "/export.csv?kind=full",
                            "/static/chart.js",
                            "/record.csv?receipt=1",
                            "/record/delete?receipt=1",
                            "/api/products",
                            "/api/overview?from=2026-12-01",
                            "/no/such/page"};
    for (const char* path : closed) {
        auto res = Get(path, "");
        ASSERT_TRUE(res) << path;
        // Both answers count as closed: a page sends the browser on with 303, while the API
        // answers a program with 401.
        EXPECT_TRUE(res->status == 303 || res->status == 401) << path << " " << res->status;
        // The last name in the second record, so finding it would mean stored data had leaked into
        // the refusal.
        EXPECT_EQ(res->body.find("Lindqvist"), std::string::npos) << path;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. The policy header has to be on refusals and redirects too, not just on pages
        // shown after login.
        EXPECT_EQ(res->get_header_value("Content-Security-Policy").rfind("default-src 'self'", 0), 0u)
            << path;
    }
    // The cookie has the right name and the right length of 64 characters but was not issued by
    // the server, so the answer shows that the value is looked up and not merely checked for its
    // form.
    auto forged = Get("/api/overview", "tallyform_session=" + std::string(64, 'a'));
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 401);

    httplib::Client c = Client();
    // Differs from the right password in its last character alone. It uses up one of the two free
    // failures, so the right login that follows isn't locked out.
    auto wrong = c.Post("/login", "password=maker%27s+secret+2", "application/x-www-form-urlencoded");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);
    EXPECT_FALSE(wrong->has_header("Set-Cookie"));
    EXPECT_NE(wrong->body.find("Wrong password."), std::string::npos);

    auto right = c.Post("/login", "password=maker%27s+secret+1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(right);
    EXPECT_EQ(right->status, 303);
    std::string cookie = right->get_header_value("Set-Cookie");
    EXPECT_EQ(cookie.find("tallyform_session="), 0u) << cookie;
    // "tallyform_session=" is 18 characters and the token 64, so the first semicolon must stand at
    // index 82. A shorter or longer token moves it and fails here.
    EXPECT_EQ(cookie.find(';'), 18u + 64u) << cookie;
    EXPECT_NE(cookie.find("; HttpOnly"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("; SameSite=Strict"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("; Path=/"), std::string::npos) << cookie;
    std::string session = cookie.substr(0, cookie.find(';'));

    auto list = Get("/api/registrations", session);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
    nlohmann::json j = nlohmann::json::parse(list->body);
    EXPECT_EQ(j["total"], 2);
    EXPECT_EQ(j["rows"][0]["last_name"], "Lindqvist-plain");                           // newest first
    // The name comes back unescaped because JSON is data; escaping for HTML is the business of
    // whoever writes it into a page.
    EXPECT_EQ(j["rows"][1]["first_name"], "<script>document.title='owned'</script>");  // JSON, not HTML

    httplib::Client out = Client();
    auto logout =
        out.Post("/logout", httplib::Headers{{"Cookie", session}}, "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(logout);
    EXPECT_EQ(logout->status, 303);
    EXPECT_NE(logout->get_header_value("Set-Cookie").find("Max-Age=0"), std::string::npos);
    // Sends the old cookie again on purpose. Max-Age=0 only asks the browser to forget it; the 401
    // shows that the server ended the session itself.
    auto after = Get("/api/registrations", session);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 401);
}

// The right password is refused during the lock as well, since accepting it would tell a guesser
// that the guess was correct. The client is the same throughout, and the lock goes by address.
TEST_F(Console, LocksOutAnAddressAfterRepeatedWrongPasswordsEvenForTheRightOne) {
    httplib::Client c = Client();
    for (int i = 0; i < 3; ++i) {  // two free, the third locks
        auto res =
            c.Post("/login", "password=guess" + std::to_string(i), "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        // The third failure still answers 401: it sets the lock, and the request after it is the
        // first to get 429.
        EXPECT_EQ(res->status, 401) << i;
    }
    auto locked = c.Post("/login", "password=maker%27s+secret+1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->status, 429);
    EXPECT_FALSE(locked->has_header("Set-Cookie"));
    // Retry-After is in whole seconds, so what is left of the 1500 ms is rounded up to 2. Rounding
    // down to 1 would invite a retry that is still locked out.
    EXPECT_EQ(locked->get_header_value("Retry-After"), "2");
    // Just past the 1500 ms lock. Lowering this below firstLockMs, or raising that without this,
    // makes the login below fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    auto later = c.Post("/login", "password=maker%27s+secret+1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(later);
    EXPECT_EQ(later->status, 303);
}

TEST_F(Console, WrongPasswordsSentAllAtOnceStillMeetTheLock) {
    // Two are free and the third locks: of eight sent together, the other
    // five find the lock, however the server's threads interleave them.
    std::vector<std::thread> senders;
    // Sized before the threads start and not resized later, so each thread writes its own element
    // and no mutex is needed.
    std::vector<int> status(8, 0);
    for (size_t i = 0; i < status.size(); ++i) {
        senders.emplace_back([this, i, &status] {
            httplib::Client c = Client();
            auto res = c.Post("/login", "password=guess", "application/x-www-form-urlencoded");
            // A request without an answer is noted as -1, which counts as neither 401 nor 429 and
            // so makes the totals below fall short.
            status[i] = res ? res->status : -1;
        });
    }
    // The joins come before the counting: until then a thread may still be writing its status.
    for (std::thread& t : senders) {
        t.join();
    }
    // Exactly three is the point: if the server checked the limit first and counted the failure
    // later, several threads could pass the check together and more than three would see 401. The
    // lock has to outlast the burst for the five to meet it.
    EXPECT_EQ(std::count(status.begin(), status.end(), 401), 3);
    EXPECT_EQ(std::count(status.begin(), status.end(), 429), 5);
}

// Each hostile value is checked twice, once for its raw form being absent and once for its escaped
// form being present. Absence alone would also hold if the page had dropped the field.
TEST_F(Console, WritesEveryReceivedFieldAsTextOnTheRecordPage) {
    std::string session = LogIn();
    auto page = Get("/record?receipt=1", session);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    const std::string& html = page->body;
    EXPECT_EQ(html.find("<script>document"), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;document.title=&#39;owned&#39;&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(html.find("&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
    EXPECT_NE(html.find("Tom &amp; Jerry&#39;s"), std::string::npos);
    // All the line's fields under their names.
    for (int n = 1; n <= RECORD_FIELD_COUNT; ++n) {
        // The ids count from 1, as the fields of the record line do, so the loop runs up to and
        // including RECORD_FIELD_COUNT.
        EXPECT_NE(html.find("id=\"field-" + std::to_string(n) + "\""), std::string::npos) << n;
    }
    EXPECT_NE(html.find("<th>ZIP or postal code</th>"), std::string::npos);
    EXPECT_NE(html.find("<th>code position 12</th>"), std::string::npos);
    // The only scripts are the console's own.
    size_t at = 0;
    int scripts = 0;
    // Walks through the script tags one by one. Stepping at forward by one after a match keeps
    // find from returning the same tag again. An inline script or a foreign source fits neither
    // allowed prefix and fails with its first 40 characters shown.
    while ((at = html.find("<script", at)) != std::string::npos) {
        const std::string chart = "<script src=\"/static/chart.js\"";
        const std::string own = "<script src=\"/static/console.js\"";
        EXPECT_TRUE(html.compare(at, chart.size(), chart) == 0 || html.compare(at, own.size(), own) == 0)
            << html.substr(at, 40);
        ++scripts;
        ++at;
    }
    EXPECT_EQ(scripts, 2);

    auto missing = Get("/record?receipt=99", session);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // Decodes to "1' OR true". It must be turned down as a malformed number with 400; a 404 would
    // mean it had been taken for a receipt and looked up.
    auto bad = Get("/record?receipt=1%27%20OR%20true", session);
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
}

// Covers the two headers that tie a request to the console: Host, which must name its own address,
// and Origin, which must not name another site.
TEST_F(Console, AnswersOnlyAsItsOwnAddressAndRefusesLoginsFromOtherSites) {
    httplib::Client c = Client();
    auto rebound = c.Get("/login", httplib::Headers{{"Host", "attacker.example:80"}});
    ASSERT_TRUE(rebound);
    EXPECT_EQ(rebound->status, 421);
    auto local = c.Get("/login", httplib::Headers{{"Host", "localhost:" + std::to_string(port)}});
    ASSERT_TRUE(local);
    EXPECT_EQ(local->status, 200);
    // The password is right, so only the Origin can be the cause of the 403, and no session may be
    // handed out with it.
    auto foreign = c.Post("/login", httplib::Headers{{"Origin", "http://attacker.example"}},
                          "password=maker%27s+secret+1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->status, 403);
    EXPECT_FALSE(foreign->has_header("Set-Cookie"));
    // Changes are POST only: a GET of the login or logout changes nothing.
    std::string session = LogIn();
    auto getLogout = Get("/logout", session);
    ASSERT_TRUE(getLogout);
    EXPECT_EQ(getLogout->status, 404);
    // The session still works, so the GET of the logout had no effect besides its 404.
    auto still = Get("/api/overview", session);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->status, 200);
}

TEST_F(Console, ExportsTheFilteredListAndServesTheChartScriptItself) {
    std::string session = LogIn();
    // The name filter matches "Lindqvist-plain" alone, which shows that the export applies the
    // same kind of filter as the list instead of writing out the whole store.
    auto full = Get("/export.csv?kind=full&name=plain", session);
    ASSERT_TRUE(full);
    ASSERT_EQ(full->status, 200);
    EXPECT_EQ(full->get_header_value("Content-Type").rfind("text/csv", 0), 0u);
    EXPECT_NE(full->get_header_value("Content-Disposition").find("registrations.csv"), std::string::npos);
    EXPECT_NE(full->body.find("Lindqvist-plain"), std::string::npos);
    EXPECT_EQ(full->body.find("owned"), std::string::npos);  // filtered out by name
    auto third = Get("/export.csv?kind=third-party", session);
    ASSERT_TRUE(third);
    ASSERT_EQ(third->status, 200);
    EXPECT_EQ(third->body.find("Lindqvist"), std::string::npos);  // no answer recorded: not shared
    // The phrase has to be there although no person is, so an empty body can't pass for a correct
    // export.
    EXPECT_NE(third->body.find("disclose to third parties"), std::string::npos);
    auto kind = Get("/export.csv?kind=everything", session);
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->status, 400);
    // Has the right shape but names a day that doesn't exist, so a check of digits and dashes
    // alone would let it through.
    auto badDate = Get("/api/registrations?from=2026-02-31", session);
    ASSERT_TRUE(badDate);
    EXPECT_EQ(badDate->status, 400);

    auto chart = Get("/static/chart.js", session);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->status, 200);
    // The size tells the whole library from a stub or an error page, and shows that the console
    // serves it itself.
    EXPECT_GT(chart->body.size(), 100000u);
    EXPECT_NE(chart->body.find("Chart"), std::string::npos);

    auto overview = Get("/api/overview", session);
    ASSERT_TRUE(overview);
    nlohmann::json o = nlohmann::json::parse(overview->body);
    EXPECT_EQ(o["registrations"], 2);
    EXPECT_EQ(o["with_hardware"], 2);
    EXPECT_EQ(o["per_day"]["labels"], nlohmann::json::array({"2026-12-23", "2026-12-24"}));
    EXPECT_EQ(o["shares"]["processor"]["labels"], nlohmann::json::array({"80586"}));
    // Both records come from SampleFields and share the processor, so they fall into one group
    // with a count of 2.
    EXPECT_EQ(o["shares"]["processor"]["counts"], nlohmann::json::array({2}));
}

// The record page's form records the maker's answer: refused from another
// site and without a session, refused with a reason for a bad receipt or
// answer, and otherwise kept as the maker's with who and when in the audit
// trail that the page then shows.
TEST_F(Console, RecordsTheAnswerOfAMailedCardFromTheRecordPageOnly) {
    // Two logins give two sessions alive at the same time. The second is there to show that a
    // token taken from one session's page is refused with the other's cookie.
    std::string cookie = LogIn();
    std::string other = LogIn();
    ASSERT_FALSE(cookie.empty());
    auto before = Get("/record?receipt=2", cookie);
    ASSERT_TRUE(before);
    std::string token = Hidden(before->body, "token");
    ASSERT_EQ(token.size(), 64u) << "the form carries the session's token";
    const std::string form = "application/x-www-form-urlencoded";
    const std::string self = Own();
    const std::string t = "&token=" + token;
    // Each case departs in one respect from the request that succeeds further down, so the status
    // can be put down to that one thing: 401 for no session, 403 for token or origin, 400 for a
    // malformed value and 404 for an absent receipt.
    struct Case {
        const char* what;
        std::string body;
        httplib::Headers headers;
        int status;
    } cases[] = {
        {"no token", "receipt=2&answer=yes", {{"Cookie", cookie}, {"Origin", self}}, 403},
        {"another session's token", "receipt=2&answer=yes" + t, {{"Cookie", other}, {"Origin", self}}, 403},
        {"another site",
         "receipt=2&answer=yes" + t,
         {{"Cookie", cookie}, {"Origin", "http://localhost:1"}},
         403},
        {"no session", "receipt=2&answer=yes" + t, {{"Origin", self}}, 401},
        {"another answer", "receipt=2&answer=maybe" + t, {{"Cookie", cookie}, {"Origin", self}}, 400},
        {"no answer", "receipt=2" + t, {{"Cookie", cookie}, {"Origin", self}}, 400},
        {"receipt 0", "receipt=0&answer=yes" + t, {{"Cookie", cookie}, {"Origin", self}}, 400},
        {"receipt not a number", "receipt=2x&answer=yes" + t, {{"Cookie", cookie}, {"Origin", self}}, 400},
        {"no such receipt", "receipt=9&answer=yes" + t, {{"Cookie", cookie}, {"Origin", self}}, 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        httplib::Client client = Client();
        auto res = client.Post("/record/disclosure", c.headers, c.body, form.c_str());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
    }
    // Looks in the store itself, not on a page, so a refusal that had answered correctly but
    // written something anyway would still be caught.
    std::vector<AuditEntry> trail;
    std::string error;
    ASSERT_TRUE(store->AuditTrail(2, &trail, &error));
    EXPECT_TRUE(trail.empty()) << "nothing refused was recorded";

    httplib::Client client = Client();
    auto res = client.Post("/record/disclosure", httplib::Headers{{"Cookie", cookie}, {"Origin", self}},
                           "receipt=2&answer=yes" + t, form.c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 303);
    EXPECT_EQ(res->get_header_value("Location"), "/record?receipt=2");
    // Checks what was kept: the answer, that it came from the maker and not from the registration
    // itself, and one line in the audit trail with the address it was typed in from.
    StoredRegistration r;
    bool found = false;
    ASSERT_TRUE(store->Get(2, &r, &found, &error));
    EXPECT_EQ(r.disclosure, DISCLOSURE_YES);
    EXPECT_EQ(r.discloseSource, "maker");
    ASSERT_TRUE(store->AuditTrail(2, &trail, &error));
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_EQ(trail[0].actor, "console:127.0.0.1");
    EXPECT_EQ(trail[0].detail, "yes");

    auto page = Get("/record?receipt=2", cookie);
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("<strong id=\"disclosure-answer\">Yes, typed in by the maker</strong>"),
              std::string::npos)
        << page->body;
    // The time is taken from the stored trail entry because the server sets it when it writes; the
    // test can't know it in advance.
    EXPECT_NE(page->body.find("<td>" + trail[0].at +
                              "</td><td>console:127.0.0.1</td><td>disclosure</td>"
                              "<td>yes</td>"),
              std::string::npos)
        << page->body;
    EXPECT_NE(page->body.find("<option value=\"yes\" selected>"), std::string::npos);
    auto listed = Get("/api/registrations", cookie);
    ASSERT_TRUE(listed);
    nlohmann::json rows = nlohmann::json::parse(listed->body)["rows"];
    // Newest first puts receipt 2 in row 0. Row 1 is the untouched receipt 1, whose empty source
    // shows that the answer went to one registration only.
    EXPECT_EQ(rows[0]["disclosure"], "yes");
    EXPECT_EQ(rows[0]["disclosure_source"], "maker");
    EXPECT_EQ(rows[1]["disclosure_source"], "");
}

// Raw bytes on one connection: every answer that came back, and whether
// the console closed the connection.
std::vector<HttpAnswer> Answers(unsigned short port, const std::string& bytes, bool* closed) {
    // A bare connection is used because these tests send bytes that an HTTP client library
    // wouldn't produce, and because they need to see more than one answer if the server gives more
    // than one.
    HttpTestConnection c;
    EXPECT_TRUE(c.Connect(port));
    c.Send(bytes);
    return ParseAnswers(c.ReadAll(600, closed));
}

// A request refused early may leave its body unread on the connection. If the server then read on,
// the body would be taken for the next request, so the test puts a complete request there and
// expects a single answer.
TEST_F(Console, NeverServesARequestSmuggledInsideAnotherOnesBody) {
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    // The word in the query is a marker: had the inner request been served, it could show up in
    // the log read at the end.
    const std::string inner = "GET /login?smuggled HTTP/1.1\r\n" + host + "\r\n";
    // States the true length of the body, so the framing is correct and the inner request is
    // plainly content. The outer request carries no cookie, which leads to the 401 when the host
    // is right.
    auto post = [&](const std::string& outerHost, const std::string& body) {
        return "POST /api/overview HTTP/1.1\r\n" + outerHost +
               "Content-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
               body;
    };
    // The inner request right after the outer head; then padded so that it
    // begins at byte 4096 of one write.
    std::string padded = post(host, inner);
    // The position is searched for instead of calculated, because padding also lengthens the
    // Content-Length digits. Going from a body of 999 to 1000 bytes moves the inner request by
    // two, one for the pad and one for the digit, so 4096 could be stepped over; the ASSERT below
    // guards against that.
    for (size_t pad = 0; padded.find("GET /login") < 4096; ++pad) {
        padded = post(host, std::string(pad, 'x') + inner);
    }
    ASSERT_EQ(padded.find("GET /login"), 4096u);
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    };
    const Case cases[] = {
        {"inner request as the body", post(host, inner), 401},
        {"outside the console's name", post("Host: rebind.test\r\n", inner), 421},
        {"inner request at byte 4096", padded, 401},
    };
    for (const Case& c : cases) {
        bool closed = false;
        std::vector<HttpAnswer> answers = Answers(port, c.bytes, &closed);
        // Two answers would mean that the inner GET had been served as well, whatever the first
        // status was.
        ASSERT_EQ(answers.size(), 1u) << c.what << ": the body was served as a request";
        EXPECT_EQ(answers[0].status, c.status) << c.what;
    }
    std::string logText = ReadWholeFile(scratch.Path("log"));
    EXPECT_EQ(logText.find("smuggled"), std::string::npos) << logText;
}

// When the end of a request can be read in two ways, the server must not pick one: it answers 400
// and closes, so nothing sent behind it on the same connection is interpreted.
TEST_F(Console, RefusesAmbiguousFramingWith400AndCloses) {
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    const std::string login =
        "POST /login HTTP/1.1\r\n" + host + "Content-Type: application/x-www-form-urlencoded\r\n";
    // 14 bytes, which is the Content-Length given below and the chunk size e in hexadecimal. The
    // password is wrong as well, so a login that did get through would leave "wrong password" in
    // the log.
    const std::string form = "password=guess";
    const std::string after = "GET /login HTTP/1.1\r\n" + host + "\r\n";  // must never be answered
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each entry ends with a second, well-formed request that would give a second answer if the
    // connection were kept. In "two lengths", for instance, a reader going by 0 would begin the
    // next request at the form, while one going by 14 would begin it after the form.
    const Case cases[] = {
        {"length and chunked",
         login + "Content-Length: 14\r\nTransfer-Encoding: chunked\r\n\r\n" + form + after},
        {"chunked alone", login + "Transfer-Encoding: chunked\r\n\r\ne\r\n" + form + "\r\n0\r\n\r\n" + after},
        {"two lengths", login + "Content-Length: 14\r\nContent-Length: 0\r\n\r\n" + form + after},
        {"two hosts", "GET /login HTTP/1.1\r\n" + host + "Host: rebind.test\r\n\r\n" + after},
        {"space before the colon",
         "GET /login HTTP/1.1\r\nHost : 127.0.0.1:" + std::to_string(port) + "\r\n\r\n" + after},
        {"folded line", "GET /login HTTP/1.1\r\n" + host + "X-A: 1\r\n 2\r\n\r\n" + after},
        {"bad request line", "GET /login  HTTP/1.1\r\n" + host + "\r\n" + after},
        {"bare line feeds", "GET /login HTTP/1.1\n" + host.substr(0, host.size() - 2) + "\n\n" + after},
    };
    for (const Case& c : cases) {
        bool closed = false;
        std::vector<HttpAnswer> answers = Answers(port, c.bytes, &closed);
        ASSERT_EQ(answers.size(), 1u) << c.what;
        EXPECT_EQ(answers[0].status, 400) << c.what;
        // The header announces the close and the flag below confirms that it took place; a client
        // told one thing and shown another could wait for nothing.
        EXPECT_EQ(answers[0].Field("Connection"), "close") << c.what;
        EXPECT_TRUE(closed) << c.what;
    }
    // None of them reached the login.
    EXPECT_EQ(ReadWholeFile(scratch.Path("log")).find("wrong password"), std::string::npos);
}

// Guards against unfinished requests each holding on to something a normal request needs, such as
// a thread. Held that way, enough slow clients would leave none for the GET.
TEST_F(Console, AnswersPromptlyWhileManyClientsSendTheirHeadsByTheByte) {
    // The long X-Slow header keeps the request unfinished: by the end a client has sent six bytes,
    // "GET /l", of more than two hundred.
    const std::string head = "GET /login HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                             "\r\n"
                             "X-Slow: " +
                             std::string(200, 's') + "\r\n\r\n";
    for (int slow : {14, 64}) {
        // Keeps the connections open together until the round is over; the next, larger round
        // starts with new ones.
        std::vector<std::unique_ptr<HttpTestConnection>> clients;
        for (int i = 0; i < slow; ++i) {
            clients.emplace_back(new HttpTestConnection);
            ASSERT_TRUE(clients.back()->Connect(port)) << i;
            clients.back()->Send(head.substr(0, 1));
        }
        // Each slow client goes on a byte at a time while a normal GET is
        // asked, several times over: it is answered before they are done.
        for (size_t at = 1; at < 6; ++at) {
            for (auto& c : clients) {
                c->Send(head.substr(at, 1));
            }
            // The steady clock isn't moved by changes to the system time, so the measured span can
            // be relied on.
            std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
            auto res = Get("/login", "");
            ASSERT_TRUE(res) << slow << " slow clients";
            EXPECT_EQ(res->status, 200);
            // Tighter than the client's read timeout of 10 seconds: an answer that arrives late
            // would pass the status check and has to be caught here.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2))
                << slow << " slow clients";
        }
    }
}

// Sets up its own server instead of using the fixture because it needs TLS credentials in the
// options before Start. With them the console listens on two ports, one in clear and one over TLS,
// and both are tested against the same password.
TEST(ConsoleTls, MarksTheCookieSecureAndTakesOnlyHttpsOriginsOverTls) {
    Scratch scratch;
    std::string error;
    std::unique_ptr<SqliteStore> store = SqliteStore::Open(scratch.Path("r.db"), true, &error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(WritePasswordFile(scratch.Path("pw"), HashConsolePassword(Password), &error)) << error;
    ASSERT_TRUE(MakeTestCertificate(scratch.Path("cert.pem"), scratch.Path("key.pem"), "console"));
    auto tls = std::make_shared<TlsCredentials>();
    ASSERT_TRUE(tls->Load(scratch.Path("cert.pem"), scratch.Path("key.pem"), &error)) << error;
    EventLog log(nullptr);
    ConsoleOptions o;
    o.port = 0;
    o.passwordFile = scratch.Path("pw");
    o.tls = tls;
    ConsoleServer console(o, *store, log);
    ASSERT_TRUE(console.Start(&error)) << error;
    ASSERT_NE(console.HttpsPort(), 0);

    // One login attempt: how it connects, the origin it claims, and what should come back. The
    // password is right in each, so a refusal comes from the origin.
    struct Case {
        const char* what;
        bool overTls;
        std::string origin;  // empty: none sent
        int status;
        bool secureCookie;
    };
    const std::string tlsHost = "127.0.0.1:" + std::to_string(console.HttpsPort());
    const std::string plainHost = "127.0.0.1:" + std::to_string(console.Port());
    const Case cases[] = {
        {"over TLS", true, "", 303, true},
        {"over TLS from its own page", true, "https://" + tlsHost, 303, true},
        {"over TLS from a page in clear", true, "http://" + tlsHost, 403, false},
        {"in clear", false, "", 303, false},
        {"in clear from its own page", false, "http://" + plainHost, 303, false},
    };
    for (const Case& c : cases) {
        HttpTestConnection connection;
        ASSERT_TRUE(c.overTls ? connection.ConnectTls(console.HttpsPort())
                              : connection.Connect(console.Port()))
            << c.what;
        std::string form = "password=maker%27s+secret+1";
        // Written by hand so that Host and Origin can be set independently of the connection. The
        // Host names the port actually connected to, because the console answers only as its own
        // address.
        connection.Send("POST /login HTTP/1.1\r\nHost: " + (c.overTls ? tlsHost : plainHost) + "\r\n" +
                        (c.origin.empty() ? "" : "Origin: " + c.origin + "\r\n") +
                        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                        std::to_string(form.size()) + "\r\n\r\n" + form);
        HttpAnswer a;
        ASSERT_TRUE(connection.ReadAnswer(&a)) << c.what;
        EXPECT_EQ(a.status, c.status) << c.what;
        std::string cookie = a.Field("Set-Cookie");
        // A refused login has no cookie at all, which counts as not secure, so the 403 case can
        // share this check with the others.
        EXPECT_EQ(!cookie.empty() && cookie.find("; Secure") != std::string::npos, c.secureCookie)
            << c.what << cookie;
        if (c.status == 303) {
            EXPECT_NE(cookie.find("; HttpOnly; SameSite=Strict"), std::string::npos) << c.what << cookie;
        }
    }
}

// Sessions are bound to the password they were opened with: replacing the file is enough to end
// them, without a restart and without a logout.
TEST_F(Console, ANewPasswordEndsEverySessionOfTheOldOneInTheRunningConsole) {
    std::string first = LogIn();
    std::string second = LogIn();
    auto before = Get("/api/overview", first);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->status, 200);
    // set-password writes the file; the running console was not told.
    std::string error;
    ASSERT_TRUE(WritePasswordFile(scratch.Path("pw"), HashConsolePassword("a new secret 2"), &error))
        << error;
    // Checks both sessions, and both kinds of answer: the API gives 401 while a page sends the
    // browser away with 303.
    for (const std::string& cookie : {first, second}) {
        auto after = Get("/api/overview", cookie);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->status, 401);
        auto page = Get("/", cookie);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 303);
    }
    httplib::Client c = Client();
    // The old password is now simply a wrong one. It counts as one failure, still within the two
    // free ones, so the login with the new password right after it isn't locked out.
    auto old = c.Post("/login", "password=maker%27s+secret+1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->status, 401);
    auto fresh = c.Post("/login", "password=a+new+secret+2", "application/x-www-form-urlencoded");
    ASSERT_TRUE(fresh);
    ASSERT_EQ(fresh->status, 303);
    std::string cookie = fresh->get_header_value("Set-Cookie");
    auto works = Get("/api/overview", cookie.substr(0, cookie.find(';')));
    ASSERT_TRUE(works);
    EXPECT_EQ(works->status, 200);
}

// The link is a second way in for someone who can write to the console's files, so it has to work
// when the password route is closed for the address, and it must work a single time.
TEST_F(Console, ALoginLinkLetsTheOwnerInOnceEvenWhileTheAddressIsLockedOut) {
    httplib::Client c = Client();
    // Brings about the lock; the right password is then tried to make sure it holds before the
    // link is used.
    for (int i = 0; i < 3; ++i) {
        c.Post("/login", "password=guess", "application/x-www-form-urlencoded");
    }
    auto locked = c.Post("/login", "password=maker%27s+secret+1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(locked);
    ASSERT_EQ(locked->status, 429);

    std::string token;
    std::string error;
    // The token is created through the folder derived from the password file's path, not through
    // the server, so the running console has to find it there by itself.
    ASSERT_TRUE(CreateLoginLink(LoginLinkFolder(scratch.Path("pw")), std::time(nullptr), &token, &error))
        << error;
    // Fetching the link (a preview, a prefetch) only shows a button.
    for (int i = 0; i < 2; ++i) {
        auto page = Get("/login-link?token=" + token, "");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_FALSE(page->has_header("Set-Cookie"));
        EXPECT_EQ(Hidden(page->body, "token"), token);
    }
    // A refusal because of the origin must not use up the token: the next post sends the same one
    // and has to succeed.
    auto foreign = PostForm("/login-link", "", "token=" + token, "http://localhost:8000");
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->status, 403);
    EXPECT_FALSE(foreign->has_header("Set-Cookie"));

    auto in = PostForm("/login-link", "", "token=" + token, Own());
    ASSERT_TRUE(in);
    ASSERT_EQ(in->status, 303);
    std::string cookie = in->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly; SameSite=Strict"), std::string::npos) << cookie;
    auto works = Get("/api/overview", cookie.substr(0, cookie.find(';')));
    ASSERT_TRUE(works);
    EXPECT_EQ(works->status, 200);

    // The same request as the one that just succeeded. Refusing it shows that the token was spent
    // by its first use.
    auto again = PostForm("/login-link", "", "token=" + token, Own());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 403);
    EXPECT_FALSE(again->has_header("Set-Cookie"));
    auto made = PostForm("/login-link", "", "token=" + std::string(64, '0'), Own());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->status, 403);
    EXPECT_EQ(ReadWholeFile(scratch.Path("log")).find(token), std::string::npos);  // never logged
}

// Deleting takes two steps: a GET shows a confirmation page with the session's token in its form,
// and a POST carrying that token does the work. The test tries the POST with one thing wrong at a
// time, then correctly.
TEST_F(Console, DeletesARegistrationOnlyThroughItsOwnConfirmationFormAndKeepsAnAuditLine) {
    std::string session = LogIn();
    std::string other = LogIn();
    auto confirm = Get("/record/delete?receipt=1&name=tom&page=1", session);
    ASSERT_TRUE(confirm);
    ASSERT_EQ(confirm->status, 200);
    std::string token = Hidden(confirm->body, "token");
    ASSERT_EQ(token.size(), 64u);
    EXPECT_EQ(Hidden(confirm->body, "name"), "tom");                       // the list's place, kept
    EXPECT_EQ(confirm->body.find("<script>document"), std::string::npos);  // the name, escaped

    // Each case breaks one part of the deletion that follows. They run first because they need
    // registration 1 to be still there.
    struct Refused {
        const char* what;
        std::string cookie;
        std::string body;
        std::string origin;
        int status;
    } refused[] = {
        {"no token", session, "receipt=1", Own(), 403},
        {"another session's token", other, "receipt=1&token=" + token, Own(), 403},
        {"another site", session, "receipt=1&token=" + token, "http://localhost:9999", 403},
        {"no session", "", "receipt=1&token=" + token, Own(), 401},
        {"a bad receipt", session, "receipt=1%20OR%201&token=" + token, Own(), 400},
        {"no such receipt", session, "receipt=77&token=" + token, Own(), 404},
    };
    for (const Refused& r : refused) {
        auto res = PostForm("/record/delete", r.cookie, r.body, r.origin);
        ASSERT_TRUE(res) << r.what;
        EXPECT_EQ(res->status, r.status) << r.what;
        // Asked after each refusal and not once at the end, so a case that deleted despite its
        // error status is named by the failure message.
        auto still = Get("/api/registrations/1", session);
        ASSERT_TRUE(still);
        EXPECT_EQ(still->status, 200) << r.what;
    }
    // The posted place in the list is carried into the redirect except for the page: name=tom
    // stays, page=3 is dropped, because the list is now one shorter and that page may not exist
    // any more.
    auto done = PostForm("/record/delete", session, "receipt=1&token=" + token + "&name=tom&page=3", Own());
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, 303);
    EXPECT_EQ(done->get_header_value("Location"), "/?deleted=1&name=tom");  // back to the list's first page
    auto gone = Get("/api/registrations/1", session);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, 404);
    auto page = Get("/record?receipt=1", session);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 404);
    // The status is the same 404 as for a receipt that was never given out; the wording is what
    // tells the reader that this one did exist.
    EXPECT_NE(page->body.find("has been deleted"), std::string::npos);
    std::string logText = ReadWholeFile(scratch.Path("log"));
    // The log names the receipt and who deleted it, but not the person: the check below makes sure
    // that the deleted record's first name doesn't live on there.
    EXPECT_NE(logText.find("registration 1 deleted by console:127.0.0.1"), std::string::npos) << logText;
    EXPECT_EQ(logText.find("owned"), std::string::npos) << logText;
}

TEST_F(Console, TheRecordPageSaysTheCodesInWordsAndLeadsToItsNeighboursInTheList) {
    // A third record puts receipt 2 in the middle of the list, so that it has a neighbour on both
    // sides.
    Add(SampleFields("-third"), "2026-12-25T01:00:00Z");
    std::string session = LogIn();
    // The page is given the list's settings in its address because neighbours depend on them:
    // another sort order or filter gives other neighbours.
    auto page = Get("/record?receipt=2&per-page=1&sort=receipt&order=desc", session);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    const std::string& html = page->body;
    // Pairs a field's number with the words expected beside its value. The code fields are counted
    // from RECORD_CODE_FIRST, so adding 2 gives the third code, the processor, shown as 80586.
    struct Meaning {
        int field;
        const char* words;
    } meanings[] = {{RecordFieldNumber("sound_card"), "Roland"},
                    {RECORD_CODE_FIRST, "Male"},
                    {RECORD_CODE_FIRST + 1, "Not asked"},
                    {RECORD_CODE_FIRST + 2, "80586"},
                    {RECORD_CODE_FIRST + 3, "No coprocessor"},
                    {RECORD_CODE_FIRST + 4, "Monochrome CGA"},
                    {RECORD_CODE_FIRST + 5, "3 fixed disks"},
                    {RECORD_CODE_FIRST + 6, "2 floppy drives"},
                    {RECORD_CODE_FIRST + 7, "0 serial ports"},
                    {RECORD_CODE_FIRST + 8, "3 parallel ports"},
                    {RECORD_CODE_FIRST + 9, "Mouse: None"},
                    {RECORD_CODE_FIRST + 10, "Hardware information included"},
                    {RECORD_CODE_FIRST + 11, "9 or more CD drives"},
                    {RecordFieldNumber("first_name"), ""}};
    for (const Meaning& m : meanings) {
        // The whole cell is compared, closing tag included, so extra text would fail too. For
        // first_name the cell has to be empty: its value already is plain text and needs no
        // explanation.
        std::string cell = "<td id=\"meaning-" + std::to_string(m.field) + "\">" + m.words + "</td>";
        EXPECT_NE(html.find(cell), std::string::npos) << cell;
    }
    // Newest first, one to a page: receipt 2 is on page 2, between 3 and 1.
    EXPECT_NE(
        html.find(
            "id=\"record-newer\" href=\"/record?receipt=3&amp;sort=receipt&amp;order=desc&amp;per-page=1\""),
        std::string::npos)
        << html;
    EXPECT_NE(html.find("id=\"record-older\" href=\"/record?receipt=1&amp;"), std::string::npos);
    EXPECT_NE(
        html.find("id=\"record-back\" href=\"/?sort=receipt&amp;order=desc&amp;page=2&amp;per-page=1\""),
        std::string::npos)
        << html;
    EXPECT_NE(html.find("<time class=\"local-time\" datetime=\"2026-12-24T01:00:00Z\">"), std::string::npos);
    // Filtered to its own name, it has no neighbours.
    auto alone = Get("/record?receipt=2&name=plain", session);
    // The address also lacks the per-page and sort settings used above, so the name filter is what
    // leaves receipt 2 alone in its list.
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->body.find("record-newer"), std::string::npos);
    EXPECT_EQ(alone->body.find("record-older"), std::string::npos);

    auto one = Get("/record.csv?receipt=1", session);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->status, 200);
    EXPECT_NE(one->get_header_value("Content-Disposition").find("registration-1.csv"), std::string::npos);
    EXPECT_EQ(std::count(one->body.begin(), one->body.end(), '\n'), 2);  // the header and one row
    EXPECT_EQ(one->body.find("Lindqvist-plain"), std::string::npos);
    // The ampersand and apostrophe stand unescaped here, unlike on the page, because a CSV file
    // isn't HTML.
    EXPECT_NE(one->body.find("Tom & Jerry's"), std::string::npos);
    auto missing = Get("/record.csv?receipt=9", session);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

// The same unknown path is asked for with and without a session: logged in it gives a 404 page in
// the console's own style, logged out it redirects like a page that exists.
TEST_F(Console, AnswersUnknownPagesWithAPageOfItsOwnAndTheIconWithoutLogin) {
    std::string session = LogIn();
    auto unknown = Get("/no/such/page", session);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_NE(unknown->body.find("id=\"not-found\""), std::string::npos);
    EXPECT_NE(unknown->get_header_value("Content-Security-Policy").find("default-src 'self'"),
              std::string::npos);
    auto outside = Get("/no/such/page", "");
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->status, 303);  // nothing said about what exists
    // A browser asks for the icon while showing the login page, so it has to be served without a
    // cookie. Both paths give SVG, whatever the .ico ending suggests.
    for (const char* icon : {"/favicon.ico", "/static/favicon.svg"}) {
        auto res = Get(icon, "");
        ASSERT_TRUE(res) << icon;
        EXPECT_EQ(res->status, 200) << icon;
        EXPECT_EQ(res->get_header_value("Content-Type"), "image/svg+xml") << icon;
        // SVG may contain scripts, so the icon is checked for being a plain drawing.
        EXPECT_EQ(res->body.find("<script"), std::string::npos);
    }
}

TEST_F(Console, TheApiSortsPicksProductsGivesItsReasonsAndCountsAChosenRange) {
    std::string session = LogIn();
    auto sorted = Get("/api/registrations?sort=last_name&order=asc", session);
    ASSERT_TRUE(sorted);
    nlohmann::json j = nlohmann::json::parse(sorted->body);
    EXPECT_EQ(j["sort"], "last_name");
    EXPECT_EQ(j["order"], "asc");
    // The double quote is 0x22 and L is 0x4C, so in ascending order the record with markup comes
    // first, the reverse of the default order by time.
    EXPECT_EQ(j["rows"][0]["receipt"], 1);  // "\"><img" before "Lindqvist-plain"
    // Pairs a bad query with the exact text of its error. Programs and people rely on the wording
    // to find out which parameter was wrong, so changing it in the server means changing it here.
    struct Bad {
        const char* query;
        const char* reason;
    } bad[] = {{"/api/registrations?sort=record", "sort must be one of the list's columns"},
               {"/api/registrations?from=2026-02-31", "from must be a date YYYY-MM-DD"},
               {"/api/overview?to=soon", "to must be a date YYYY-MM-DD"}};
    for (const Bad& b : bad) {
        auto res = Get(b.query, session);
        ASSERT_TRUE(res) << b.query;
        EXPECT_EQ(res->status, 400) << b.query;
        EXPECT_EQ(nlohmann::json::parse(res->body)["error"], b.reason) << b.query;
    }
    // The product is stored as DMO, so both records being found shows that the filter ignores
    // case.
    auto lower = Get("/api/registrations?product=dmo", session);
    ASSERT_TRUE(lower);
    EXPECT_EQ(nlohmann::json::parse(lower->body)["total"], 2);
    auto products = Get("/api/products", session);
    ASSERT_TRUE(products);
    EXPECT_EQ(nlohmann::json::parse(products->body)["products"],
              nlohmann::json::parse(R"([{"product": "DMO", "count": 2}])"));

    // Both ends of the range count. The 22nd has no registrations yet appears with 0, so a chart
    // drawn from these lists has no gap in its days.
    auto range = Get("/api/overview?from=2026-12-22&to=2026-12-24", session);
    ASSERT_TRUE(range);
    nlohmann::json o = nlohmann::json::parse(range->body);
    EXPECT_EQ(o["registrations"], 2);
    EXPECT_EQ(o["per_day"]["labels"], nlohmann::json::array({"2026-12-22", "2026-12-23", "2026-12-24"}));
    EXPECT_EQ(o["per_day"]["counts"], nlohmann::json::array({0, 1, 1}));
    // With from and to the same, the range is that one whole day: it takes in receipt 2, received
    // at 01:00 on the 24th, and leaves out the one from the 23rd.
    auto later = Get("/api/overview?from=2026-12-24&to=2026-12-24", session);
    ASSERT_TRUE(later);
    EXPECT_EQ(nlohmann::json::parse(later->body)["registrations"], 1);
}

// A console without a password would be open to whoever reaches the port, so Start must fail
// instead of running unprotected.
TEST(ConsoleStart, RefusesToRunWithoutAPassword) {
    Scratch scratch;
    std::string error;
    std::unique_ptr<SqliteStore> store = SqliteStore::Open(scratch.Path("r.db"), true, &error);
    ASSERT_TRUE(store);
    EventLog log(nullptr);
    ConsoleOptions o;
    o.port = 0;
    // A path in the scratch folder where no file was written, so the password file is missing.
    o.passwordFile = scratch.Path("none");
    ConsoleServer console(o, *store, log);
    EXPECT_FALSE(console.Start(&error));
    // The message has to name the set-password command, so that whoever starts the console learns
    // how to put it right.
    EXPECT_NE(error.find("set-password"), std::string::npos) << error;
}

}  // namespace
