// The one writer of the database: sessions hand it their checked record
// and get the outcome back on their own executor once the record's
// transaction has committed. It commits whatever arrived while the last
// commit ran in one transaction (group commit), so many senders share one
// full sync, and no thread that serves connections ever waits on a commit.
// An engine that takes several transactions at once (PostgreSQL) gets as
// many writer threads.
#ifndef TALLYFORM_RECEIVER_STORE_WRITER_H
#define TALLYFORM_RECEIVER_STORE_WRITER_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <asio/any_io_executor.hpp>

#include "registration_store.h"

class EventLog;

struct StoreWriterOptions {
    size_t maxBatch = 512;  // records in one transaction at most
};

class StoreWriter {
public:
    using Done = std::function<void(const StoreOutcome&)>;

    // Writes through target (its connection is the writer's own from now
    // on) and logs each outcome, once per batch, in eventLog.
    StoreWriter(RegistrationStore& target, EventLog& eventLog,
                const StoreWriterOptions& writerOptions = StoreWriterOptions());
    ~StoreWriter();  // Stop()
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // Copies the record (its bytes too) and queues it; done runs on
    // executor with the outcome: stored or duplicate with its receipt only
    // after the commit, or failed. caller (peer_address.h) limits the
    // duplicate's and failure's log lines. From any thread. After Stop the
    // record fails at once.
    void Submit(const IncomingRecord& record, const std::string& caller, asio::any_io_executor executor,
                Done done);
    // Stores what is queued, then ends the writer's threads; waits for them.
    void Stop();

private:
    struct Pending {
        std::string bytes;
        IncomingRecord record;  // record.bytes points into bytes once taken
        std::string caller;
        asio::any_io_executor executor;
        Done done;
    };
    // looks: this thread looks for work a moment before it sleeps.
    void Run(bool looks);
    void Commit(std::deque<Pending>* batch);

    RegistrationStore& store;
    EventLog& log;
    StoreWriterOptions options;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Pending> queue;
    std::atomic<size_t> queued{0};  // queue.size(), read without the lock
    bool stopping = false;
    std::vector<std::thread> threads;
};

#endif
