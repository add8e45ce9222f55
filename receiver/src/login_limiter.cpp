// The failed-login rule.
#include "login_limiter.h"

bool LoginLimiter::MayTry(const std::string& address, int64_t nowMs, int64_t* waitMs) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = entries.find(address);
    if (it == entries.end() || nowMs >= it->second.lockedUntilMs) {
        return true;
    }
    if (waitMs != nullptr) {
        *waitMs = it->second.lockedUntilMs - nowMs;
    }
    return false;
}

void LoginLimiter::Failed(const std::string& address, int64_t nowMs) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = entries.find(address);
    if (it == entries.end()) {
        if (entries.size() >= limits.maxAddresses) {
            // Make room: forget the address whose last failure is oldest.
            auto stalest = entries.begin();
            for (auto e = entries.begin(); e != entries.end(); ++e) {
                if (e->second.lastFailureMs < stalest->second.lastFailureMs) {
                    stalest = e;
                }
            }
            entries.erase(stalest);
        }
        it = entries.emplace(address, Entry()).first;
    }
    Entry& e = it->second;
    if (e.failures > 0 && nowMs - e.lastFailureMs >= limits.forgetAfterMs) {
        e.failures = 0;
    }
    ++e.failures;
    e.lastFailureMs = nowMs;
    int over = e.failures - limits.freeFailures;
    if (over > 0) {
        int64_t lockMs = limits.firstLockMs;
        for (int i = 1; i < over && lockMs < limits.longestLockMs; ++i) {
            lockMs *= 2;
        }
        if (lockMs > limits.longestLockMs) {
            lockMs = limits.longestLockMs;
        }
        e.lockedUntilMs = nowMs + lockMs;
    }
}

void LoginLimiter::Succeeded(const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex);
    entries.erase(address);
}
