// Log lines counted per caller: each caller has a small allowance that
// refills with time; a line beyond it is suppressed and counted, and the
// count is reported later in one line. A peer that sends garbage as fast as
// it can thus adds a few lines a second, not a line per message. The caller
// passes the time, so the rule is the same under test as in service.
#ifndef TALLYFORM_RECEIVER_LOG_LIMITER_H
#define TALLYFORM_RECEIVER_LOG_LIMITER_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct LogLimits {
    double burst = 20;         // lines a caller may log at once
    double perSecond = 1;      // lines its allowance grows by each second
    size_t maxCallers = 4096;  // callers tracked; beyond, they share one allowance
};

class LogLimiter {
public:
    explicit LogLimiter(const LogLimits& logLimits = LogLimits()) : limits(logLimits) {}

    // Whether caller may log a line now. When it may and lines of it were
    // suppressed before, *report gets the line that says how many.
    bool Allow(const std::string& caller, int64_t nowMs, std::string* report);
    // The report lines of every caller with suppressed lines; callers whose
    // allowance has refilled are forgotten.
    std::vector<std::string> TakeReports(int64_t nowMs);

private:
    struct Entry {
        double tokens = 0;
        int64_t atMs = 0;
        uint64_t suppressed = 0;
    };
    void Refill(Entry* e, int64_t nowMs) const;
    static std::string Report(const std::string& caller, uint64_t suppressed);

    LogLimits limits;
    std::unordered_map<std::string, Entry> entries;
};

#endif
