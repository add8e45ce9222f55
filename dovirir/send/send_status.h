// Status codes a transmission reports to the caller's progress callback;
// TalyStatusText words each in at most 87 characters. Text-only.
#ifndef TALLYFORM_DOVIRIR_SEND_STATUS_H
#define TALLYFORM_DOVIRIR_SEND_STATUS_H

enum {
    DV_STATUS_NONE = 0,          // no news
    DV_STATUS_INITIALISING = 1,  // initialising the modem
    DV_STATUS_DIALLING = 2,      // dialling the registration line
    DV_STATUS_CONNECTING = 3,    // connecting to the registration server (TCP, or waiting for carrier)
    DV_STATUS_LOGGING_ON = 4,    // logging on to the server
    DV_STATUS_SENDING = 5,       // sending the registration
    DV_STATUS_WAITING_ACK = 6,   // waiting for the server's acknowledgement
    DV_STATUS_HANGING_UP = 7,    // hanging up / closing the connection
    DV_STATUS_RECEIVED = 8,      // the server acknowledged the registration
    DV_STATUS_CANCELLED = 9,     // the transmission was cancelled
    DV_STATUS_RETRY_WAIT = 10    // waiting before the next attempt
};

#endif
