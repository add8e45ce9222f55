// tallyform-receiver backup: a consistent copy of the database while a
// receiver stores into it, and its refusals.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/record_fields_text.h"
#include "receiver_process.h"
#include "sample_record.h"
#include "scratch.h"
#include "sqlite_store.h"
#include "tfrp_client.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Fills a new registration database with rows in one transaction, so that
// the copy takes many steps.
void Preload(const std::string& path, int rows) {
    // The ASSERTs here return from Preload only, not from the calling test.
    std::string error;
    // Opening creates the tables. The store is not kept, so it is closed again before the plain
    // connection below writes.
    ASSERT_TRUE(SqliteStore::Open(path, true, &error)) << error;
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    std::string columns;
    std::string values;
    // Names and values grow in the same loop, so every record field gets a value whatever the
    // number of fields.
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        columns += std::string(", ") + RecordFields[i].column;
        values += ", 'x'";
    }
    // n counts from 1 to rows, and one INSERT takes them all. Each record is "preloaded ", the
    // number in 8 digits, a space and 300 zeros, 319 bytes in all; the number keeps the records
    // distinct. With rows = 1 the recursion adds nothing to its first row.
    std::string sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(rows) + ") INSERT INTO registrations (received, product, peer, record" +
                      columns + ") SELECT '2026-12-24T00:00:00Z', 'DMO', '127.0.0.1:1', " +
                      "CAST(printf('preloaded %08d %0300d', i, 0) AS BLOB)" + values + " FROM n";
    char* message = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message)) << message;
    // message stays null when the statement succeeds, and sqlite3_free accepts null.
    sqlite3_free(message);
    sqlite3_close(db);
}

// at is the time after the answer was read, so a value before the backup's start proves that the
// ACK came before it.
struct Acknowledged {
    uint32_t receipt;
    std::string tag;
    Clock::time_point at;
};

TEST(ReceiverBackup, CopyHoldsEveryRecordAcknowledgedBeforeItBeganWhileSendersGoOn) {
    Scratch scratch;
    std::string db = scratch.Path("registrations.db");
    std::string copy = scratch.Path("copy.db");
    const int preloaded = 20000;
    Preload(db, preloaded);
    ReceiverProcess process;
    ASSERT_TRUE(process.Start({"--listen", "127.0.0.1:0", "--db", db, "--threads", "4"}));

    std::mutex mutex;
    std::vector<Acknowledged> acked;
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&, t] {
            // n makes each tag of a thread unique, and t tells the threads apart, so every
            // delivery is a new record.
            for (int n = 0; !stop; ++n) {
                std::string tag = "-" + std::to_string(t) + "-" + std::to_string(n);
                uint32_t receipt = ReceiptOf(DeliverRecord(process.Port(), "DMO", SampleRecord(tag)));
                // Locked only after the delivery, so the senders do not wait for each other's
                // sessions. Waiting here can only make the noted time later, which may drop a
                // record from the "before" group but never puts one in wrongly.
                std::lock_guard<std::mutex> lock(mutex);
                if (receipt == 0) {
                    ++failures;
                } else {
                    acked.push_back({receipt, tag, Clock::now()});
                }
            }
        });
    }
    // Gives the senders time to collect acknowledgements before the backup; the check that before
    // is above 0 depends on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Read before the program is started and again after it has ended, so the two times enclose
    // the whole copy.
    Clock::time_point began = Clock::now();
    CommandResult backup = RunReceiverProgram({"backup", "--db", db, "--out", copy}, 60000);
    Clock::time_point ended = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
    for (std::thread& s : senders) {
        s.join();
    }
    EXPECT_EQ(0, process.Stop(SIGTERM));
    ASSERT_EQ(0, backup.status) << backup.err;
    EXPECT_TRUE(Contains(backup.out, "written to " + copy)) << backup.out;
    EXPECT_EQ(0, failures.load());

    std::string error;
    std::unique_ptr<SqliteStore> store = SqliteStore::Open(copy, false, &error);
    ASSERT_TRUE(store) << error;
    size_t before = 0;
    size_t during = 0;
    for (const Acknowledged& a : acked) {
        if (a.at >= began && a.at < ended) {
            ++during;
        }
        // A record acknowledged after the start may be in the copy or not, both being consistent,
        // so only the earlier ones are looked up.
        if (a.at >= began) {
            continue;
        }
        ++before;
        StoredRegistration row;
        bool found = false;
        ASSERT_TRUE(store->Get(a.receipt, &row, &found, &error)) << error;
        ASSERT_TRUE(found) << "receipt " << a.receipt << " acknowledged before the backup is not in the copy";
        EXPECT_EQ(SampleRecord(a.tag), row.record);
    }
    EXPECT_GT(before, 0u);
    EXPECT_GT(during, 0u) << "no sender was answered while the copy was taken";
    size_t rows = 0;
    ASSERT_TRUE(store->List(
        1, [&rows](const StoredRegistration&) { return ++rows, true; }, &error));
    // Only a lower limit can be given, as records stored during the copy may be in it. The number
    // the program printed must match the copy exactly, though.
    EXPECT_GE(rows, preloaded + before);
    EXPECT_TRUE(Contains(backup.out, std::to_string(rows) + " registrations")) << backup.out;
    // What the maker does with it: the copy serves as the database.
    CommandResult list = RunReceiverProgram({"list", "--db", copy});
    EXPECT_EQ(0, list.status) << list.err;
}

TEST(ReceiverBackup, RefusesWhatItCannotCopyAndLeavesTheOutputAsItWas) {
    Scratch scratch;
    std::string db = scratch.Path("registrations.db");
    Preload(db, 1);
    std::string notOurs = scratch.Path("other.db");
    WriteWholeFile(notOurs, "");
    std::string out = scratch.Path("backup.db");
    // Status 1 is for a copy that was refused or failed, 2 for a command line that lacks an
    // option.
    struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"--db", "postgresql://tallyform@127.0.0.1:1/registrations", "--out", out}, 1, "pg_dump"},
        {{"--db", scratch.Path("missing.db"), "--out", out}, 1, "cannot open"},
        {{"--db", notOurs, "--out", out}, 1, "not a registration database"},
        {{"--db", db, "--out", db}, 1, "would overwrite the database itself"},
        {{"--db", db, "--out", scratch.Path("no-such-folder/backup.db")}, 1, "backup failed"},
        {{"--db", db}, 2, "backup needs --out FILE"},
    };
    for (const auto& c : cases) {
        // Written anew for each case, so damage done in one cannot pass into the next. It is
        // checked even where --out names another file or is missing.
        WriteWholeFile(out, "the previous backup");
        std::vector<std::string> args = {"backup"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CommandResult r = RunReceiverProgram(args);
        EXPECT_EQ(c.status, r.status) << c.says;
        EXPECT_TRUE(Contains(r.err, c.says)) << r.err;
        EXPECT_EQ("the previous backup", ReadWholeFile(out)) << c.says;
    }
    std::string error;
    // One case above named the source as its own output, so it must still open as a registration
    // database afterwards.
    EXPECT_TRUE(SqliteStore::Open(db, false, &error)) << "the source was harmed: " << error;
}

}  // namespace
