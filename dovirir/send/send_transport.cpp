// The transport table: what TalySendFile calls for each transport, made
// from the list of transports.
#include "send_transport.h"

#include "send_session.h"
#include "transport_list.h"

namespace {

// By SEND_TRANSPORT_* value.
#define SEND_TRANSPORT_ROW(id, name, connect, exchange, disconnect) {connect, exchange, disconnect},
const SendTransport Transports[] = {SEND_TRANSPORT_LIST(SEND_TRANSPORT_ROW)};
#undef SEND_TRANSPORT_ROW
static_assert(sizeof Transports / sizeof Transports[0] == SEND_TRANSPORT_COUNT, "a row a transport");

}  // namespace

const SendTransport* TransportOf(int transport) {
    if (transport < 0 || transport >= SEND_TRANSPORT_COUNT) {
        return &Transports[SEND_TRANSPORT_MODEM];
    }
    return &Transports[transport];
}
