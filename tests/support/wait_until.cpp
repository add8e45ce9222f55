/*
 * Polls a condition, sleeping between tries; the unsigned tick subtraction stays right when
 * GetTickCount wraps.
 */
#include "wait_until.h"

bool WaitUntil(const std::function<bool()>& done, DWORD milliseconds, DWORD pollMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= milliseconds) {
            return done();
        }
        Sleep(pollMs);
    }
    return true;
}
