// Reads the sending settings of dovirir.ini:
//
//   [Library]
//   Transport = tcp              ; modem, tcp or https
//   Host = 127.0.0.1             ; tcp: the receiver
//   Port = 7531
//   Reply Timeout = 20           ; seconds for each answer of the receiver
//   COM Port = COM1              ; modem: the port, its speed, its set-up
//   Line Speed = 2400
//   Init String = ATE0V1
//   Command Timeout = 5          ; seconds for each modem command
//   Guard Time = 1000            ; milliseconds around the escape sequence
//   URL = https://registrations.example.com/v1/registrations   ; https: the receiver
//   Proxy = proxy.example.com:8080   ; https: a proxy (default: the system's settings)
//   Certificate Pin = sha256//...    ; https: the receiver's public keys
//
// Without a Transport key the library sends by modem when the file names a
// COM Port and over TCP otherwise: a machine that has not been set up for a
// modem is never sent AT commands on a serial port that may hold something
// else, and the TCP default reaches a receiver on the same machine only.
#include "send_settings.h"

#include <string.h>

#include "dovirir/module/dovirir_internal.h"
#include "dovirir_send_text.h"
#include "text/copy_text.h"

namespace {

const char KeyTransport[] = "Transport";
const char KeyHost[] = "Host";
const char KeyPort[] = "Port";
const char KeyReplyTimeout[] = "Reply Timeout";
const char KeyComPort[] = "COM Port";
const char KeyLineSpeed[] = "Line Speed";
const char KeyInitString[] = "Init String";
const char KeyCommandTimeout[] = "Command Timeout";
const char KeyGuardTime[] = "Guard Time";
const char KeyUrl[] = "URL";
const char KeyProxy[] = "Proxy";
const char KeyCertificatePin[] = "Certificate Pin";

// Reads a setting into out; 1 when the key is there and its whole value fit.
int ReadFitting(const char* key, char* out, size_t bytes) {
    long length = ReadLibrarySetting(key, out, bytes);
    if (length < 0 || static_cast<size_t>(length) >= bytes) {
        out[0] = '\0';
        return length < 0 ? 0 : -1;
    }
    return 1;
}

long ReadNumber(const char* key, long minimum, long maximum, long fallback) {
    char value[32];
    if (ReadFitting(key, value, sizeof value) != 1) {
        return fallback;
    }
    return ParseSettingNumber(value, minimum, maximum, fallback);
}

// The HTTPS keys. A value that does not fit or cannot be read is never
// shortened into another one: a URL so refused leaves no URL (nothing is
// sent), a Proxy no proxy to send through, a Certificate Pin no key that
// matches.
void ReadHttpsSettings(SendSettings* settings) {
    char value[HTTPS_URL_BYTES];
    if (ReadFitting(KeyUrl, value, sizeof value) == 1) {
        settings->urlValid = ParseHttpsUrl(value, &settings->url);
    }
    int proxyRead = ReadFitting(KeyProxy, value, sizeof value);
    if (proxyRead == -1 || (proxyRead == 1 && value[0] != '\0')) {
        settings->proxyState =
            proxyRead == 1 && ParseProxySetting(value, settings->proxy, sizeof settings->proxy)
                ? SEND_PROXY_NAMED
                : SEND_PROXY_INVALID;
    }
    int pinRead = ReadFitting(KeyCertificatePin, value, sizeof value);
    if (pinRead == -1) {
        settings->pinCount = -1;
    } else if (pinRead == 1) {
        settings->pinCount = ParseCertificatePins(value, settings->pins, HTTPS_PINS_MAX);
    }
}

}  // namespace

void ReadSendSettings(SendSettings* settings) {
    memset(settings, 0, sizeof *settings);

    char value[16];
    int named = SEND_TRANSPORT_UNNAMED;
    if (ReadFitting(KeyTransport, value, sizeof value) == 1) {
        named = ParseTransportName(value);
    }
    char comPort[32];
    int comPortRead = ReadFitting(KeyComPort, comPort, sizeof comPort);
    // An empty value names no port; one that does not fit still means a modem.
    int comPortGiven = comPortRead == -1 || (comPortRead == 1 && comPort[0] != '\0');
    if (named != SEND_TRANSPORT_UNNAMED) {
        settings->transport = named;
    } else {
        settings->transport = comPortGiven ? SEND_TRANSPORT_MODEM : SEND_TRANSPORT_TCP;
    }

    // A host that is set but does not fit stays empty, so that it fails to
    // resolve instead of silently reaching another receiver.
    int hostRead = ReadFitting(KeyHost, settings->host, sizeof settings->host);
    if (hostRead == 0 || (hostRead == 1 && settings->host[0] == '\0')) {
        CopyText(settings->host, sizeof settings->host, DV_DEFAULT_HOST);
    }
    settings->port = ReadNumber(KeyPort, 1, 65535, DV_DEFAULT_PORT);
    settings->replySeconds = ReadNumber(KeyReplyTimeout, 1, 600, DV_DEFAULT_REPLY_SECONDS);

    // A COM Port value that names no port leaves the name empty: the modem
    // transport then reports that it finds no COM port.
    if (comPortRead == 0 || (comPortRead == 1 && comPort[0] == '\0')) {
        CopyText(comPort, sizeof comPort, DV_DEFAULT_COM_PORT);
    }
    NormalizeComPort(comPort, settings->comPort, sizeof settings->comPort);
    settings->lineSpeed = ReadNumber(KeyLineSpeed, 300, 115200, 0);
    // An init string longer than its buffer or holding control bytes is not
    // cut or cleaned into another command: the default goes instead.
    int initRead = ReadFitting(KeyInitString, settings->initString, sizeof settings->initString);
    if (initRead == 0 || initRead == -1 ||
        !IsPrintableSetting(settings->initString, sizeof settings->initString - 1)) {
        CopyText(settings->initString, sizeof settings->initString, DV_DEFAULT_INIT_STRING);
    }
    settings->commandSeconds = ReadNumber(KeyCommandTimeout, 1, 60, DV_DEFAULT_COMMAND_SECONDS);
    settings->guardMs = ReadNumber(KeyGuardTime, 100, 5000, DV_DEFAULT_GUARD_MS);

    ReadHttpsSettings(settings);
}
