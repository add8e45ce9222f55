// Status lines of a transmission.
#include "dovirir_text.h"

#include <stdio.h>

namespace {

struct StatusLine {
    long code;
    const char* text;
};

const StatusLine kStatusLines[] = {
    {DV_STATUS_LOOKING_FOR_MODEM, "Looking for a modem..."},
    {DV_STATUS_NO_MODEM, "No modem was found."},
    {DV_STATUS_CANCELLED, "Transmission cancelled."},
};

}  // namespace

long ComposeStatusText(char* out, size_t bytes, long code) {
    if (out == NULL || bytes == 0) {
        return 0;
    }
    int n = -1;
    for (const StatusLine& line : kStatusLines) {
        if (line.code == code) {
            n = snprintf(out, bytes, "%s", line.text);
            break;
        }
    }
    if (n < 0) {
        n = snprintf(out, bytes, "Status %ld", code);
    }
    if (n < 0) {
        out[0] = '\0';
        return 0;
    }
    return static_cast<long>(static_cast<size_t>(n) < bytes ? static_cast<size_t>(n) : bytes - 1);
}
