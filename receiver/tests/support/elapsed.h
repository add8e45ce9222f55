// How long a test has waited.
#ifndef TALLYFORM_RECEIVER_TESTS_ELAPSED_H
#define TALLYFORM_RECEIVER_TESTS_ELAPSED_H

#include <chrono>

using Clock = std::chrono::steady_clock;

// Gives whole milliseconds since start, fraction dropped, on the steady clock, which changes to
// system time don't move.
inline long MillisecondsSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

#endif
