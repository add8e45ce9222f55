// The registration endpoint served for real on loopback, asked over raw
// sockets: a record stored once with its receipt, and every request it must
// turn away, each with its status and the session's error code, with
// nothing stored; the deadlines; the addresses a proxy forwards.
#include <gtest/gtest.h>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "caller_count.h"
#include "event_log.h"
#include "http_routes.h"
#include "http_server.h"
#include "http_test_client.h"
#include "receiver_metrics.h"
#include "registration_endpoint.h"
#include "sample_record.h"
#include "scratch.h"
#include "sqlite_store.h"
#include "store_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

// A store whose every Store fails, as a full disk would.
class FailingStore : public RegistrationStore {
public:
    StoreOutcome Store(const IncomingRecord&) override {
        StoreOutcome o;
        o.result = STORE_FAILED;
        o.error = "disk full";
        return o;
    }
    bool List(uint32_t, const std::function<bool(const StoredRegistration&)>&, std::string*) override {
        return true;
    }
};

// A store that holds every record until it is let go, then stores it in
// inner: a commit that takes as long as the test wants.
class HeldStore : public RegistrationStore {
public:
    explicit HeldStore(RegistrationStore& wrapped) : inner(wrapped) {}
    StoreOutcome Store(const IncomingRecord& record) override {
        std::unique_lock<std::mutex> lock(mutex);
        ++waiting;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
        return inner.Store(record);
    }
    bool List(uint32_t from, const std::function<bool(const StoredRegistration&)>& each,
              std::string* error) override {
        return inner.List(from, each, error);
    }
    // Waits until a record is held (false after a few seconds).
    bool WaitUntilHolding() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [this] { return waiting > 0; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }

private:
    RegistrationStore& inner;
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0;
    bool released = false;
};

class Endpoint : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        store = SqliteStore::Open(scratch.Path("r.db"), true, &error);
        ASSERT_TRUE(store) << error;
        policy.products = {"DMO", "ABC"};
    }
    void TearDown() override { Stop(); }

    // Serves on two listeners: one alone, one behind a proxy at 127.0.0.1.
    void Start(RegistrationStore* replacement = nullptr) {
        logFile = std::fopen(scratch.Path("log").c_str(), "w");
        log.reset(new EventLog(logFile));
        writer.reset(new StoreWriter(replacement != nullptr ? *replacement : *store, *log));
        endpoint.reset(new RegistrationEndpoint(policy, *writer, *log, callers.get()));
        server.reset(new HttpServer(*log, nullptr, 2, 2));
        HttpListenerOptions options;
        options.headMs = 600;
        options.bodyMs = 600;
        options.admit = admit;
        options.leave = leave;
        endpoint->Attach(&options);
        std::string error;
        int direct = server->Listen(options, &error);
        ASSERT_GE(direct, 0) << error;
        options.trustedProxies = {"127.0.0.1"};
        int proxied = server->Listen(options, &error);
        ASSERT_GE(proxied, 0) << error;
        server->Start();
        port = server->Port(direct);
        proxiedPort = server->Port(proxied);
    }
    void Stop() {
        server.reset();
        endpoint.reset();
        writer.reset();
        log.reset();
        if (logFile != nullptr) {
            std::fclose(logFile);
            logFile = nullptr;
        }
    }

    std::vector<StoredRegistration> Rows() {
        std::vector<StoredRegistration> rows;
        std::string error;
        store->List(
            0,
            [&rows](const StoredRegistration& r) {
                rows.push_back(r);
                return true;
            },
            &error);
        return rows;
    }

    Scratch scratch;
    std::unique_ptr<SqliteStore> store;
    SessionPolicy policy;
    std::function<bool(const std::string&)> admit;
    std::function<void(const std::string&)> leave;
    std::FILE* logFile = nullptr;
    std::unique_ptr<EventLog> log;
    std::unique_ptr<CallerCount> callers;
    std::unique_ptr<StoreWriter> writer;
    std::unique_ptr<RegistrationEndpoint> endpoint;
    std::unique_ptr<HttpServer> server;
    unsigned short port = 0;
    unsigned short proxiedPort = 0;
};

TEST_F(Endpoint, StoresANewRecordWith201AndTheSameBytesAgainWith200AndTheFirstReceipt) {
    Start();
    const std::string record = SampleRecord();
    HttpAnswer first = Exchange(port, RegistrationRequest(record));
    ASSERT_EQ(first.status, 201) << first.body;
    EXPECT_EQ(first.body, "ACK 1\r\n");
    EXPECT_EQ(first.Field("Tallyform-Receipt"), "1");
    EXPECT_EQ(first.Field("Tallyform-Protocol"), "1");
    EXPECT_EQ(first.Field("Content-Type").rfind("text/plain", 0), 0u);
    EXPECT_FALSE(first.Has("Tallyform-Error"));

    // Again, kept alive on one connection, the second in absolute form.
    HttpTestConnection c;
    ASSERT_TRUE(c.Connect(port));
    std::string absolute = RegistrationRequest(record);
    absolute.replace(0, std::string("POST /v1").size(), "POST https://127.0.0.1:8443/v1");
    ASSERT_TRUE(c.Send(RegistrationRequest(record) + absolute));
    for (int i = 0; i < 2; ++i) {
        HttpAnswer again;
        ASSERT_TRUE(c.ReadAnswer(&again)) << i;
        EXPECT_EQ(again.status, 200) << i;
        EXPECT_EQ(again.body, "ACK 1\r\n") << i;
        EXPECT_EQ(again.Field("Tallyform-Receipt"), "1") << i;
    }
    std::vector<StoredRegistration> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].record, record);
    EXPECT_EQ(rows[0].product, "DMO");
    EXPECT_EQ(rows[0].peer.rfind("127.0.0.1:", 0), 0u) << rows[0].peer;
    std::string logText = ReadWholeFile(scratch.Path("log"));
    EXPECT_NE(logText.find(" DMO stored receipt 1"), std::string::npos) << logText;
    EXPECT_NE(logText.find(" DMO duplicate receipt 1"), std::string::npos) << logText;
}

// Tallyform-Disclosure with protocol 2 is stored as the player's answer,
// as a DISCLOSE line of a session is; without it, or with protocol 1, the
// answer stays unknown; the same bytes again keep the first answer.
TEST_F(Endpoint, StoresTheDisclosureHeaderAsThePlayersAnswer) {
    Start();
    struct Case {
        const char* what;
        std::string tag;
        std::string extra;
        long version;
        int status;
        int disclosure;
        const char* source;
    } cases[] = {
        {"yes", "-y", "Tallyform-Disclosure: yes\r\n", 2, 201, DISCLOSURE_YES, "player"},
        {"no", "-n", "Tallyform-Disclosure: no\r\n", 2, 201, DISCLOSURE_NO, "player"},
        {"none, protocol 2", "-u2", "", 2, 201, DISCLOSURE_UNKNOWN, ""},
        {"none, protocol 1", "-u1", "", 1, 201, DISCLOSURE_UNKNOWN, ""},
        {"yes again, now no", "-y", "Tallyform-Disclosure: no\r\n", 2, 200, DISCLOSURE_YES, "player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string record = JoinRecord(SampleFields(c.tag));
        HttpAnswer answer = Exchange(port, RegistrationRequest(record, "DMO", c.extra, c.version));
        ASSERT_EQ(answer.status, c.status) << answer.body;
        EXPECT_EQ(answer.Field("Tallyform-Protocol"), std::to_string(c.version));
        for (const StoredRegistration& row : Rows()) {
            if (row.record == record) {
                EXPECT_EQ(row.disclosure, c.disclosure);
                EXPECT_EQ(row.discloseSource, c.source);
                EXPECT_EQ(row.discloseAt, c.disclosure == DISCLOSURE_UNKNOWN ? "" : row.received);
            }
        }
    }
    EXPECT_EQ(Rows().size(), 4u);
}

TEST_F(Endpoint, WaitsForTheBodyAfterAnsweringContinue) {
    Start();
    const std::string record = SampleRecord();
    std::string request = RegistrationRequest(record, "DMO", "Expect: 100-continue\r\n");
    std::string head = request.substr(0, request.size() - record.size());
    HttpTestConnection c;
    ASSERT_TRUE(c.Connect(port));
    ASSERT_TRUE(c.Send(head));
    std::string interim = c.ReadAll(300);
    EXPECT_EQ(interim, "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(c.Send(record));
    HttpAnswer answer;
    ASSERT_TRUE(c.ReadAnswer(&answer));
    EXPECT_EQ(answer.status, 201);
}

TEST_F(Endpoint, RefusesEachBadRequestWithItsStatusAndCodeAndStoresNothing) {
    Start();
    const std::string record = SampleRecord();
    const std::string head = "Host: 127.0.0.1\r\nTallyform-Protocol: 1\r\nTallyform-Product: DMO\r\n";
    std::string manyFields;
    for (int i = 0; i < 64; ++i) {
        manyFields += "X-" + std::to_string(i) + ": v\r\n";
    }
    struct Case {
        const char* what;
        std::string request;
        int status;
        int code;
    };
    const Case cases[] = {
        {"wrong path", "POST /v1/registration HTTP/1.1\r\n" + head + "Content-Length: 5\r\n\r\nhello", 404,
         400},
        {"wrong method", "GET /v1/registrations HTTP/1.1\r\n" + head + "\r\n", 405, 400},
        {"PUT", "PUT /v1/registrations HTTP/1.1\r\n" + head + "Content-Length: 5\r\n\r\nhello", 405, 400},
        {"no length", "POST /v1/registrations HTTP/1.1\r\n" + head + "\r\n" + record, 411, 410},
        {"empty body", "POST /v1/registrations HTTP/1.1\r\n" + head + "Content-Length: 0\r\n\r\n", 400, 410},
        {"body over 4096",
         "POST /v1/registrations HTTP/1.1\r\n" + head + "Content-Length: 4097\r\n\r\n" +
             std::string(4097, 'x'),
         413, 410},
        {"huge announced body",
         "POST /v1/registrations HTTP/1.1\r\n" + head + "Content-Length: 18446744073709551616\r\n\r\n", 413,
         410},
        {"chunked",
         "POST /v1/registrations HTTP/1.1\r\n" + head + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400,
         400},
        {"chunked with length", RegistrationRequest(record, "DMO", "Transfer-Encoding: chunked\r\n"), 400,
         400},
        {"two lengths", RegistrationRequest(record, "DMO", "Content-Length: 4\r\n"), 400, 400},
        {"two hosts", RegistrationRequest(record, "DMO", "Host: rebind.test\r\n"), 400, 400},
        {"space before colon", RegistrationRequest(record, "DMO", "Tallyform-Disclosure : yes\r\n"), 400,
         400},
        {"folded line", RegistrationRequest(record, "DMO", "X-A: 1\r\n 2\r\n"), 400, 400},
        {"bare line feeds", "POST /v1/registrations HTTP/1.1\nHost: a\n\n", 400, 400},
        {"not HTTP", "TFRP 1 DMO\r\n\r\n", 400, 400},
        {"head over 8 KiB", RegistrationRequest(record, "DMO", "X-Pad: " + std::string(8200, 'p') + "\r\n"),
         431, 400},
        {"65 fields", RegistrationRequest(record, "DMO", manyFields), 431, 400},
        {"no protocol field",
         "POST /v1/registrations HTTP/1.1\r\nHost: a\r\nTallyform-Product: DMO\r\n"
         "Content-Length: " +
             std::to_string(record.size()) + "\r\n\r\n" + record,
         400, 400},
        {"protocol not a number",
         RegistrationRequest(record, "DMO", "", 1)
             .replace(RegistrationRequest(record).find("Protocol: 1"), 11, "Protocol: x"),
         400, 400},
        {"no product field",
         "POST /v1/registrations HTTP/1.1\r\nHost: a\r\nTallyform-Protocol: 1\r\n"
         "Content-Length: " +
             std::to_string(record.size()) + "\r\n\r\n" + record,
         400, 400},
        {"product with a space", RegistrationRequest(record, "D MO"), 400, 400},
        {"disclosure in version 1", RegistrationRequest(record, "DMO", "Tallyform-Disclosure: yes\r\n"), 400,
         400},
        {"disclosure neither yes nor no",
         RegistrationRequest(record, "DMO", "Tallyform-Disclosure: maybe\r\n", 2), 400, 400},
        {"product not served", RegistrationRequest(record, "XYZ"), 403, 401},
        {"record malformed", RegistrationRequest("hello\r\n"), 422, 412},
        {"record of another product", RegistrationRequest(record, "ABC"), 422, 413},
    };
    for (const Case& c : cases) {
        HttpTestConnection connection;
        ASSERT_TRUE(connection.Connect(port)) << c.what;
        connection.Send(c.request);
        bool closed = false;
        std::vector<HttpAnswer> answers = ParseAnswers(connection.ReadAll(3000, &closed));
        ASSERT_EQ(answers.size(), 1u) << c.what;
        const HttpAnswer& a = answers[0];
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body;
        EXPECT_EQ(a.Field("Tallyform-Error"), std::to_string(c.code)) << c.what;
        EXPECT_EQ(a.body.rfind("ERR " + std::to_string(c.code) + " ", 0), 0u) << c.what << ": " << a.body;
        EXPECT_EQ(a.body.substr(a.body.size() - 2), "\r\n") << c.what;
        EXPECT_FALSE(a.Field("Tallyform-Protocol").empty()) << c.what;
        EXPECT_FALSE(a.Has("Tallyform-Receipt")) << c.what;
        if (c.status == 405) {
            EXPECT_EQ(a.Field("Allow"), "POST") << c.what;
        }
        EXPECT_TRUE(closed) << c.what << ": the connection stays open";
        EXPECT_TRUE(Rows().empty()) << c.what;
    }
}

TEST_F(Endpoint, AnswersAVersionNotServedWithTheSessionsCode) {
    policy.versionMin = 2;
    Start();
    HttpAnswer a = Exchange(port, RegistrationRequest(SampleRecord()));
    EXPECT_EQ(a.status, 400);
    EXPECT_EQ(a.Field("Tallyform-Error"), "402");
    EXPECT_TRUE(Rows().empty());
}

TEST_F(Endpoint, TellsAPeerOverItsLimitToComeBackLater) {
    // One connection per address at a time.
    std::mutex mutex;
    std::map<std::string, int> open;
    admit = [&](const std::string& address) {
        std::lock_guard<std::mutex> lock(mutex);
        if (open[address] >= 1) {
            return false;
        }
        ++open[address];
        return true;
    };
    leave = [&](const std::string& address) {
        std::lock_guard<std::mutex> lock(mutex);
        --open[address];
    };
    Start();
    auto refusedAtOnce = [&](const std::string& what) {
        HttpTestConnection c;
        ASSERT_TRUE(c.Connect(port)) << what;
        bool closed = false;
        std::vector<HttpAnswer> answers = ParseAnswers(c.ReadAll(3000, &closed));  // sends nothing
        ASSERT_EQ(answers.size(), 1u) << what;
        EXPECT_EQ(answers[0].status, 429) << what;
        EXPECT_EQ(answers[0].Field("Retry-After"), "5") << what;
        EXPECT_EQ(answers[0].Field("Tallyform-Error"), "429") << what;
        EXPECT_EQ(answers[0].body.rfind("ERR 429 ", 0), 0u) << what;
        EXPECT_TRUE(closed) << what;
    };
    {
        HttpTestConnection first;
        ASSERT_TRUE(first.Connect(port));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        refusedAtOnce("a second connection");
        refusedAtOnce("a third one");
    }
    // The first gone, a try later is served.
    HttpAnswer later;
    for (int i = 0; i < 50 && later.status != 201; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        later = Exchange(port, RegistrationRequest(SampleRecord()));
    }
    EXPECT_EQ(later.status, 201);
    EXPECT_EQ(Rows().size(), 1u);
    // The server calls leave as its connections close: stopped while the
    // counts it uses still exist.
    Stop();
}

TEST_F(Endpoint, AnswersWhileRecordsWaitForTheStoreAndLimitsEachForwardedClient) {
    // Two requests at a time per client; the store holds every record.
    callers.reset(new CallerCount(2));
    HeldStore held(*store);
    Start(&held);
    const std::string record = SampleRecord();
    auto forwarded = [&](const std::string& client) {
        return RegistrationRequest(record, "DMO", "X-Forwarded-For: " + client + "\r\n");
    };
    // More records wait for the store than the server has workers (two).
    std::vector<std::unique_ptr<HttpTestConnection>> waiting;
    for (const char* client : {"198.51.100.1", "198.51.100.1", "198.51.100.2"}) {
        waiting.emplace_back(new HttpTestConnection);
        ASSERT_TRUE(waiting.back()->Connect(proxiedPort));
        ASSERT_TRUE(waiting.back()->Send(forwarded(client)));
        if (waiting.size() == 1) {
            ASSERT_TRUE(held.WaitUntilHolding());
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Meanwhile a third one of the first client is turned away at once, one
    // of another client is still counted apart, and a refusal needs no store.
    HttpAnswer busy = Exchange(proxiedPort, forwarded("198.51.100.1"), 2000);
    EXPECT_EQ(busy.status, 429) << busy.body;
    EXPECT_EQ(busy.Field("Tallyform-Error"), "429");
    EXPECT_EQ(busy.Field("Retry-After"), "5");
    HttpAnswer wrongPath = Exchange(port, "GET /elsewhere HTTP/1.1\r\nHost: a\r\n\r\n", 2000);
    EXPECT_EQ(wrongPath.status, 404);
    EXPECT_TRUE(Rows().empty());  // nothing counts as stored before the commit

    held.Release();
    int created = 0;
    for (auto& c : waiting) {
        HttpAnswer a;
        ASSERT_TRUE(c->ReadAnswer(&a));
        EXPECT_TRUE(a.status == 201 || a.status == 200) << a.status << " " << a.body;
        EXPECT_EQ(a.Field("Tallyform-Receipt"), "1");
        created += a.status == 201 ? 1 : 0;
    }
    EXPECT_EQ(created, 1);
    EXPECT_EQ(Rows().size(), 1u);
    // Their answers gave the client's slots back.
    waiting.clear();
    HttpAnswer later = Exchange(proxiedPort, forwarded("198.51.100.1"));
    EXPECT_EQ(later.status, 200) << later.body;
    Stop();  // before the held store goes
}

// The records that came while a commit ran go in the next one together:
// the metrics see each group commit once, with its number of records, and
// every sender gets its outcome only after its commit.
TEST(GroupCommit, IsObservedOnceWithItsRecordsAndAnswersEachRecordAfterIt) {
    Scratch scratch;
    std::string error;
    std::unique_ptr<SqliteStore> inner = SqliteStore::Open(scratch.Path("g.db"), true, &error);
    ASSERT_TRUE(inner) << error;
    HeldStore held(*inner);
    std::FILE* logFile = std::fopen(scratch.Path("log").c_str(), "w");
    ASSERT_NE(logFile, nullptr);
    asio::io_context io;
    auto work = asio::make_work_guard(io);
    std::thread runner([&io] { io.run(); });
    MetricsSnapshot before = ProcessMetrics().Snapshot();
    std::vector<std::string> records = {SampleRecord("-1"), SampleRecord("-2"), SampleRecord("-3")};
    std::mutex mutex;
    std::vector<StoreOutcome> outcomes;
    {
        EventLog log(logFile);
        StoreWriter writer(held, log);
        auto submit = [&](const std::string& record) {
            IncomingRecord in{record.data(), record.size(), "DMO", "127.0.0.1:9", "2026-12-24T00:00:00Z"};
            writer.Submit(in, "127.0.0.1", io.get_executor(), [&](const StoreOutcome& o) {
                std::lock_guard<std::mutex> lock(mutex);
                outcomes.push_back(o);
            });
        };
        submit(records[0]);
        ASSERT_TRUE(held.WaitUntilHolding());
        submit(records[1]);
        submit(records[2]);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        {
            std::lock_guard<std::mutex> lock(mutex);
            EXPECT_TRUE(outcomes.empty()) << "an outcome came before its commit";
        }
        held.Release();
        writer.Stop();
    }
    work.reset();
    runner.join();
    std::fclose(logFile);
    ASSERT_EQ(outcomes.size(), 3u);
    for (const StoreOutcome& o : outcomes) {
        EXPECT_EQ(o.result, STORE_NEW) << o.error;
    }
    MetricsSnapshot after = ProcessMetrics().Snapshot();
    EXPECT_EQ(after.commitSeconds.count - before.commitSeconds.count, 2u);
    EXPECT_EQ(after.batchRecords.count - before.batchRecords.count, 2u);
    EXPECT_DOUBLE_EQ(after.batchRecords.sum - before.batchRecords.sum, 3.0);
    EXPECT_EQ(after.records[RECORD_STORED], before.records[RECORD_STORED])
        << "the sessions count their records";
}

TEST_F(Endpoint, AsksForALaterTryWhenTheStoreFails) {
    FailingStore failing;
    Start(&failing);
    HttpAnswer a = Exchange(port, RegistrationRequest(SampleRecord()));
    EXPECT_EQ(a.status, 503);
    EXPECT_EQ(a.Field("Retry-After"), "30");
    EXPECT_EQ(a.Field("Tallyform-Error"), "451");
    EXPECT_EQ(a.body.rfind("ERR 451 ", 0), 0u) << a.body;
}

TEST_F(Endpoint, ClosesOnASilentOrSlowPeerWith408) {
    Start();
    const std::string request = RegistrationRequest(SampleRecord());
    size_t headLength = request.find("\r\n\r\n") + 4;
    struct Case {
        const char* what;
        std::string sent;  // then nothing more
    };
    const Case cases[] = {
        {"silent", ""},
        {"half a head", request.substr(0, 40)},
        {"a head without its body", request.substr(0, headLength)},
        {"half a body", request.substr(0, headLength + 100)},
    };
    for (const Case& c : cases) {
        HttpTestConnection connection;
        ASSERT_TRUE(connection.Connect(port));
        connection.Send(c.sent);
        Clock::time_point start = Clock::now();
        bool closed = false;
        std::vector<HttpAnswer> answers = ParseAnswers(connection.ReadAll(5000, &closed));
        long ms = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        ASSERT_EQ(answers.size(), 1u) << c.what;
        EXPECT_EQ(answers[0].status, 408) << c.what;
        EXPECT_EQ(answers[0].Field("Tallyform-Error"), "421") << c.what;
        EXPECT_TRUE(closed) << c.what;
        EXPECT_LT(ms, 4000) << c.what;
    }
    // A head sent a byte at a time is held to the deadline of the whole head.
    HttpTestConnection slow;
    ASSERT_TRUE(slow.Connect(port));
    Clock::time_point start = Clock::now();
    std::string answer;
    for (size_t i = 0; i < headLength && answer.empty(); ++i) {
        slow.Send(request.substr(i, 1));
        answer = slow.ReadAll(100);
    }
    EXPECT_EQ(answer.rfind("HTTP/1.1 408 ", 0), 0u) << answer;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 2000);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(Endpoint, NeverReadsARefusedRequestsBodyAsARequest) {
    Start();
    // A record hidden in the body of a request refused before its body was
    // read: if the server read on, it would store it.
    std::string inner = RegistrationRequest(SampleRecord());
    std::string outer =
        "POST /v1/registrations HTTP/1.1\r\nHost: a\r\nTallyform-Protocol: 1\r\n"
        "Tallyform-Product: DMO\r\nContent-Length: 5000\r\n\r\n" +
        inner;
    std::string wrongPath =
        "POST /elsewhere HTTP/1.1\r\nHost: a\r\nContent-Length: " + std::to_string(inner.size()) +
        "\r\n\r\n" + inner;
    for (const std::string& request : {outer, wrongPath}) {
        HttpTestConnection c;
        ASSERT_TRUE(c.Connect(port));
        c.Send(request);
        bool closed = false;
        std::vector<HttpAnswer> answers = ParseAnswers(c.ReadAll(3000, &closed));
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_NE(answers[0].status, 201);
        EXPECT_TRUE(closed);
    }
    EXPECT_TRUE(Rows().empty());
}

TEST_F(Endpoint, TakesTheClientsAddressFromATrustedProxyOnly) {
    Start();
    struct Case {
        const char* what;
        bool proxied;      // the listener that trusts 127.0.0.1
        const char* from;  // the loopback address connected from
        std::string fields;
        std::string peer;  // stored, or its beginning
    };
    const Case cases[] = {
        {"trusted proxy", true, "127.0.0.1", "X-Forwarded-For: 203.0.113.9, 198.51.100.7\r\n",
         "198.51.100.7"},
        {"the proxy's own field last", true, "127.0.0.1",
         "X-Forwarded-For: 203.0.113.9\r\nX-Forwarded-For: 198.51.100.8\r\n", "198.51.100.8"},
        {"not an address", true, "127.0.0.1", "X-Forwarded-For: nonsense\r\n", "127.0.0.1:"},
        {"listener trusts nobody", false, "127.0.0.1", "X-Forwarded-For: 198.51.100.9\r\n", "127.0.0.1:"},
        {"peer not trusted", true, "127.0.0.2", "X-Forwarded-For: 198.51.100.10\r\n", "127.0.0.2:"},
    };
    int n = 0;
    for (const Case& c : cases) {
        HttpTestConnection connection;
        ASSERT_TRUE(connection.Connect(c.proxied ? proxiedPort : port, c.from)) << c.what;
        connection.Send(RegistrationRequest(SampleRecord(std::to_string(++n)), "DMO", c.fields));
        HttpAnswer a;
        ASSERT_TRUE(connection.ReadAnswer(&a)) << c.what;
        ASSERT_EQ(a.status, 201) << c.what;
        std::vector<StoredRegistration> rows = Rows();
        ASSERT_EQ(rows.size(), static_cast<size_t>(n));
        std::string peer = rows.back().peer;
        EXPECT_EQ(peer.rfind(c.peer, 0), 0u) << c.what << ": " << peer;
        if (c.peer.back() != ':') {
            EXPECT_EQ(peer, c.peer) << c.what;
        }
    }
}

TEST(HttpRoutes, ServeTheirOwnListenerBesideTheRegistrations) {
    EventLog log(nullptr);
    HttpServer server(log, nullptr, 1, 1);
    HttpListenerOptions options;
    options.handle = RouteHandler({
        {"GET", "/healthz", [](const HttpRequest&, HttpResponse* r) { r->body = "ok\n"; }},
        {"POST", "/healthz", [](const HttpRequest& q, HttpResponse* r) { r->body = "posted " + q.body; }},
    });
    std::string error;
    int index = server.Listen(options, &error);
    ASSERT_GE(index, 0) << error;
    server.Start();
    unsigned short port = server.Port(index);
    struct Case {
        std::string request;
        int status;
        std::string body;
        std::string allow;
    };
    const Case cases[] = {
        {"GET /healthz HTTP/1.1\r\nHost: a\r\n\r\n", 200, "ok\n", ""},
        {"GET /healthz?full HTTP/1.1\r\nHost: a\r\n\r\n", 200, "ok\n", ""},
        {"POST /healthz HTTP/1.1\r\nHost: a\r\nContent-Length: 2\r\n\r\nhi", 200, "posted hi", ""},
        {"DELETE /healthz HTTP/1.1\r\nHost: a\r\n\r\n", 405, "Method Not Allowed\n", "GET, POST"},
        {"GET /metrics HTTP/1.1\r\nHost: a\r\n\r\n", 404, "Not Found\n", ""},
    };
    for (const Case& c : cases) {
        HttpAnswer a = Exchange(port, c.request);
        EXPECT_EQ(a.status, c.status) << c.request;
        EXPECT_EQ(a.body, c.body) << c.request;
        EXPECT_EQ(a.Field("Allow"), c.allow) << c.request;
    }
}

}  // namespace
