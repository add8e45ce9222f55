// Status lines of a transmission and the reading of the sending settings'
// values.
#include "dovirir_send_text.h"

#include <string.h>

#include "text/append_text.h"

namespace {

struct StatusLine {
    long code;
    const char* text;
};

// Each at most 87 characters: the caller's buffer holds 88 bytes.
const StatusLine StatusLines[] = {
    {DV_STATUS_INITIALISING, "Initializing the modem..."},
    {DV_STATUS_DIALLING, "Dialing the registration line..."},
    {DV_STATUS_CONNECTING, "Connecting to the registration server..."},
    {DV_STATUS_LOGGING_ON, "Logging on to the registration server..."},
    {DV_STATUS_SENDING, "Sending your registration..."},
    {DV_STATUS_WAITING_ACK, "Waiting for the server to confirm your registration..."},
    {DV_STATUS_HANGING_UP, "Hanging up..."},
    {DV_STATUS_RECEIVED, "Your registration has been received."},
    {DV_STATUS_CANCELLED, "Transmission cancelled."},
    {DV_STATUS_RETRY_WAIT, "Could not connect. Trying again in a moment..."},
};

// By SEND_TRANSPORT_* value.
#define SEND_TRANSPORT_NAME(id, name, connect, exchange, disconnect) name,
const char* const TransportNames[] = {SEND_TRANSPORT_LIST(SEND_TRANSPORT_NAME)};
#undef SEND_TRANSPORT_NAME
static_assert(sizeof TransportNames / sizeof TransportNames[0] == SEND_TRANSPORT_COUNT, "a name a transport");

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

long ComposeStatusText(char* out, size_t bytes, long code) {
    if (out == NULL || bytes == 0) {
        return 0;
    }
    BoundedText text;
    TextStart(&text, out, bytes);
    for (const StatusLine& line : StatusLines) {
        if (line.code == code) {
            TextAppend(&text, line.text);
            return TextStoredLength(&text);
        }
    }
    TextAppend(&text, "Status ");
    TextAppendSigned(&text, code, 0);
    return TextStoredLength(&text);
}

long ParseSettingNumber(const char* value, long minimum, long maximum, long fallback) {
    if (value == NULL) {
        return fallback;
    }
    const char* p = value;
    int negative = 0;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p == '\0') {
        return fallback;
    }
    // Ten digits are enough for any number a setting takes; more are refused
    // before they could overflow.
    long long number = 0;
    size_t digits = 0;
    for (; *p != '\0'; ++p, ++digits) {
        if (*p < '0' || *p > '9' || digits >= 10) {
            return fallback;
        }
        number = number * 10 + (*p - '0');
    }
    if (negative) {
        number = -number;
    }
    if (number < minimum || number > maximum) {
        return fallback;
    }
    return static_cast<long>(number);
}

int ParseTransportName(const char* value) {
    if (value == NULL) {
        return SEND_TRANSPORT_UNNAMED;
    }
    for (int transport = 0; transport < SEND_TRANSPORT_COUNT; ++transport) {
        if (EqualsIgnoringCase(value, TransportNames[transport])) {
            return transport;
        }
    }
    return SEND_TRANSPORT_UNNAMED;
}

int EqualsIgnoringCase(const char* a, const char* b) {
    for (; LowerAscii(*a) == LowerAscii(*b); ++a, ++b) {
        if (*a == '\0') {
            return 1;
        }
    }
    return 0;
}

int StartsWithIgnoringCase(const char* text, const char* prefix) {
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (LowerAscii(*text) != LowerAscii(*prefix)) {
            return 0;
        }
    }
    return 1;
}

int NormalizeComPort(const char* value, char* out, size_t bytes) {
    if (out == NULL || bytes == 0) {
        return 0;
    }
    out[0] = '\0';
    if (value == NULL) {
        return 0;
    }
    const char* p = value;
    if (strncmp(p, "\\\\.\\", 4) == 0) {
        p += 4;
    }
    if (!StartsWithIgnoringCase(p, "COM")) {
        return 0;
    }
    p += 3;
    if (p[0] < '1' || p[0] > '9') {
        return 0;  // no number, or a leading zero
    }
    long number = 0;
    size_t digits = 0;
    for (; *p != '\0'; ++p, ++digits) {
        if (*p < '0' || *p > '9' || digits >= 3) {
            return 0;
        }
        number = number * 10 + (*p - '0');
    }
    if (number > 255) {
        return 0;
    }
    char name[16];
    BoundedText text;
    TextStart(&text, name, sizeof name);
    TextAppend(&text, number >= 10 ? "\\\\.\\COM" : "COM");
    TextAppendUnsigned(&text, static_cast<unsigned long>(number), 0);
    const size_t used = static_cast<size_t>(TextStoredLength(&text));
    if (used + 1 > bytes) {
        return 0;
    }
    memcpy(out, name, used + 1);
    return 1;
}

int IsPrintableSetting(const char* value, size_t maxChars) {
    if (value == NULL) {
        return 1;
    }
    size_t n = 0;
    for (; value[n] != '\0'; ++n) {
        unsigned char c = static_cast<unsigned char>(value[n]);
        if (n >= maxChars || c < 32 || c > 126) {
            return 0;
        }
    }
    return 1;
}
