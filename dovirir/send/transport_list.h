// The support library's transports, one row each, in the order of the
// transport table: its SEND_TRANSPORT_<id>, the value of the "Transport"
// setting that names it (in any case), and its connect, exchange and
// disconnect functions (each transport in a file of its own). The
// enumeration, the reading of the setting, the functions' declarations and
// the transport table (send_transport.h, send_transport.cpp) are all made
// from this list, so a new transport is a row here and its file. Text only:
// nothing here includes windows.h.
#ifndef TALLYFORM_DOVIRIR_TRANSPORT_LIST_H
#define TALLYFORM_DOVIRIR_TRANSPORT_LIST_H

#define SEND_TRANSPORT_LIST(X)                                       \
    X(MODEM, "modem", ModemConnect, RunSendSession, ModemDisconnect) \
    X(TCP, "tcp", TcpConnect, RunSendSession, TcpDisconnect)         \
    X(HTTPS, "https", HttpsConnect, HttpsExchange, HttpsDisconnect)

#define SEND_TRANSPORT_ENUMERATOR(id, name, connect, exchange, disconnect) SEND_TRANSPORT_##id,
enum SendTransportId {
    SEND_TRANSPORT_UNNAMED = -1,  // a "Transport" value that names none of them
    SEND_TRANSPORT_LIST(SEND_TRANSPORT_ENUMERATOR) SEND_TRANSPORT_COUNT
};
#undef SEND_TRANSPORT_ENUMERATOR

#endif
