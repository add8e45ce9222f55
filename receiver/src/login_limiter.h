// Failed logins counted per client address: a few are free, then each
// further failure locks that address out for twice as long as the one before,
// up to a ceiling of seconds, and a success forgets its failures. The ceiling
// stays short on purpose: every process on the machine shares the owner's
// address, so a long lock would be a way to keep the owner out; guessing is
// held back by the ceiling and the password check's cost, and a shell on the
// machine always gets in with a one-time login link. The caller passes
// the time, so the rule is the same under test as in service.
#ifndef TALLYFORM_RECEIVER_LOGIN_LIMITER_H
#define TALLYFORM_RECEIVER_LOGIN_LIMITER_H

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

struct LoginLimits {
    int freeFailures = 3;        // failures before the first lock
    int64_t firstLockMs = 1000;  // the first lock; each next one doubles
    int64_t longestLockMs = 10 * 1000;
    int64_t forgetAfterMs = 60 * 60 * 1000;  // failures this old are forgotten
    size_t maxAddresses = 4096;              // addresses tracked; the stalest make room
};

class LoginLimiter {
public:
    explicit LoginLimiter(const LoginLimits& loginLimits = LoginLimits()) : limits(loginLimits) {}

    // Whether address may try a password now; when not, waitMs (if not
    // null) gets how long until it may.
    bool MayTry(const std::string& address, int64_t nowMs, int64_t* waitMs);
    // A wrong password from address.
    void Failed(const std::string& address, int64_t nowMs);
    // A right password: the address's failures are forgotten.
    void Succeeded(const std::string& address);

private:
    struct Entry {
        int failures = 0;
        int64_t lastFailureMs = 0;
        int64_t lockedUntilMs = 0;
    };

    LoginLimits limits;
    std::mutex mutex;
    std::map<std::string, Entry> entries;
};

#endif
