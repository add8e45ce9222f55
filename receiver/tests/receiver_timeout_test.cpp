// Peers that are silent or too slow are closed after the timeout with
// ERR 421, store nothing, and do not hold up the other senders.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "elapsed.h"
#include "running_receiver.h"
#include "sample_record.h"
#include "tfrp_client.h"

namespace {

// compare clips its range to the text's length, so a text shorter than the prefix is simply
// unequal.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

class ReceiverTimeout : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(receiver.Start()); }  // timeout 1 s

    // A good sender is served at once while the slow ones wait.
    void ExpectOthersServed(const std::string& tag) {
        // The bound of 900 ms lies below the 1 s timeout. A sender that had to wait until the slow
        // peer was thrown out would exceed it.
        Clock::time_point start = Clock::now();
        EXPECT_NE(0u, ReceiptOf(DeliverRecord(receiver.Port(), "DMO", SampleRecord(tag))));
        EXPECT_LT(MillisecondsSince(start), 900) << "a good sender waited for a slow one";
    }

    // Declared before the receiver, so it is built first and destroyed last; the receiver works
    // with it for its whole life.
    Scratch scratch;
    RunningReceiver receiver{scratch};
};

TEST_F(ReceiverTimeout, ClosesASilentPeerAndServesAnotherMeanwhile) {
    TfrpClient silent;
    ASSERT_TRUE(silent.Connect(receiver.Port()));
    Clock::time_point start = Clock::now();
    ExpectOthersServed("-meanwhile");
    EXPECT_EQ("ERR 421 peer silent or too slow", silent.ReadLine(4000));
    long waited = MillisecondsSince(start);
    // The clock starts after the connection was made, so a little less than the full second may be
    // measured.
    EXPECT_GE(waited, 900);
    EXPECT_LT(waited, 3000);
    EXPECT_TRUE(silent.WaitClosed(2000));
    // The one row belongs to the good sender.
    EXPECT_EQ(1u, receiver.Rows().size());
    // Stopping closes the log file, which writes out buffered lines before the text is read.
    receiver.Stop();
    EXPECT_NE(std::string::npos, receiver.LogText().find("- refused ERR 421 peer silent or too slow"));
}

TEST_F(ReceiverTimeout, ClosesAPeerSilentAfterLoggingOn) {
    TfrpClient client;
    ASSERT_TRUE(client.Connect(receiver.Port()));
    ASSERT_EQ("OK 1 tallyform-receiver", client.LogOn("DMO"));
    EXPECT_EQ("ERR 421 peer silent or too slow", client.ReadLine(4000));
    EXPECT_TRUE(client.WaitClosed(2000));
}

// The line has 12 bytes, so at this pace it would take about 3.6 s. The timeout must therefore
// cover the whole line and not start again with each byte.
TEST_F(ReceiverTimeout, ClosesAPeerThatSendsItsLineTooSlowly) {
    // One byte every 300 ms keeps the line alive but never completes it in time.
    TfrpClient slow;
    ASSERT_TRUE(slow.Connect(receiver.Port()));
    Clock::time_point start = Clock::now();
    std::string line = "TFRP 1 DMO\r\n";
    std::string answer;
    for (size_t i = 0; i < line.size() && answer.empty(); ++i) {
        slow.Send(line.substr(i, 1));
        // This read also sets the pace: it waits up to 300 ms for an early answer before the next
        // byte goes out.
        std::string got = slow.ReadLine(300);
        if (got != "<timeout>") {
            answer = got;
        }
        // By the second byte the line is under way but its time is not yet up.
        if (i == 1) {
            ExpectOthersServed("-meanwhile");
        }
    }
    EXPECT_EQ("ERR 421 peer silent or too slow", answer);
    EXPECT_LT(MillisecondsSince(start), 2500);
    EXPECT_TRUE(slow.WaitClosed(2000));
}

TEST_F(ReceiverTimeout, ClosesAPeerThatStopsInTheMiddleOfARecordAndStoresNothing) {
    std::string record = SampleRecord();
    TfrpClient client;
    ASSERT_TRUE(client.Connect(receiver.Port()));
    ASSERT_EQ("OK 1 tallyform-receiver", client.LogOn("DMO"));
    char line[64];
    snprintf(line, sizeof line, "RECORD %zu %08x\r\n", record.size(), RecordCrc(record));
    ASSERT_TRUE(client.Send(line + record.substr(0, 100)));
    ExpectOthersServed("-meanwhile");
    std::string answer = client.ReadLine(4000);
    EXPECT_EQ(
        "ERR 421 peer silent or too slow, 100 of " + std::to_string(record.size()) + " record bytes came",
        answer);
    EXPECT_TRUE(client.WaitClosed(2000));
    ASSERT_EQ(1u, receiver.Rows().size());
    EXPECT_NE(record, receiver.Rows()[0].record);
}

TEST(ReceiverSessionLimit, EndsASessionThatGoesOnTooLong) {
    // Each message within the timeout, but bad checksums without end.
    Scratch scratch;
    RunningReceiver receiver(scratch);
    ServerOptions options = TestServerOptions();
    options.sessionLimitMs = 1500;
    options.policy.checksumRetries = 100;
    ASSERT_TRUE(receiver.Start(options));
    std::string record = SampleRecord();
    TfrpClient client;
    ASSERT_TRUE(client.Connect(receiver.Port()));
    ASSERT_EQ("OK 1 tallyform-receiver", client.LogOn("DMO"));
    Clock::time_point start = Clock::now();
    std::string answer;
    while (MillisecondsSince(start) < 5000) {
        answer = client.SendRecordWithCrc(record, RecordCrc(record) ^ 0xFF);
        if (!StartsWith(answer, "ERR 411")) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ("ERR 421 session lasted too long", answer);
    EXPECT_LT(MillisecondsSince(start), 3000);
    EXPECT_TRUE(client.WaitClosed(2000));
    EXPECT_TRUE(receiver.Rows().empty());
}

TEST(ReceiverLinger, ClosesEvenWhenThePeerNeverClosesOrReads) {
    // After its last answer the receiver waits only briefly for the peer.
    Scratch scratch;
    RunningReceiver receiver(scratch);
    ASSERT_TRUE(receiver.Start());
    TfrpClient client;
    ASSERT_TRUE(client.Connect(receiver.Port()));
    // This is no log-on line, so the refusal is the receiver's last answer. The client neither
    // reads it nor closes its side.
    ASSERT_TRUE(client.Send("NONSENSE\r\n"));
    Clock::time_point start = Clock::now();
    EXPECT_TRUE(client.WaitClosed(3000));
    EXPECT_LT(MillisecondsSince(start), 2000);
}

}  // namespace
