// An ACK means the record is committed with a full sync, whatever happens
// next: the receiver killed under load loses no acknowledged record; a full
// disk or a database locked by another program is answered with ERR 451,
// never with an ACK.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "elapsed.h"
#include "protocol/tfrp_text.h"
#include "receiver_process.h"
#include "running_receiver.h"
#include "sample_record.h"
#include "sqlite_store.h"
#include "tfrp_client.h"

namespace {

// Every registration of the database, by its record's bytes.
std::map<std::string, uint32_t> ReceiptsByRecord(const std::string& db) {
    std::map<std::string, uint32_t> held;
    std::string error;
    std::unique_ptr<SqliteStore> store = SqliteStore::Open(db, false, &error);
    // EXPECT, as ASSERT cannot be used in a function that returns a value. If the store did not
    // open, the map stays empty and the caller's lookups fail too.
    EXPECT_TRUE(store) << error;
    if (store) {
        store->List(
            0,
            [&](const StoredRegistration& r) {
                held[r.record] = r.receipt;
                return true;
            },
            &error);
    }
    return held;
}

// The check goes one way: whatever was acknowledged must be there, while the database may hold
// more, such as a record committed just before its ACK could be sent. Killing the process leaves
// the system's file cache intact, so this shows survival of a crash of the receiver, not of a
// power cut.
TEST(ReceiverDurability, KilledUnderLoadItLosesNoAcknowledgedRecord) {
    Scratch scratch;
    std::string db = scratch.Path("registrations.db");
    ReceiverProcess process;
    ASSERT_TRUE(process.Start({"--listen", "127.0.0.1:0", "--db", db, "--log", scratch.Path("receiver.log"),
                               "--per-address-sessions", "0"}));
    std::mutex mutex;
    std::map<std::string, uint32_t> acknowledged;
    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    for (int s = 0; s < 16; ++s) {
        senders.emplace_back([&, s] {
            for (int i = 0; !stop; ++i) {
                std::string record = SampleRecord("-" + std::to_string(s) + "-" + std::to_string(i));
                uint32_t receipt = ReceiptOf(DeliverRecord(process.Port(), "DMO", record));
                // A session cut off by the kill brings no receipt. Its record is not noted, since
                // nothing was promised for it.
                if (receipt != 0) {
                    std::lock_guard<std::mutex> lock(mutex);
                    acknowledged[record] = receipt;
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // The kill comes before stop is set, so that it hits senders in the middle of their sessions.
    // The other way round, the load could already have ended.
    process.Stop(SIGKILL);
    stop = true;
    for (std::thread& t : senders) {
        t.join();
    }
    ASSERT_GT(acknowledged.size(), 50u) << "too little load to tell";
    // Opens the files as the kill left them, so whatever SQLite has to recover is recovered here.
    std::map<std::string, uint32_t> held = ReceiptsByRecord(db);
    for (const auto& a : acknowledged) {
        auto it = held.find(a.first);
        ASSERT_NE(held.end(), it) << "acknowledged as " << a.second << " but lost";
        EXPECT_EQ(a.second, it->second);
    }
}

TEST(ReceiverDurability, AFullDiskIsAnsweredWithErr451AndEveryAckIsStored) {
    Scratch scratch;
    std::string db = scratch.Path("registrations.db");
    ReceiverProcess process;
    // No file of the receiver may grow beyond 256 KiB: the database's log
    // soon cannot take another commit.
    ASSERT_TRUE(process.Start({"--listen", "127.0.0.1:0", "--db", db, "--log", scratch.Path("receiver.log")},
                              256 * 1024));
    std::map<std::string, uint32_t> acknowledged;
    int refused = 0;
    // Ends at the third refusal; 400 is only a cap in case the limit is never reached.
    for (int i = 0; i < 400 && refused < 3; ++i) {
        // Adds i % 7 letters, 0 to 6, to vary the record's length: 8 gives "-8x" and 13 gives
        // "-13xxxxxx". The number keeps the records distinct.
        std::string record = SampleRecord("-" + std::to_string(i) + std::string(200, 'x').substr(0, i % 7));
        std::string answer = DeliverRecord(process.Port(), "DMO", record);
        if (ReceiptOf(answer) != 0) {
            acknowledged[record] = ReceiptOf(answer);
        } else {
            EXPECT_EQ("ERR 451 could not store the record, try later", answer);
            ++refused;
        }
    }
    EXPECT_EQ(3, refused) << "the disk never filled";
    EXPECT_GT(acknowledged.size(), 2u) << "the disk was full from the start";
    // Even after refused commits the receiver must still stop in order, and it has to be gone
    // before its database is read.
    EXPECT_EQ(0, process.Stop(SIGTERM));
    std::map<std::string, uint32_t> held = ReceiptsByRecord(db);
    for (const auto& a : acknowledged) {
        auto it = held.find(a.first);
        ASSERT_NE(held.end(), it) << "acknowledged as " << a.second << " but not stored";
        EXPECT_EQ(a.second, it->second);
    }
}

TEST(ReceiverDurability, ALockedDatabaseIsAnsweredWithErr451AfterTheBusyTimeout) {
    Scratch scratch;
    RunningReceiver receiver(scratch);
    ASSERT_TRUE(receiver.Start());
    EXPECT_EQ("ACK 1", DeliverRecord(receiver.Port(), "DMO", SampleRecord("-before")));
    // Another program holds the database's write lock.
    sqlite3* locker = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(receiver.DatabasePath().c_str(), &locker));
    // BEGIN IMMEDIATE takes the write lock at once, without any change being made, and holds it
    // until the ROLLBACK below.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    // The session is driven by hand, because the test has to act between sending the record and
    // reading its answer.
    TfrpClient client;
    ASSERT_TRUE(client.Connect(receiver.Port()));
    ASSERT_EQ("OK 1 tallyform-receiver", client.LogOn("DMO"));
    std::string record = SampleRecord("-locked");
    char line[TFRP_LINE_MAX + 1];
    // The text is built from line only after both arguments are evaluated, so the composed bytes
    // are already in place.
    std::string message(
        line, TfrpComposeRecord(line, sizeof line, static_cast<uint32_t>(record.size()), RecordCrc(record)));
    Clock::time_point start = Clock::now();
    ASSERT_TRUE(client.Send(message + record));
    // While the record waits for the lock, other senders are still answered.
    TfrpClient other;
    ASSERT_TRUE(other.Connect(receiver.Port()));
    EXPECT_EQ("OK 1 tallyform-receiver", other.LogOn("DMO"));
    EXPECT_LT(MillisecondsSince(start), 1000);
    EXPECT_EQ("ERR 451 could not store the record, try later", client.ReadLine(15000));
    long waited = MillisecondsSince(start);
    // The lower limit shows that the receiver waited for the lock instead of refusing at once, the
    // upper one that it gave up while the lock was still held.
    EXPECT_GE(waited, 4500);
    EXPECT_LT(waited, 9000);
    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
    // The refused record can be sent again once the lock is free. It gets receipt 2, right after
    // the first, so the refused attempt used up no number.
    EXPECT_EQ("ACK 2", DeliverRecord(receiver.Port(), "DMO", record));
    receiver.Stop();
    // The sender is told only to try later; SQLite's own reason is for the log.
    EXPECT_NE(std::string::npos, receiver.LogTextWith("refused ERR 451")
                                     .find("refused ERR 451 could not store the record: database is locked"))
        << receiver.LogText();
}

}  // namespace
