// The transports of a transmission, one table entry each (a transport is
// one file: modem_link.cpp, tcp_link.cpp, https_link.cpp). Connect opens the
// line and reaches the receiver, filling link; Exchange delivers the record
// over it and waits for the receiver's answer; Disconnect ends the
// connection (for the modem: escape sequence, hang-up, port closed) and
// frees what Connect took, whatever the state of the line.
//
// Connect results: 0 connected; DOVIRIR_ERR_NO_COM_PORTS (103) the COM port
// cannot be opened; DOVIRIR_ERR_NO_MODEM (104) the modem does not answer;
// DOVIRIR_ERR_MEMORY (105); DOVIRIR_ERR_CONNECT (106) no carrier, busy, no
// dial tone, no answer, a dial string that holds anything but dial
// characters, refused or unreachable host, no usable URL or proxy, no TLS
// connection or a certificate refused; DOVIRIR_ERR_USER_ABORT (110)
// cancelled while connecting (the line is then already closed).
// Exchange results: 0 once the receiver acknowledged the record,
// DOVIRIR_ERR_LOGON (107), DOVIRIR_ERR_TRANSMIT (108), DOVIRIR_ERR_USER_ABORT
// (110), as RunSendSession (send_session.h) tells.
// Disconnect results: 0, or DOVIRIR_ERR_HANG_UP (109) when the modem did not
// confirm the hang-up (the port is closed all the same).
//
// TalySendFile calls Disconnect once after every Connect that returned 0 and
// never after one that failed: a failing Connect has already closed and freed
// everything it took. A Connect that fails with 106 may be called again for
// the next attempt. Each transport reports its own stages to the progress
// callback, the hang-up (DV_STATUS_HANGING_UP) included.
#ifndef TALLYFORM_DOVIRIR_SEND_TRANSPORT_H
#define TALLYFORM_DOVIRIR_SEND_TRANSPORT_H

#include "send_link.h"
#include "transport_list.h"

// connect is given the record too: HTTPS announces its length before the
// connection is taken as made.
struct SendTransport {
    long (*connect)(SendContext* context, const SendArguments* arguments, const SendSettings* settings,
                    const char* record, size_t recordBytes, SendLink* link);
    long (*exchange)(SendContext* context, const SendArguments* arguments, const SendSettings* settings,
                     SendLink* link, const char* record, size_t recordBytes);
    long (*disconnect)(SendContext* context, const SendSettings* settings, SendLink* link);
};

// The entry for a SEND_TRANSPORT_* value (the modem for any other value).
const SendTransport* TransportOf(int transport);

// The transports' own functions, each in its file, declared here from the
// list of transports (transport_list.h), as the table of send_transport.cpp
// puts them together. The modem and TCP exchange the record by the session
// protocol (RunSendSession, send_session.h) and connect without the record:
// they send it only in that session.
#define SEND_TRANSPORT_DECLARATIONS(id, name, connect, exchange, disconnect)                          \
    long connect(SendContext* context, const SendArguments* arguments, const SendSettings* settings,  \
                 const char* record, size_t recordBytes, SendLink* link);                             \
    long exchange(SendContext* context, const SendArguments* arguments, const SendSettings* settings, \
                  SendLink* link, const char* record, size_t recordBytes);                            \
    long disconnect(SendContext* context, const SendSettings* settings, SendLink* link);
SEND_TRANSPORT_LIST(SEND_TRANSPORT_DECLARATIONS)
#undef SEND_TRANSPORT_DECLARATIONS

#endif
