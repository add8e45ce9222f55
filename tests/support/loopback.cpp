#include "loopback.h"

#include <string.h>

namespace {

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    return address;
}

}  // namespace

SOCKET ListenOnLoopback(int port, int backlog, int* boundPort) {
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) {
        return INVALID_SOCKET;
    }
    sockaddr_in address = LoopbackAddress(port);
    int size = sizeof address;
    // getsockname overwrites address with the bound one, which is how a requested port 0 turns
    // into the real number.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, backlog) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        closesocket(listener);
        return INVALID_SOCKET;
    }
    *boundPort = ntohs(address.sin_port);
    return listener;
}

int UnusedLoopbackPort() {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = LoopbackAddress(0);
    int size = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    // address already holds the port, so the socket can go first. The number is reserved only
    // until this close.
    closesocket(s);
    return ntohs(address.sin_port);
}
