// The TCP transport: a connection to the receiver's host and port, made and
// used without blocking, so the caller's window is served at least every
// SEND_PUMP_MS while the library waits on the network. Winsock is started
// for each transmission and ended with it.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "send_transport.h"

#include "send_status.h"
#include "tcp_resolve.h"
#include "supportlib/dovirir.h"

namespace {

struct TcpState {
    SOCKET socket;
};

// How long one wait on the socket may last before the window is served.
timeval Slice(DWORD remainingMs) {
    DWORD ms =
        remainingMs < static_cast<DWORD>(SEND_PUMP_MS) ? remainingMs : static_cast<DWORD>(SEND_PUMP_MS);
    timeval tv;
    tv.tv_sec = 0;
    tv.tv_usec = static_cast<long>(ms) * 1000;
    return tv;
}

// Waits until the socket is readable (or, for writing, writable) or has
// failed, at most milliseconds, pumping between slices. Returns 1 ready, 0
// time up, LINK_CANCELLED, or LINK_LOST for a failed socket.
int WaitSocket(SendContext* context, SOCKET s, int forWrite, DWORD milliseconds) {
    DWORD start = GetTickCount();
    for (;;) {
        if (SendPump(context, DV_STATUS_NONE)) {
            return LINK_CANCELLED;
        }
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) {
            return 0;
        }
        fd_set ready;
        fd_set failed;
        FD_ZERO(&ready);
        FD_ZERO(&failed);
        FD_SET(s, &ready);
        FD_SET(s, &failed);
        timeval tv = Slice(milliseconds - elapsed);
        int n = select(0, forWrite ? NULL : &ready, forWrite ? &ready : NULL, &failed, &tv);
        if (n == SOCKET_ERROR || FD_ISSET(s, &failed)) {
            return LINK_LOST;
        }
        if (n > 0) {
            return 1;
        }
    }
}

int TcpWrite(SendLink* link, SendContext* context, const void* data, size_t bytes, DWORD milliseconds) {
    TcpState* state = static_cast<TcpState*>(link->state);
    const char* p = static_cast<const char*>(data);
    DWORD start = GetTickCount();
    while (bytes > 0) {
        int chunk = bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(bytes);
        int sent = send(state->socket, p, chunk, 0);
        if (sent > 0) {
            p += sent;
            bytes -= static_cast<size_t>(sent);
            continue;
        }
        if (sent == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) {
            return LINK_LOST;
        }
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) {
            return LINK_TIMEOUT;
        }
        int waited = WaitSocket(context, state->socket, 1, milliseconds - elapsed);
        if (waited < 0) {
            return waited;
        }
        if (waited == 0) {
            return LINK_TIMEOUT;
        }
    }
    // A cancel pressed while the bytes went out counts at once.
    return SendPump(context, DV_STATUS_NONE) ? LINK_CANCELLED : 0;
}

int TcpRead(SendLink* link, SendContext* context, void* data, size_t bytes, DWORD milliseconds) {
    TcpState* state = static_cast<TcpState*>(link->state);
    int chunk = bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(bytes);
    DWORD start = GetTickCount();
    for (;;) {
        int got = recv(state->socket, static_cast<char*>(data), chunk, 0);
        if (got > 0) {
            return got;
        }
        if (got == 0 || WSAGetLastError() != WSAEWOULDBLOCK) {
            return LINK_LOST;  // closed by the receiver, or failed
        }
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) {
            return LINK_TIMEOUT;
        }
        int waited = WaitSocket(context, state->socket, 0, milliseconds - elapsed);
        if (waited < 0) {
            return waited;
        }
        if (waited == 0) {
            return LINK_TIMEOUT;
        }
    }
}

// Whether a host setting could be a name or an address (IPv6 without
// brackets) at all; anything else is not handed to the resolver.
int IsHostText(const char* host) {
    if (host[0] == '\0') {
        return 0;
    }
    for (const char* p = host; *p != '\0'; ++p) {
        char c = *p;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '-' || c == ':' || c == '_')) {
            return 0;
        }
    }
    return 1;
}

// Tries one address until deadlineMs after start. Returns 0 with *out
// connected, LINK_TIMEOUT, LINK_CANCELLED, LINK_LOST (refused or
// unreachable), or DOVIRIR_ERR_MEMORY when no socket can be had.
int ConnectTo(SendContext* context, const addrinfo* address, DWORD start, DWORD totalMs, SOCKET* out) {
    SOCKET s = socket(address->ai_family, address->ai_socktype, address->ai_protocol);
    if (s == INVALID_SOCKET) {
        int error = WSAGetLastError();
        if (error == WSAENOBUFS || error == static_cast<int>(WSA_NOT_ENOUGH_MEMORY)) {
            return DOVIRIR_ERR_MEMORY;
        }
        return LINK_LOST;
    }
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        closesocket(s);
        return LINK_LOST;
    }
    int result = LINK_LOST;
    if (connect(s, address->ai_addr, static_cast<int>(address->ai_addrlen)) == 0) {
        result = 0;
    } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
        DWORD elapsed = GetTickCount() - start;
        int waited = elapsed >= totalMs ? 0 : WaitSocket(context, s, 1, totalMs - elapsed);
        if (waited == 1) {
            int error = 0;
            int size = sizeof error;
            getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
            result = error == 0 ? 0 : LINK_LOST;
        } else {
            result = waited == 0 ? LINK_TIMEOUT : waited;
        }
    }
    if (result != 0) {
        closesocket(s);
        return result;
    }
    *out = s;
    return 0;
}

}  // namespace

long TcpConnect(SendContext* context, const SendArguments* arguments, const SendSettings* settings,
                const char*, size_t, SendLink* link) {
    link->state = NULL;
    link->write = TcpWrite;
    link->read = TcpRead;
    if (SendPump(context, DV_STATUS_CONNECTING)) {
        return DOVIRIR_ERR_USER_ABORT;
    }
    if (!IsHostText(settings->host) || settings->port < 1 || settings->port > 65535) {
        return DOVIRIR_ERR_CONNECT;
    }
    TcpState* state = static_cast<TcpState*>(HeapAlloc(GetProcessHeap(), 0, sizeof(TcpState)));
    if (state == NULL) {
        return DOVIRIR_ERR_MEMORY;
    }
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        HeapFree(GetProcessHeap(), 0, state);
        return DOVIRIR_ERR_CONNECT;
    }

    // The port as text for the resolver.
    char service[8];
    char digits[8];
    int n = 0;
    for (long rest = settings->port; rest != 0; rest /= 10) {
        digits[n++] = static_cast<char>('0' + rest % 10);
    }
    for (int i = 0; i < n; ++i) {
        service[i] = digits[n - 1 - i];
    }
    service[n] = '\0';

    // Finding the host and connecting to it share the connect time.
    DWORD start = GetTickCount();
    DWORD totalMs =
        static_cast<DWORD>(arguments->connectSeconds < 1 ? 1L : arguments->connectSeconds) * 1000u;
    addrinfo* addresses = NULL;
    long result = DOVIRIR_ERR_CONNECT;
    int resolved = ResolveHost(context, settings->host, service, totalMs, &addresses);
    if (resolved == LINK_CANCELLED) {
        result = DOVIRIR_ERR_USER_ABORT;
    } else if (resolved == 0) {
        // Each address in turn within the one connect time.
        for (const addrinfo* a = addresses; a != NULL; a = a->ai_next) {
            SOCKET s = INVALID_SOCKET;
            int tried = ConnectTo(context, a, start, totalMs, &s);
            if (tried == 0) {
                state->socket = s;
                link->state = state;
                result = 0;
                break;
            }
            if (tried == LINK_CANCELLED) {
                result = DOVIRIR_ERR_USER_ABORT;
                break;
            }
            if (tried == DOVIRIR_ERR_MEMORY) {
                result = DOVIRIR_ERR_MEMORY;
                break;
            }
            if (tried == LINK_TIMEOUT) {
                break;  // the connect time is used up
            }
        }
        freeaddrinfo(addresses);
    }
    if (result != 0) {
        WSACleanup();
        HeapFree(GetProcessHeap(), 0, state);
    }
    return result;
}

long TcpDisconnect(SendContext* context, const SendSettings*, SendLink* link) {
    TcpState* state = static_cast<TcpState*>(link->state);
    if (state == NULL) {
        return 0;
    }
    // Reported whatever the state; a cancel changes nothing here.
    SendPump(context, DV_STATUS_HANGING_UP);
    // An orderly close: the receiver sees the end of the stream.
    shutdown(state->socket, SD_SEND);
    closesocket(state->socket);
    HeapFree(GetProcessHeap(), 0, state);
    link->state = NULL;
    WSACleanup();
    return 0;
}
