// Loopback TCP for the tests that stand a receiver, a relay or nothing at
// all on a port of 127.0.0.1. Winsock must be started.
#ifndef TALLYFORM_TESTS_LOOPBACK_H
#define TALLYFORM_TESTS_LOOPBACK_H

#include <winsock2.h>

// A socket listening on 127.0.0.1:port (0: any free port) with that
// backlog; the port it got in *boundPort. INVALID_SOCKET on failure.
SOCKET ListenOnLoopback(int port, int backlog, int* boundPort);

// A loopback port that nothing listens on (bound a moment, then freed).
int UnusedLoopbackPort();

#endif
