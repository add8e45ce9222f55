// A token bucket per caller.
#include "log_limiter.h"

namespace {

const char SharedCaller[] = "other callers";

}  // namespace

void LogLimiter::Refill(Entry* e, int64_t nowMs) const {
    if (nowMs > e->atMs) {
        e->tokens += static_cast<double>(nowMs - e->atMs) * limits.perSecond / 1000.0;
        if (e->tokens > limits.burst) {
            e->tokens = limits.burst;
        }
        e->atMs = nowMs;
    }
}

std::string LogLimiter::Report(const std::string& caller, uint64_t suppressed) {
    return caller + ": " + std::to_string(suppressed) + " log line" + (suppressed == 1 ? "" : "s") +
           " suppressed";
}

bool LogLimiter::Allow(const std::string& caller, int64_t nowMs, std::string* report) {
    auto it = entries.find(caller);
    if (it == entries.end()) {
        const std::string& key = entries.size() < limits.maxCallers ? caller : std::string(SharedCaller);
        it = entries.find(key);
        if (it == entries.end()) {
            Entry fresh;
            fresh.tokens = limits.burst;
            fresh.atMs = nowMs;
            it = entries.emplace(key, fresh).first;
        }
    }
    Entry& e = it->second;
    Refill(&e, nowMs);
    if (e.tokens < 1) {
        ++e.suppressed;
        return false;
    }
    e.tokens -= 1;
    if (e.suppressed > 0) {
        *report = Report(it->first, e.suppressed);
        e.suppressed = 0;
    }
    return true;
}

std::vector<std::string> LogLimiter::TakeReports(int64_t nowMs) {
    std::vector<std::string> reports;
    for (auto it = entries.begin(); it != entries.end();) {
        Entry& e = it->second;
        Refill(&e, nowMs);
        if (e.suppressed > 0) {
            reports.push_back(Report(it->first, e.suppressed));
            e.suppressed = 0;
        }
        if (e.tokens >= limits.burst) {
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    return reports;
}
