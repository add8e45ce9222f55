// The receiver's counters: one registry per process, lock-free, bumped by
// the sessions and the store and read by the metrics page.
#ifndef TALLYFORM_RECEIVER_RECEIVER_METRICS_H
#define TALLYFORM_RECEIVER_RECEIVER_METRICS_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "metrics_text.h"

class ReceiverMetrics {
public:
    void SessionOpened() { sessionsOpen.fetch_add(1, std::memory_order_relaxed); }
    void SessionClosed() { sessionsOpen.fetch_sub(1, std::memory_order_relaxed); }
    void SessionEnded(SessionOutcome outcome);
    // Every ERR answer, by its code.
    void ErrorAnswered(int code);
    void RecordHandled(RecordOutcome outcome);
    // One commit of the store: how long it took and how many records it
    // wrote, batchSize (1 when records are committed one by one).
    void CommitObserved(double seconds, size_t batchSize);

    MetricsSnapshot Snapshot() const;

private:
    struct Histogram {
        std::atomic<uint64_t> buckets[16] = {};
        std::atomic<uint64_t> count{0};
        std::atomic<uint64_t> sum{0};  // microseconds for the commit times; records for the batch sizes
    };

    std::atomic<int64_t> sessionsOpen{0};
    std::atomic<uint64_t> sessions[SESSION_OUTCOME_COUNT] = {};
    std::atomic<uint64_t> errors[METRICS_ERROR_SLOTS] = {};
    std::atomic<uint64_t> records[RECORD_OUTCOME_COUNT] = {};
    Histogram commitSeconds;
    Histogram batchRecords;
};

// The process's registry.
ReceiverMetrics& ProcessMetrics();

#endif
