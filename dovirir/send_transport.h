// The two transports of a transmission. Each Connect opens the line and
// reaches the receiver, filling link; each Disconnect ends the connection
// (for the modem: escape sequence, hang-up, port closed) and frees what
// Connect took, whatever the state of the line.
//
// Connect results: 0 connected; DOVIRIR_ERR_NO_COM_PORTS (103) the COM port
// cannot be opened; DOVIRIR_ERR_NO_MODEM (104) the modem does not answer;
// DOVIRIR_ERR_MEMORY (105); DOVIRIR_ERR_CONNECT (106) no carrier, busy, no
// dial tone, no answer, a dial string that holds anything but dial
// characters, refused or unreachable host; DOVIRIR_ERR_USER_ABORT (110)
// cancelled while connecting (the line is then already closed).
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

long ModemConnect(SendContext* context, const SendArguments* arguments,
                  const SendSettings* settings, SendLink* link);
long ModemDisconnect(SendContext* context, const SendSettings* settings, SendLink* link);

long TcpConnect(SendContext* context, const SendArguments* arguments,
                const SendSettings* settings, SendLink* link);
long TcpDisconnect(SendContext* context, const SendSettings* settings, SendLink* link);

#endif
