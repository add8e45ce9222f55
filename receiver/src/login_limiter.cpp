// The failed-login rule.
#include "login_limiter.h"

// Keeps a failure count and a lock time for each address in one mutex-guarded map. The caller asks
// MayTry before checking a password, then reports to Failed or Succeeded; MayTry changes nothing.
// Times must come from one clock.
bool LoginLimiter::MayTry(const std::string& address, int64_t nowMs, int64_t* waitMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(address);
    if (it == entries_.end() || nowMs >= it->second.lockedUntilMs) {
        return true;
    }
    if (waitMs != nullptr) {
        *waitMs = it->second.lockedUntilMs - nowMs;
    }
    return false;
}

void LoginLimiter::Failed(const std::string& address, int64_t nowMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(address);
    if (it == entries_.end()) {
        if (entries_.size() >= limits_.maxAddresses) {
            // Make room: forget the address whose last failure is oldest.
            auto stalest = entries_.begin();
            for (auto e = entries_.begin(); e != entries_.end(); ++e) {
                if (e->second.lastFailureMs < stalest->second.lastFailureMs) {
                    stalest = e;
                }
            }
            entries_.erase(stalest);
        }
        it = entries_.emplace(address, Entry()).first;
    }
    Entry& e = it->second;
    // A long enough quiet spell restarts the count, so this failure becomes the first free one.
    if (e.failures > 0 && nowMs - e.lastFailureMs >= limits_.forgetAfterMs) {
        e.failures = 0;
    }
    ++e.failures;
    e.lastFailureMs = nowMs;
    int over = e.failures - limits_.freeFailures;
    if (over > 0) {
        int64_t lockMs = limits_.firstLockMs;
        // With the default limits the fourth failure locks for 2 s, the fifth for 4 s, the sixth
        // for 8 s. Stopping at the ceiling keeps lockMs from overflowing.
        for (int i = 1; i < over && lockMs < limits_.longestLockMs; ++i) {
            lockMs *= 2;
        }
        if (lockMs > limits_.longestLockMs) {
            lockMs = limits_.longestLockMs;
        }
        e.lockedUntilMs = nowMs + lockMs;
    }
}

void LoginLimiter::Succeeded(const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.erase(address);
}
