// The modem transport until the serial one replaces this file: no modem
// answers on any port.
#include "send_transport.h"

#include "send_status.h"
#include "supportlib/dovirir.h"

long ModemConnect(SendContext* context, const SendArguments*, const SendSettings*, SendLink* link) {
    link->state = NULL;
    if (SendPump(context, DV_STATUS_INITIALISING)) {
        return DOVIRIR_ERR_USER_ABORT;
    }
    return DOVIRIR_ERR_NO_MODEM;
}

long ModemDisconnect(SendContext*, const SendSettings*, SendLink* link) {
    link->state = NULL;
    return 0;
}
