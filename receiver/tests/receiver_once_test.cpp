// Each record is kept once, by its content: a resent record gets its first
// receipt, in the same session, in another one, from fifty senders at once.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "running_receiver.h"
#include "sample_record.h"
#include "tfrp_client.h"

namespace {

// Starts a receiver on a scratch directory, delivers records over TFRP and compares the receipt
// numbers in the ACK answers with the rows the receiver holds afterwards. The fixture's tests
// deliver one record after another, so they can name the exact receipt each delivery must get. The
// two concurrent tests cannot, so RunFiftySenders collects the receipts from its threads and
// ExpectNothingLostOrDoubled matches them with the stored rows. The check must come second,
// because it reads what the joined threads have written.
class ReceiverOnce : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so no test talks to a receiver
    // that did not start.
    void SetUp() override { ASSERT_TRUE(receiver.Start()); }

    // Must stay above receiver, which is built from it: members are built in order of declaration
    // and destroyed in reverse.
    Scratch scratch;
    RunningReceiver receiver{scratch};
};

TEST_F(ReceiverOnce, AcknowledgesARepeatInTheSameSessionWithTheSameReceipt) {
    std::string record = SampleRecord();
    TfrpClient client;
    ASSERT_TRUE(client.Connect(receiver.Port()));
    ASSERT_EQ("OK 1 tallyform-receiver", client.LogOn("DMO"));
    EXPECT_EQ("ACK 1", client.SendRecord(record));
    EXPECT_EQ("ACK 1", client.SendRecord(record));
    EXPECT_EQ("BYE", client.Bye());
    EXPECT_EQ(1u, receiver.Rows().size());
    std::string log = receiver.LogTextWith("DMO duplicate receipt 1\n");
    EXPECT_NE(std::string::npos, log.find("DMO stored receipt 1\n")) << log;
    EXPECT_NE(std::string::npos, log.find("DMO duplicate receipt 1\n")) << log;
}

TEST_F(ReceiverOnce, AcknowledgesARepeatInAnotherSessionWithTheSameReceipt) {
    std::string first = SampleRecord("-first");
    std::string second = SampleRecord("-second");
    EXPECT_EQ("ACK 1", DeliverRecord(receiver.Port(), "DMO", first));
    EXPECT_EQ("ACK 2", DeliverRecord(receiver.Port(), "DMO", second));
    EXPECT_EQ("ACK 1", DeliverRecord(receiver.Port(), "DMO", first));
    // Logged on as another product whose identifier the code also ends in:
    // the same bytes are the same record.
    EXPECT_EQ("ACK 2", DeliverRecord(receiver.Port(), "1DMO", second));
    std::vector<StoredRegistration> rows = receiver.Rows();
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ("DMO", rows[1].product);  // the first delivery's
}

TEST_F(ReceiverOnce, TellsRecordsApartByEveryByte) {
    std::string record = SampleRecord();
    std::string other = record;
    other[other.size() - 3] = 'Y';  // the last code character
    EXPECT_EQ("ACK 1", DeliverRecord(receiver.Port(), "DMO", record));
    EXPECT_EQ("ACK 2", DeliverRecord(receiver.Port(), "DMO", other));
    std::vector<std::string> fields = SampleFields();
    fields[1] = "anna";
    EXPECT_EQ("ACK 3", DeliverRecord(receiver.Port(), "DMO", JoinRecord(fields)));
    EXPECT_EQ(3u, receiver.Rows().size());
}

TEST_F(ReceiverOnce, KeepsTheDataAndTheReceiptsAcrossARestart) {
    std::string a = SampleRecord("-a");
    std::string b = SampleRecord("-b");
    EXPECT_EQ("ACK 1", DeliverRecord(receiver.Port(), "DMO", a));
    receiver.Stop();
    ASSERT_TRUE(receiver.Start());
    EXPECT_EQ("ACK 1", DeliverRecord(receiver.Port(), "DMO", a));
    // A counter that began again at the restart would hand out 1 a second time here.
    EXPECT_EQ("ACK 2", DeliverRecord(receiver.Port(), "DMO", b));
    std::vector<StoredRegistration> rows = receiver.Rows();
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(a, rows[0].record);
    EXPECT_EQ(b, rows[1].record);
}

// Fifty senders at once, each with a record of its own, each sent twice,
// and all of them with one record in common.
void RunFiftySenders(unsigned short port, std::map<int, uint32_t>* own, std::vector<uint32_t>* shared,
                     std::atomic<int>* failures) {
    const int kSenders = 50;
    std::vector<std::thread> senders;
    // Sized before the threads start, and thread i writes only element i, so no lock is needed.
    std::vector<uint32_t> first(kSenders), second(kSenders);
    shared->assign(kSenders, 0);
    for (int i = 0; i < kSenders; ++i) {
        // Takes i by value because the loop moves on; the references stay valid because every
        // thread is joined before the function returns.
        senders.emplace_back([&, i] {
            std::string mine = SampleRecord("-" + std::to_string(i));
            TfrpClient client;
            if (!client.Connect(port) || client.LogOn("DMO").compare(0, 3, "OK ") != 0) {
                // Leaves first[i] at 0, so the loop after the joins counts this sender again. That
                // does no harm, as callers only compare the total with 0.
                ++*failures;
                return;
            }
            first[i] = ReceiptOf(client.SendRecord(mine));
            (*shared)[i] = ReceiptOf(client.SendRecord(SampleRecord("-shared")));
            client.Bye();
            client.Close();
            // The repeat goes through a new session, while other senders may still be busy.
            second[i] = ReceiptOf(DeliverRecord(port, "DMO", mine));
        });
    }
    for (std::thread& t : senders) {
        t.join();
    }
    for (int i = 0; i < kSenders; ++i) {
        // Receipts 7 and 7 pass; 7 and 9 mean the record was stored twice, and 0 stands for no
        // receipt.
        if (first[i] == 0 || first[i] != second[i]) {
            ++*failures;
        }
        (*own)[i] = first[i];
    }
}

void ExpectNothingLostOrDoubled(const RunningReceiver& receiver, const std::map<int, uint32_t>& own,
                                const std::vector<uint32_t>& shared) {
    std::vector<StoredRegistration> rows = receiver.Rows();
    // Fifty records of their own plus the shared one; the repeats must add no row.
    ASSERT_EQ(51u, rows.size());
    std::map<uint32_t, std::string> byReceipt;
    for (const StoredRegistration& r : rows) {
        byReceipt[r.receipt] = r.record;
    }
    std::set<uint32_t> receipts;
    for (const auto& o : own) {
        // Indexing with a receipt that no row has gives an empty string, which shows up as a
        // mismatch.
        EXPECT_EQ(SampleRecord("-" + std::to_string(o.first)), byReceipt[o.second]) << o.first;
        receipts.insert(o.second);
    }
    // A set drops duplicates, so 50 entries mean that no two senders share a receipt.
    EXPECT_EQ(50u, receipts.size());
    ASSERT_FALSE(shared.empty());
    for (uint32_t s : shared) {
        EXPECT_EQ(shared[0], s);
    }
    EXPECT_EQ(SampleRecord("-shared"), byReceipt[shared[0]]);
    // With this, all 51 receipts are known to differ.
    EXPECT_EQ(0u, receipts.count(shared[0]));
}

TEST(ReceiverConcurrency, FiftySendersAtOnceLoseAndDoubleNothing) {
    Scratch scratch;
    RunningReceiver receiver(scratch);
    ServerOptions options = TestServerOptions();
    options.threads = 4;
    options.timeoutMs = 10000;
    options.perAddressSessions = 0;  // fifty senders, all from 127.0.0.1
    ASSERT_TRUE(receiver.Start(options));
    std::map<int, uint32_t> own;
    std::vector<uint32_t> shared;
    std::atomic<int> failures{0};
    RunFiftySenders(receiver.Port(), &own, &shared, &failures);
    EXPECT_EQ(0, failures.load());
    ExpectNothingLostOrDoubled(receiver, own, shared);
}

TEST(ReceiverConcurrency, SendersBeyondTheSessionLimitWaitTheirTurn) {
    Scratch scratch;
    RunningReceiver receiver(scratch);
    ServerOptions options = TestServerOptions();
    options.maxSessions = 4;
    options.threads = 1;
    options.timeoutMs = 10000;
    options.perAddressSessions = 0;
    ASSERT_TRUE(receiver.Start(options));
    std::map<int, uint32_t> own;
    std::vector<uint32_t> shared;
    std::atomic<int> failures{0};
    RunFiftySenders(receiver.Port(), &own, &shared, &failures);
    EXPECT_EQ(0, failures.load());
    ExpectNothingLostOrDoubled(receiver, own, shared);
}

}  // namespace
