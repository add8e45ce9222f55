/*
 * Zeroes the caller's counters and steps them one at a time, stopping at 65535 so that none wraps
 * to zero.
 */
#include "api/counters.h"

void ResetCounters(RegCounters* counters) {
    counters->timesRegistered = 0;
    counters->timesBypassed = 0;
    counters->timesRun = 0;
}

void IncrementCounter(unsigned short* counter) {
    if (*counter < 65535) {
        *counter = static_cast<unsigned short>(*counter + 1);
    }
}

const char* const CounterNames[3] = {"Times Registered", "Times Bypassed", "Times Run"};
