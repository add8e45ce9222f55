// One session of the registration protocol (docs/protocol.md) over an
// established link: log on, pass on the player's disclosure answer when the
// receiver speaks a version that carries it, send the record, wait for its
// acknowledgement, say goodbye. Knows nothing of the transport.
#ifndef TALLYFORM_DOVIRIR_SEND_SESSION_H
#define TALLYFORM_DOVIRIR_SEND_SESSION_H

#include "send_link.h"

// Runs the session for the record's bytes (1 to TFRP_RECORD_MAX of them).
// Returns 0 once the receiver has acknowledged the record (a failed goodbye
// after that changes nothing), DOVIRIR_ERR_LOGON (107) when the log-on
// fails in any way, DOVIRIR_ERR_TRANSMIT (108) when the disclosure answer is
// not taken or the record is not acknowledged, DOVIRIR_ERR_USER_ABORT (110) when a cancel was seen before
// the acknowledgement. The caller closes the link in every case.
long RunSendSession(SendContext* context, const SendArguments* arguments, const SendSettings* settings,
                    SendLink* link, const char* record, size_t recordBytes);

// The version the sender announces: argument 10 capped at the newest version
// this library speaks; 0 when argument 10 is below the oldest it speaks.
long AnnouncedVersion(long requested);

// The version a transmission logs on with: the announced one, raised to the
// first version that carries the disclosure answer when the sender holds an
// answer; 0 when argument 10 is below the oldest version.
long OfferedVersion(const SendArguments* arguments);

// Whether the sender holds a disclosure answer to pass on.
int HoldsDisclosure(const SendArguments* arguments);

// That answer in the protocol's terms: TFRP_DISCLOSE_YES or TFRP_DISCLOSE_NO,
// -1 when there is none.
int DiscloseOf(const SendArguments* arguments);

#endif
