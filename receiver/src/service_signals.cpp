// Signals taken synchronously with sigwait: nothing runs in a signal
// handler, and the actions may do anything an ordinary thread may.
#include "service_signals.h"

#include <csignal>
#include <pthread.h>

#include "hangup_actions.h"

namespace {

sigset_t ServiceSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void BlockServiceSignals() {
    sigset_t set = ServiceSignalSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int WaitForStopSignal(HangupActions& hangups) {
    sigset_t set = ServiceSignalSet();
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0) {
            continue;
        }
        if (signal == SIGHUP) {
            hangups.Run();
            continue;
        }
        return signal;
    }
}
