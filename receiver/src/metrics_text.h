// The receiver's counters as plain numbers, and their rendering in the
// Prometheus text exposition format (version 0.0.4), text only.
#ifndef TALLYFORM_RECEIVER_METRICS_TEXT_H
#define TALLYFORM_RECEIVER_METRICS_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>

// How a session ended, counted once per session.
enum SessionOutcome {
    SESSION_BYE = 0,      // the sender said BYE
    SESSION_PEER_CLOSED,  // the sender closed the connection
    SESSION_REFUSED,      // an ERR answer ended it (timeouts and store failures included)
    SESSION_LINE_LOST,    // the connection broke
    SESSION_STOPPING,     // the receiver stopped while it was open
    SESSION_OUTCOME_COUNT
};

// The ERR codes counted one by one; any other code counts as "other".
extern const int MetricsErrorCodes[];
enum { METRICS_ERROR_CODE_COUNT = 10, METRICS_ERROR_SLOTS = METRICS_ERROR_CODE_COUNT + 1 };

enum RecordOutcome {
    RECORD_STORED = 0,  // kept under a new receipt
    RECORD_DUPLICATE,   // held already: the first receipt answered
    RECORD_FAILED,      // the store refused it (ERR 451)
    RECORD_OUTCOME_COUNT
};

// Upper bounds of the histograms' buckets (the +Inf bucket comes on top).
enum { COMMIT_SECONDS_BUCKETS = 13, BATCH_RECORDS_BUCKETS = 11 };
extern const double CommitSecondsBounds[COMMIT_SECONDS_BUCKETS];
extern const double BatchRecordsBounds[BATCH_RECORDS_BUCKETS];

struct HistogramValues {
    uint64_t buckets[16] = {};  // observations per bucket (not cumulative); the last used one is +Inf
    uint64_t count = 0;
    double sum = 0;
};

struct MetricsSnapshot {
    uint64_t sessionsOpen = 0;
    uint64_t sessions[SESSION_OUTCOME_COUNT] = {};
    uint64_t errors[METRICS_ERROR_SLOTS] = {};  // by MetricsErrorCodes, then "other"
    uint64_t records[RECORD_OUTCOME_COUNT] = {};
    HistogramValues commitSeconds;  // COMMIT_SECONDS_BUCKETS + 1 buckets
    HistogramValues batchRecords;   // BATCH_RECORDS_BUCKETS + 1 buckets
};

// The slot of an ERR code in MetricsSnapshot::errors.
size_t MetricsErrorSlot(int code);

// The bucket an observation falls in: the first bound at or above it, else +Inf.
size_t HistogramBucket(const double* bounds, size_t count, double value);

// The whole exposition: HELP and TYPE before each family, every series
// present (zero included), cumulative buckets, one sample a line.
std::string RenderMetricsText(const MetricsSnapshot& snapshot);

#endif
