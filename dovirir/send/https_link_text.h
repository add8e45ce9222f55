// Text-only parts of the HTTPS transport: the URL, proxy and certificate
// pin settings, the request's headers and the meaning of the receiver's
// answer (docs/protocol.md, "Registration over HTTPS"). Nothing here
// includes windows.h.
#ifndef TALLYFORM_DOVIRIR_HTTPS_LINK_TEXT_H
#define TALLYFORM_DOVIRIR_HTTPS_LINK_TEXT_H

#include <stddef.h>

enum {
    HTTPS_HOST_BYTES = 128,    // a host name or address, terminator included
    HTTPS_PATH_BYTES = 224,    // the URL's path (and query), terminator included
    HTTPS_URL_BYTES = 256,     // the whole URL setting, terminator included
    HTTPS_PIN_BYTES = 32,      // a SHA-256 digest
    HTTPS_PINS_MAX = 4,        // pins one setting holds (the key in use and the next ones)
    HTTPS_HEADERS_BYTES = 256  // the request's own header lines
};

// Where the registration goes: an https:// URL, or an http:// one to a
// loopback host (a receiver behind a proxy on the same machine).
struct HttpsTarget {
    int secure;                   // 1 https, 0 http
    char host[HTTPS_HOST_BYTES];  // a name, an IPv4 address or an IPv6 address in brackets
    long port;                    // 443 or 80 when the URL names none
    char path[HTTPS_PATH_BYTES];  // starts with '/'; "/" when the URL names none
};

// Parses the URL setting: scheme "https://" or "http://" (either case), a
// host (letters, digits, '.', '-', '_', or an IPv6 address in brackets), an
// optional ":port" (1 to 65535) and an optional path of visible characters
// other than '#'. No user name, no fragment. "http://" is taken only for a
// loopback host (localhost, 127.0.0.0/8, ::1): everywhere else the record
// would cross the network in clear. Returns 1 with out filled, or 0 (out
// cleared) for anything else.
int ParseHttpsUrl(const char* value, HttpsTarget* out);

// Whether a host (as ParseHttpsUrl stores it) is this machine's loopback.
int IsLoopbackHost(const char* host);

// Parses the Proxy setting "host:port" (an IPv6 host in brackets) into the
// form the system's HTTP stack takes ("host:port" again, checked). Returns
// 1, or 0 with out empty for anything else.
int ParseProxySetting(const char* value, char* out, size_t bytes);

// The Certificate Pin setting: one or more SHA-256 digests of a server
// certificate's SubjectPublicKeyInfo, separated by commas, semicolons or
// blanks, each in base64 (44 characters, as OpenSSL prints it, optionally
// led by "sha256//") or in 64 hex digits. Returns the number of pins stored
// (0 for an empty value), or -1 when any of them is malformed or there are
// more than HTTPS_PINS_MAX (then no pin is stored: a setting that cannot be
// read never lets a certificate through).
int ParseCertificatePins(const char* value, unsigned char pins[][HTTPS_PIN_BYTES], int maxPins);

// The request's header lines beside Host and User-Agent, each ended by
// CR LF: Content-Type, Content-Length, Tallyform-Protocol,
// Tallyform-Product, and Tallyform-Disclosure when disclose is
// TFRP_DISCLOSE_YES or TFRP_DISCLOSE_NO and version is 2 or more (any other
// disclose: the player gave no answer, and the header is left out). Returns
// the length, or 0 when they do not fit.
size_t ComposeHttpsHeaders(char* out, size_t bytes, size_t recordBytes, long version, const char* productId,
                           int disclose);

// The result code of an answer: its HTTP status and the values of its
// Tallyform-Receipt and Tallyform-Error headers (empty when absent). 0 for
// 200 or 201 with a receipt; DOVIRIR_ERR_LOGON (107) for 403, 429 or the
// log-on errors 401 and 402; DOVIRIR_ERR_TRANSMIT (108) for every other
// answer, a redirect included.
long HttpsAnswerResult(long status, const char* receipt, const char* error);

#endif
