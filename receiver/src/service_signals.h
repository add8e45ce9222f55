// The signals of a running receiver, taken by one thread: SIGHUP runs the
// hangup actions, SIGINT and SIGTERM stop it.
#ifndef TALLYFORM_RECEIVER_SERVICE_SIGNALS_H
#define TALLYFORM_RECEIVER_SERVICE_SIGNALS_H

class HangupActions;

// Blocks SIGHUP, SIGINT and SIGTERM in the calling thread and in every
// thread it starts afterwards, so that only WaitForStopSignal takes them.
// Call before any thread is started.
void BlockServiceSignals();

// Waits for SIGINT or SIGTERM and returns it; each SIGHUP that comes first
// runs the hangup actions.
int WaitForStopSignal(HangupActions& hangups);

#endif
