// Prometheus text exposition of the receiver's counters.
#include "metrics_text.h"

#include <cstdio>

const int MetricsErrorCodes[METRICS_ERROR_CODE_COUNT] = {400, 401, 402, 410, 411, 412, 413, 421, 429, 451};

// Commits take a millisecond or so with full sync; a slow disk shows in the upper buckets.
const double CommitSecondsBounds[COMMIT_SECONDS_BUCKETS] = {0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05,
                                                            0.1,    0.2,   0.5,   1,     2.5,  5};
const double BatchRecordsBounds[BATCH_RECORDS_BUCKETS] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024};

namespace {

const char* const SessionOutcomeNames[SESSION_OUTCOME_COUNT] = {"bye", "peer_closed", "refused", "line_lost",
                                                                "stopping"};
const char* const RecordOutcomeNames[RECORD_OUTCOME_COUNT] = {"stored", "duplicate", "failed"};

// A sample value: whole numbers without a fraction, others in the shortest
// form that reads back the same.
std::string Number(double value) {
    char text[40] = "";
    double back = 0;
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::sscanf(text, "%lf", &back) == 1 && back == value) {
            break;
        }
    }
    return text;
}

void Family(std::string* out, const char* name, const char* type, const char* help) {
    *out += std::string("# HELP ") + name + " " + help + "\n";
    *out += std::string("# TYPE ") + name + " " + type + "\n";
}

void Sample(std::string* out, const std::string& name, const std::string& labels, const std::string& value) {
    *out += name;
    if (!labels.empty()) {
        *out += "{" + labels + "}";
    }
    *out += " " + value + "\n";
}

void Histogram(std::string* out, const char* name, const char* help, const HistogramValues& h,
               const double* bounds, size_t count) {
    Family(out, name, "histogram", help);
    uint64_t cumulative = 0;
    for (size_t i = 0; i < count; ++i) {
        cumulative += h.buckets[i];
        Sample(out, std::string(name) + "_bucket", "le=\"" + Number(bounds[i]) + "\"",
               std::to_string(cumulative));
    }
    cumulative += h.buckets[count];
    Sample(out, std::string(name) + "_bucket", "le=\"+Inf\"", std::to_string(cumulative));
    Sample(out, std::string(name) + "_sum", "", Number(h.sum));
    Sample(out, std::string(name) + "_count", "", std::to_string(h.count));
}

}  // namespace

size_t MetricsErrorSlot(int code) {
    for (size_t i = 0; i < METRICS_ERROR_CODE_COUNT; ++i) {
        if (MetricsErrorCodes[i] == code) {
            return i;
        }
    }
    return METRICS_ERROR_CODE_COUNT;
}

size_t HistogramBucket(const double* bounds, size_t count, double value) {
    for (size_t i = 0; i < count; ++i) {
        if (value <= bounds[i]) {
            return i;
        }
    }
    return count;
}

std::string RenderMetricsText(const MetricsSnapshot& s) {
    std::string out;
    Family(&out, "tallyform_sessions_open", "gauge", "Sessions open now.");
    Sample(&out, "tallyform_sessions_open", "", std::to_string(s.sessionsOpen));

    Family(&out, "tallyform_sessions_total", "counter", "Sessions ended, by how they ended.");
    for (int i = 0; i < SESSION_OUTCOME_COUNT; ++i) {
        Sample(&out, "tallyform_sessions_total", std::string("outcome=\"") + SessionOutcomeNames[i] + "\"",
               std::to_string(s.sessions[i]));
    }

    Family(&out, "tallyform_errors_total", "counter", "ERR answers sent, by protocol error code.");
    for (size_t i = 0; i < METRICS_ERROR_SLOTS; ++i) {
        std::string code = i < METRICS_ERROR_CODE_COUNT ? std::to_string(MetricsErrorCodes[i]) : "other";
        Sample(&out, "tallyform_errors_total", "code=\"" + code + "\"", std::to_string(s.errors[i]));
    }

    Family(
        &out, "tallyform_records_total", "counter",
        "Records checked and handed to the store, by result (stored new, duplicate of a held one, failed).");
    for (int i = 0; i < RECORD_OUTCOME_COUNT; ++i) {
        Sample(&out, "tallyform_records_total", std::string("result=\"") + RecordOutcomeNames[i] + "\"",
               std::to_string(s.records[i]));
    }

    Histogram(&out, "tallyform_commit_duration_seconds", "Time of each store commit, in seconds.",
              s.commitSeconds, CommitSecondsBounds, COMMIT_SECONDS_BUCKETS);
    Histogram(&out, "tallyform_commit_batch_records", "Records written by each store commit.", s.batchRecords,
              BatchRecordsBounds, BATCH_RECORDS_BUCKETS);
    return out;
}
