// The transport table: what TalySendFile calls for each transport.
#include "send_transport.h"

#include "send_session.h"

namespace {

// The modem and TCP connect without the record: they send it only in the
// session that follows.
long ConnectModem(SendContext* context, const SendArguments* arguments, const SendSettings* settings,
                  const char*, size_t, SendLink* link) {
    return ModemConnect(context, arguments, settings, link);
}

long ConnectTcp(SendContext* context, const SendArguments* arguments, const SendSettings* settings,
                const char*, size_t, SendLink* link) {
    return TcpConnect(context, arguments, settings, link);
}

// By SEND_TRANSPORT_* value.
const SendTransport Transports[] = {
    {ConnectModem, RunSendSession, ModemDisconnect},
    {ConnectTcp, RunSendSession, TcpDisconnect},
    {HttpsConnect, HttpsExchange, HttpsDisconnect},
};

}  // namespace

const SendTransport* TransportOf(int transport) {
    if (transport < 0 || transport >= static_cast<int>(sizeof Transports / sizeof Transports[0])) {
        return &Transports[SEND_TRANSPORT_MODEM];
    }
    return &Transports[transport];
}
