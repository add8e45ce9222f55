// The limits that keep one caller from holding the receiver: sessions per
// address, the log-on deadline, the checksum resends, slots freed as soon as
// a session ends, and as many sessions as the descriptors allow.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "receiver_server.h"
#include "elapsed.h"
#include "running_receiver.h"
#include "sample_record.h"
#include "tfrp_client.h"

namespace {

const char Busy[] = "ERR 429 too many sessions from your address";

TEST(ReceiverPerAddress, AnswersACallerOverItsLimitAtOnceAndServesItAgainLater) {
    Scratch scratch;
    RunningReceiver receiver(scratch);
    ServerOptions options = TestServerOptions();
    options.perAddressSessions = 2;
    options.timeoutMs = 5000;
    ASSERT_TRUE(receiver.Start(options));
    TfrpClient first, second, third, elsewhere;
    ASSERT_TRUE(first.Connect(receiver.Port(), "127.0.0.2"));
    ASSERT_EQ("OK 1 tallyform-receiver", first.LogOn("DMO"));
    ASSERT_TRUE(second.Connect(receiver.Port(), "127.0.0.2"));
    ASSERT_EQ("OK 1 tallyform-receiver", second.LogOn("DMO"));

    // Told before it says anything, and closed: never queued.
    ASSERT_TRUE(third.Connect(receiver.Port(), "127.0.0.2"));
    Clock::time_point start = Clock::now();
    EXPECT_EQ(Busy, third.ReadLine(2000));
    EXPECT_LT(MillisecondsSince(start), 500);
    EXPECT_TRUE(third.WaitClosed(2000));

    // Another address is not counted with it.
    ASSERT_TRUE(elsewhere.Connect(receiver.Port(), "127.0.0.3"));
    EXPECT_EQ("OK 1 tallyform-receiver", elsewhere.LogOn("DMO"));
    EXPECT_EQ("ACK 1", elsewhere.SendRecord(SampleRecord("-elsewhere")));

    // A session of the address ends: a try again is served.
    EXPECT_EQ("ACK 2", first.SendRecord(SampleRecord("-first")));
    EXPECT_EQ("BYE", first.Bye());
    EXPECT_TRUE(first.WaitClosed(2000));
    bool served = false;
    for (int attempt = 0; attempt < 20 && !served; ++attempt) {
        ASSERT_TRUE(third.Connect(receiver.Port(), "127.0.0.2"));
        std::string answer = third.LogOn("DMO");
        served = answer == "OK 1 tallyform-receiver";
        if (!served) {
            EXPECT_EQ(Busy, answer);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    EXPECT_TRUE(served);
    receiver.Stop();
    EXPECT_NE(std::string::npos, receiver.LogTextWith("refused ERR 429")
                                     .find(" - refused ERR 429 too many sessions from your address\n"))
        << receiver.LogText();
}

TEST(ReceiverDeadlines, TheLogOnHasItsOwnShortDeadlineAndTheMessagesTheirs) {
    struct Case {
        const char* what;
        bool logOnFirst;  // log on at once, then go silent
        int byteEveryMs;  // before that: the log-on line a byte at a time (0: silent)
        const char* answer;
        long atLeastMs, atMostMs;
    } cases[] = {
        {"silent from the start", false, 0, "ERR 421 no log-on in time", 500, 2500},
        {"log-on a byte each 150 ms, each within the timeout", false, 150, "ERR 421 no log-on in time", 500,
         2500},
        {"silent after the log-on: the message timeout", true, 0, "ERR 421 peer silent or too slow", 2500,
         5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        RunningReceiver receiver(scratch);
        ServerOptions options = TestServerOptions();
        options.logonTimeoutMs = 800;
        options.timeoutMs = 3000;
        ASSERT_TRUE(receiver.Start(options));
        TfrpClient client;
        ASSERT_TRUE(client.Connect(receiver.Port()));
        Clock::time_point start = Clock::now();
        std::string answer;
        if (c.logOnFirst) {
            ASSERT_EQ("OK 1 tallyform-receiver", client.LogOn("DMO"));
            start = Clock::now();
            answer = client.ReadLine(6000);
        } else if (c.byteEveryMs > 0) {
            std::string line = "TFRP 1 DMO\r\n";
            for (size_t i = 0; i < line.size() && answer.empty(); ++i) {
                client.Send(line.substr(i, 1));
                std::string got = client.ReadLine(c.byteEveryMs);
                answer = got == "<timeout>" ? "" : got;
            }
        } else {
            answer = client.ReadLine(6000);
        }
        long waited = MillisecondsSince(start);
        EXPECT_EQ(c.answer, answer);
        EXPECT_GE(waited, c.atLeastMs);
        EXPECT_LE(waited, c.atMostMs);
        EXPECT_TRUE(client.WaitClosed(2000));
    }
}

TEST(ReceiverChecksumResends, AllowsAFewThenEndsTheSession) {
    struct Case {
        int retries;     // the setting
        int bad;         // records sent with a wrong checksum, one after another
        bool goodAfter;  // then the right one
        const char* lastBad;
        const char* last;  // the answer to the right one, or "<closed>"
    } cases[] = {
        {3, 3, true, "ERR 411 checksum mismatch, send the record again", "ACK 1"},
        {3, 4, true, "ERR 411 checksum mismatch, too many resends", "<closed>"},
        {0, 1, true, "ERR 411 checksum mismatch, too many resends", "<closed>"},
        {0, 0, true, "", "ACK 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("retries " + std::to_string(c.retries) + ", bad " + std::to_string(c.bad));
        Scratch scratch;
        RunningReceiver receiver(scratch);
        ServerOptions options = TestServerOptions();
        options.policy.checksumRetries = c.retries;
        ASSERT_TRUE(receiver.Start(options));
        std::string record = SampleRecord();
        TfrpClient client;
        ASSERT_TRUE(client.Connect(receiver.Port()));
        ASSERT_EQ("OK 1 tallyform-receiver", client.LogOn("DMO"));
        std::string answer;
        for (int i = 0; i < c.bad; ++i) {
            answer = client.SendRecordWithCrc(record, RecordCrc(record) ^ 1);
        }
        EXPECT_EQ(c.lastBad, answer);
        EXPECT_EQ(c.last, client.SendRecord(record));
        EXPECT_EQ(std::string(c.last) == "<closed>" ? 0u : 1u, receiver.Rows().size());
    }
}

TEST(ReceiverSlots, AFinishedSessionFreesItsSlotWhileItWaitsForThePeerToClose) {
    Scratch scratch;
    RunningReceiver receiver(scratch);
    ServerOptions options = TestServerOptions();
    options.maxSessions = 1;
    options.perAddressSessions = 0;
    options.lingerMs = 4000;
    ASSERT_TRUE(receiver.Start(options));
    // A peer that ends its session but never closes its side.
    TfrpClient idle;
    ASSERT_TRUE(idle.Connect(receiver.Port()));
    ASSERT_EQ("OK 1 tallyform-receiver", idle.LogOn("DMO"));
    ASSERT_EQ("BYE", idle.Bye());
    Clock::time_point start = Clock::now();
    EXPECT_EQ("ACK 1", DeliverRecord(receiver.Port(), "DMO", SampleRecord("-next")));
    EXPECT_LT(MillisecondsSince(start), 2000) << "the next sender waited for the idle peer";
}

TEST(ReceiverSlots, ServesAsManySessionsAsTheDescriptorsAllow) {
    Scratch scratch;
    RunningReceiver receiver(scratch);
    ServerOptions options = TestServerOptions();
    options.maxSessions = 100000;
    ASSERT_TRUE(receiver.Start(options));
    rlimit limit;
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &limit));
    EXPECT_EQ(limit.rlim_max, limit.rlim_cur) << "the soft limit was not raised to the hard one";
    // Each session may leave a connection lingering behind it, and a few
    // descriptors stay for the database and the log.
    long allowed = std::min(100000L, (static_cast<long>(limit.rlim_cur) - 64) / 2);
    EXPECT_EQ(allowed, receiver.Server().MaxSessions());
    receiver.Stop();
    if (allowed < 100000) {
        EXPECT_NE(std::string::npos,
                  receiver.LogText().find("serving at most " + std::to_string(allowed) +
                                          " sessions at once, not 100000: the descriptor limit is "));
    }
}

}  // namespace
