// The sending part of the library's settings file.
#ifndef TALLYFORM_DOVIRIR_SEND_SETTINGS_H
#define TALLYFORM_DOVIRIR_SEND_SETTINGS_H

#include "send_link.h"

// Defaults of the sending settings (docs/settings.md).
#define DV_DEFAULT_HOST "127.0.0.1"
#define DV_DEFAULT_COM_PORT "COM1"
#define DV_DEFAULT_INIT_STRING "ATE0V1"
enum {
    DV_DEFAULT_PORT = 7531,
    DV_DEFAULT_REPLY_SECONDS = 20,
    DV_DEFAULT_COMMAND_SECONDS = 5,
    DV_DEFAULT_GUARD_MS = 1000
};

// Reads the [Library] keys of dovirir.ini that a transmission uses, anew on
// every call, into settings, with the default for every key that is missing
// or out of its bounds.
void ReadSendSettings(SendSettings* settings);

#endif
