// Group commit: one thread takes every queued record, stores them in one
// transaction, writes their log lines at once and hands out the outcomes.
#include "store_writer.h"

#include <algorithm>
#include <chrono>

#include <asio/execution.hpp>
#include <asio/post.hpp>
#include <asio/prefer.hpp>

#include "event_log.h"
#include "receiver_metrics.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the writer looks for more work before it sleeps.
const long SpinUs = 1000;

}  // namespace

StoreWriter::StoreWriter(RegistrationStore& target, EventLog& eventLog,
                         const StoreWriterOptions& writerOptions)
    : store(target), log(eventLog), options(writerOptions) {
    if (options.maxBatch < 1) {
        options.maxBatch = 1;
    }
    for (int i = 0; i < std::max(1, store.ConcurrentBatches()); ++i) {
        bool looks = i == 0;
        threads.emplace_back([this, looks] { Run(looks); });
    }
}

StoreWriter::~StoreWriter() { Stop(); }

void StoreWriter::Submit(const IncomingRecord& record, const std::string& caller,
                         asio::any_io_executor executor, Done done) {
    Pending p;
    p.bytes.assign(record.bytes, record.length);
    p.record = record;
    p.record.bytes = nullptr;
    p.caller = caller;
    // The executor counts as work until the outcome is handed over, so its
    // threads do not end while a record is being stored.
    p.executor = asio::prefer(executor, asio::execution::outstanding_work.tracked);
    p.done = std::move(done);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!stopping) {
            queue.push_back(std::move(p));
            queued.store(queue.size(), std::memory_order_release);
            wake.notify_one();
            return;
        }
    }
    StoreOutcome refused;
    refused.error = "the receiver is stopping";
    Done callback = std::move(p.done);
    asio::post(p.executor, [callback, refused] { callback(refused); });
}

void StoreWriter::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        wake.notify_all();
    }
    for (std::thread& t : threads) {
        if (t.joinable()) {
            t.join();
        }
    }
    threads.clear();
}

void StoreWriter::Run(bool looks) {
    for (;;) {
        // Under steady load the next record comes within moments of the last
        // commit: looking for it a little while costs less than a sleep and a
        // wake-up, which is most of a commit's time on a fast disk. One
        // thread looks; any others sleep until woken.
        Clock::time_point until = Clock::now() + std::chrono::microseconds(looks ? SpinUs : 0);
        while (queued.load(std::memory_order_acquire) == 0 && Clock::now() < until) {
            std::this_thread::yield();
        }
        std::deque<Pending> batch;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty()) {
                return;  // stopping, and everything handed in is answered
            }
            while (!queue.empty() && batch.size() < options.maxBatch) {
                batch.push_back(std::move(queue.front()));
                queue.pop_front();
            }
            queued.store(queue.size(), std::memory_order_release);
        }
        Commit(&batch);
    }
}

void StoreWriter::Commit(std::deque<Pending>* batch) {
    std::vector<IncomingRecord> records;
    records.reserve(batch->size());
    for (Pending& p : *batch) {
        p.record.bytes = p.bytes.data();
        records.push_back(p.record);
    }
    std::vector<StoreOutcome> outcomes;
    Clock::time_point began = Clock::now();
    store.StoreBatch(records, &outcomes);
    double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    outcomes.resize(records.size());  // a store that answered fewer failed the rest
    std::vector<LogLine> lines;
    lines.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const StoreOutcome& o = outcomes[i];
        LogLine line;
        line.caller = (*batch)[i].caller;
        std::string who = records[i].peer + " " + records[i].product + " ";
        if (o.result == STORE_NEW) {
            // What was stored is always logged: it is the trace of each receipt.
            line.text = who + "stored receipt " + std::to_string(o.receipt);
            line.limited = false;
        } else if (o.result == STORE_DUPLICATE) {
            line.text = who + "duplicate receipt " + std::to_string(o.receipt);
        } else {
            line.text = who + "refused ERR 451 could not store the record: " +
                        (o.error.empty() ? std::string("no answer from the store") : o.error);
        }
        lines.push_back(line);
    }
    // One observation per transaction that added rows: its time and how
    // many records it held.
    size_t added = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        added += outcomes[i].result == STORE_NEW ? 1 : 0;
    }
    if (added > 0) {
        ProcessMetrics().CommitObserved(seconds, records.size());
    }
    // The answers go first: the log line of a record is no part of its promise.
    for (size_t i = 0; i < records.size(); ++i) {
        Done done = std::move((*batch)[i].done);
        StoreOutcome outcome = outcomes[i];
        asio::post((*batch)[i].executor, [done, outcome] { done(outcome); });
    }
    log.WriteLines(lines);
}
