// Finding the receiver's addresses without leaving the caller's window
// unserved.
#ifndef TALLYFORM_DOVIRIR_TCP_RESOLVE_H
#define TALLYFORM_DOVIRIR_TCP_RESOLVE_H

#include <winsock2.h>
#include <ws2tcpip.h>

#include "send_link.h"

// The TCP addresses of host (a name or an address) and service (a port in
// decimal), within milliseconds, pumping the context meanwhile. Winsock must
// be started. Returns 0 with *addresses to be freed by freeaddrinfo, or
// LINK_LOST (no such host, or no resolver), LINK_TIMEOUT, LINK_CANCELLED.
int ResolveHost(SendContext* context, const char* host, const char* service, DWORD milliseconds,
                addrinfo** addresses);

#endif
