// The HTTPS transport's settings, request headers and answers as text.
#include "https_link_text.h"

#include <string.h>

#include "dovirir_send_text.h"
#include "protocol/tfrp_text.h"
#include "supportlib/dovirir_values.h"
#include "text/append_text.h"

namespace {

int IsDigit(char c) { return c >= '0' && c <= '9'; }

int IsHostNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '.' || c == '-' || c == '_';
}

int IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Reads a host at *p into out: a name or IPv4 address, or an IPv6 address
// in brackets (kept with them). Returns 0 when there is none or it does not
// fit.
int ReadHost(const char** p, char* out, size_t bytes) {
    const char* begin = *p;
    const char* end = begin;
    if (*end == '[') {
        ++end;
        while (IsHexDigit(*end) || *end == ':' || *end == '.') {
            ++end;
        }
        if (*end != ']' || end == begin + 1) {
            return 0;
        }
        ++end;
    } else {
        while (IsHostNameChar(*end)) {
            ++end;
        }
        if (end == begin) {
            return 0;
        }
    }
    size_t length = static_cast<size_t>(end - begin);
    if (length >= bytes) {
        return 0;
    }
    memcpy(out, begin, length);
    out[length] = '\0';
    *p = end;
    return 1;
}

// Reads ":port" at *p when there is one. Returns 0 for a colon without a
// port of 1 to 65535.
int ReadPort(const char** p, long* port) {
    if (**p != ':') {
        return 1;
    }
    const char* q = *p + 1;
    long number = 0;
    size_t digits = 0;
    for (; IsDigit(*q); ++q, ++digits) {
        if (digits >= 5) {
            return 0;
        }
        number = number * 10 + (*q - '0');
    }
    if (digits == 0 || number < 1 || number > 65535) {
        return 0;
    }
    *port = number;
    *p = q;
    return 1;
}

// A dotted IPv4 address of four numbers 0 to 255; its first in *first.
int IsIpv4(const char* host, long* first) {
    int parts = 0;
    const char* p = host;
    for (;;) {
        long number = 0;
        size_t digits = 0;
        for (; IsDigit(*p); ++p, ++digits) {
            if (digits >= 3) {
                return 0;
            }
            number = number * 10 + (*p - '0');
        }
        if (digits == 0 || number > 255) {
            return 0;
        }
        if (parts == 0) {
            *first = number;
        }
        ++parts;
        if (*p == '\0') {
            return parts == 4;
        }
        if (*p != '.' || parts == 4) {
            return 0;
        }
        ++p;
    }
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (IsDigit(c))
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One pin of length characters: 44 characters of base64 (the last one the
// padding '=') or 64 hex digits, optionally led by "sha256//".
int DecodePin(const char* text, size_t length, unsigned char* pin) {
    const size_t prefix = 8;
    if (length > prefix && StartsWithIgnoringCase(text, "sha256//")) {
        text += prefix;
        length -= prefix;
    }
    if (length == 2 * HTTPS_PIN_BYTES) {
        for (size_t i = 0; i < HTTPS_PIN_BYTES; ++i) {
            int high = HexValue(text[2 * i]);
            int low = HexValue(text[2 * i + 1]);
            if (high < 0 || low < 0) {
                return 0;
            }
            pin[i] = static_cast<unsigned char>(high * 16 + low);
        }
        return 1;
    }
    // 32 bytes are 43 base64 digits (the last one carrying 2 bits) and '='.
    if (length != 44 || text[43] != '=') {
        return 0;
    }
    unsigned long bits = 0;
    int held = 0;
    size_t stored = 0;
    for (size_t i = 0; i < 43; ++i) {
        int value = Base64Value(text[i]);
        if (value < 0) {
            return 0;
        }
        bits = (bits << 6) | static_cast<unsigned long>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            pin[stored++] = static_cast<unsigned char>((bits >> held) & 0xFF);
        }
    }
    // The two bits left over must be zero, as every encoder writes them.
    return stored == HTTPS_PIN_BYTES && (bits & ((1ul << held) - 1)) == 0;
}

int IsPinSeparator(char c) { return c == ',' || c == ';' || c == ' ' || c == '\t'; }

}  // namespace

int IsLoopbackHost(const char* host) {
    if (host == NULL) {
        return 0;
    }
    long first = 0;
    if (IsIpv4(host, &first)) {
        return first == 127;
    }
    return EqualsIgnoringCase(host, "localhost") || strcmp(host, "[::1]") == 0;
}

int ParseHttpsUrl(const char* value, HttpsTarget* out) {
    memset(out, 0, sizeof *out);
    if (value == NULL) {
        return 0;
    }
    const char* p = value;
    if (StartsWithIgnoringCase(p, "https://")) {
        out->secure = 1;
        out->port = 443;
        p += 8;
    } else if (StartsWithIgnoringCase(p, "http://")) {
        out->port = 80;
        p += 7;
    } else {
        return 0;
    }
    if (!ReadHost(&p, out->host, sizeof out->host) || !ReadPort(&p, &out->port)) {
        memset(out, 0, sizeof *out);
        return 0;
    }
    // The path: visible characters up to the end; a user name ('@' right
    // after the host), a fragment or a blank make the URL unusable.
    if (*p != '\0' && *p != '/') {
        memset(out, 0, sizeof *out);
        return 0;
    }
    size_t length = strlen(p);
    int fits = length < sizeof out->path;
    for (size_t i = 0; fits && i < length; ++i) {
        fits = p[i] > ' ' && p[i] <= '~' && p[i] != '#';
    }
    if (!fits || (!out->secure && !IsLoopbackHost(out->host))) {
        memset(out, 0, sizeof *out);
        return 0;
    }
    if (length == 0) {
        out->path[0] = '/';
        out->path[1] = '\0';
    } else {
        memcpy(out->path, p, length + 1);
    }
    return 1;
}

int ParseProxySetting(const char* value, char* out, size_t bytes) {
    if (out == NULL || bytes == 0) {
        return 0;
    }
    out[0] = '\0';
    if (value == NULL) {
        return 0;
    }
    const char* p = value;
    char host[HTTPS_HOST_BYTES];
    long port = 0;
    if (!ReadHost(&p, host, sizeof host) || *p != ':' || !ReadPort(&p, &port) || *p != '\0') {
        return 0;
    }
    size_t length = strlen(value);
    if (length >= bytes) {
        return 0;
    }
    memcpy(out, value, length + 1);
    return 1;
}

int ParseCertificatePins(const char* value, unsigned char pins[][HTTPS_PIN_BYTES], int maxPins) {
    if (value == NULL) {
        return 0;
    }
    int count = 0;
    const char* p = value;
    for (;;) {
        while (IsPinSeparator(*p)) {
            ++p;
        }
        if (*p == '\0') {
            return count;
        }
        const char* end = p;
        while (*end != '\0' && !IsPinSeparator(*end)) {
            ++end;
        }
        unsigned char pin[HTTPS_PIN_BYTES];
        if (count >= maxPins || count >= HTTPS_PINS_MAX || !DecodePin(p, static_cast<size_t>(end - p), pin)) {
            if (count > 0) {
                memset(pins, 0, static_cast<size_t>(count) * HTTPS_PIN_BYTES);
            }
            return -1;
        }
        memcpy(pins[count++], pin, HTTPS_PIN_BYTES);
        p = end;
    }
}

size_t ComposeHttpsHeaders(char* out, size_t bytes, size_t recordBytes, long version, const char* productId,
                           int disclose) {
    if (out == NULL || bytes == 0) {
        return 0;
    }
    BoundedText text;
    TextStart(&text, out, bytes);
    TextAppend(&text, "Content-Type: application/x-tallyform-record\r\nContent-Length: ");
    TextAppendSigned(&text, static_cast<long>(recordBytes), 0);
    TextAppend(&text, "\r\nTallyform-Protocol: ");
    TextAppendSigned(&text, version, 0);
    TextAppend(&text, "\r\nTallyform-Product: ");
    TextAppend(&text, productId != NULL ? productId : "");
    TextAppend(&text, "\r\n");
    // The player's answer travels beside the record, as a DISCLOSE line does
    // in a session of the same version.
    if (version >= TFRP_VERSION_DISCLOSE && (disclose == TFRP_DISCLOSE_YES || disclose == TFRP_DISCLOSE_NO)) {
        TextAppend(&text, disclose == TFRP_DISCLOSE_YES ? "Tallyform-Disclosure: yes\r\n"
                                                        : "Tallyform-Disclosure: no\r\n");
    }
    if (!TextIsWhole(&text) || !TfrpIsProductId(productId)) {
        out[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(TextStoredLength(&text));
}

long HttpsAnswerResult(long status, const char* receipt, const char* error) {
    if (status == 200 || status == 201) {
        // A receipt is a decimal number of at most ten digits.
        size_t digits = 0;
        while (receipt != NULL && IsDigit(receipt[digits]) && digits <= 10) {
            ++digits;
        }
        if (digits >= 1 && digits <= 10 && receipt[digits] == '\0') {
            return 0;
        }
        return DOVIRIR_ERR_TRANSMIT;
    }
    if (status == 403 || status == 429) {
        return DOVIRIR_ERR_LOGON;
    }
    if (error != NULL && (strcmp(error, "401") == 0 || strcmp(error, "402") == 0)) {
        return DOVIRIR_ERR_LOGON;
    }
    return DOVIRIR_ERR_TRANSMIT;
}
