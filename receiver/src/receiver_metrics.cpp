// Counters as relaxed atomics: each is exact on its own; a snapshot taken
// while sessions run may be a few events apart between two counters.
#include "receiver_metrics.h"

#include <cmath>

namespace {

// Loads one element at a time, so the array as a whole is not a single moment's view. Both arrays
// must hold at least count elements.
void Copy(const std::atomic<uint64_t>* from, uint64_t* to, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        to[i] = from[i].load(std::memory_order_relaxed);
    }
}

}  // namespace

// The outcome is used as an index, so a value outside the enumeration is dropped instead of
// counted past the array.
void ReceiverMetrics::SessionEnded(SessionOutcome outcome) {
    if (outcome >= 0 && outcome < SESSION_OUTCOME_COUNT) {
        sessions[outcome].fetch_add(1, std::memory_order_relaxed);
    }
}

void ReceiverMetrics::ErrorAnswered(int code) {
    errors[MetricsErrorSlot(code)].fetch_add(1, std::memory_order_relaxed);
}

void ReceiverMetrics::RecordHandled(RecordOutcome outcome) {
    if (outcome >= 0 && outcome < RECORD_OUTCOME_COUNT) {
        records[outcome].fetch_add(1, std::memory_order_relaxed);
    }
}

void ReceiverMetrics::CommitObserved(double seconds, size_t batchSize) {
    // Written as a negation so that NaN, which fails every comparison, becomes 0 along with
    // negative times.
    if (!(seconds >= 0)) {
        seconds = 0;
    }
    commitSeconds.buckets[HistogramBucket(CommitSecondsBounds, COMMIT_SECONDS_BUCKETS, seconds)].fetch_add(
        1, std::memory_order_relaxed);
    commitSeconds.count.fetch_add(1, std::memory_order_relaxed);
    // The sum is an integer atomic, so time is added in whole microseconds: 0.0025 s adds 2500,
    // and Snapshot divides by 1e6 to get seconds back.
    commitSeconds.sum.fetch_add(static_cast<uint64_t>(std::llround(seconds * 1e6)),
                                std::memory_order_relaxed);
    batchRecords
        .buckets[HistogramBucket(BatchRecordsBounds, BATCH_RECORDS_BUCKETS, static_cast<double>(batchSize))]
        .fetch_add(1, std::memory_order_relaxed);
    batchRecords.count.fetch_add(1, std::memory_order_relaxed);
    batchRecords.sum.fetch_add(batchSize, std::memory_order_relaxed);
}

MetricsSnapshot ReceiverMetrics::Snapshot() const {
    MetricsSnapshot s;
    int64_t open = sessionsOpen.load(std::memory_order_relaxed);
    // The gauge is signed; a reading below zero is shown as 0 instead of wrapping to a huge
    // unsigned number.
    s.sessionsOpen = open > 0 ? static_cast<uint64_t>(open) : 0;
    Copy(sessions, s.sessions, SESSION_OUTCOME_COUNT);
    Copy(errors, s.errors, METRICS_ERROR_SLOTS);
    Copy(records, s.records, RECORD_OUTCOME_COUNT);
    // One bucket more than the constant is copied, so the constant plus one must not exceed the 16
    // buckets of Histogram. The same holds for the batch sizes.
    Copy(commitSeconds.buckets, s.commitSeconds.buckets, COMMIT_SECONDS_BUCKETS + 1);
    s.commitSeconds.count = commitSeconds.count.load(std::memory_order_relaxed);
    s.commitSeconds.sum = static_cast<double>(commitSeconds.sum.load(std::memory_order_relaxed)) / 1e6;
    Copy(batchRecords.buckets, s.batchRecords.buckets, BATCH_RECORDS_BUCKETS + 1);
    s.batchRecords.count = batchRecords.count.load(std::memory_order_relaxed);
    s.batchRecords.sum = static_cast<double>(batchRecords.sum.load(std::memory_order_relaxed));
    return s;
}

// Built on the first call, which C++ makes safe between threads; every caller then shares the same
// counters.
ReceiverMetrics& ProcessMetrics() {
    static ReceiverMetrics metrics;
    return metrics;
}
