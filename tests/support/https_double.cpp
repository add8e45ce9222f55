#include "https_double.h"

#include <winsock2.h>

#include <stdlib.h>
#include <string.h>

namespace {

std::string Env(const char* name) {
    char value[256];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

int EnvNumber(const char* name) { return atoi(Env(name).c_str()); }

bool SendAll(SOCKET s, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        int n = send(s, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool HttpsDouble::Present() const { return EnvNumber("HTTPS_TEST_CONTROL_PORT") != 0; }
int HttpsDouble::TlsPort() const { return EnvNumber("HTTPS_TEST_TLS_PORT"); }
int HttpsDouble::PlainPort() const { return EnvNumber("HTTPS_TEST_PLAIN_PORT"); }
int HttpsDouble::ProxyPort() const { return EnvNumber("HTTPS_TEST_PROXY_PORT"); }
std::string HttpsDouble::Pin() const { return Env("HTTPS_TEST_PIN"); }
std::string HttpsDouble::PinHex() const { return Env("HTTPS_TEST_PIN_HEX"); }
std::string HttpsDouble::OtherPin() const { return Env("HTTPS_TEST_OTHER_PIN"); }

// One connection per command: "<line>\n" out, "<length>\n<bytes>" back.
bool HttpsDouble::Command(const std::string& line, std::string* reply) {
    reply->clear();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        return false;
    }
    DWORD timeout = 10000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(EnvNumber("HTTPS_TEST_CONTROL_PORT")));
    bool ok =
        connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && SendAll(s, line + "\n");
    std::string got;
    size_t want = std::string::npos;
    while (ok) {
        char chunk[4096];
        int n = recv(s, chunk, sizeof chunk, 0);
        if (n <= 0) {
            ok = false;
            break;
        }
        got.append(chunk, static_cast<size_t>(n));
        size_t newline = got.find('\n');
        if (want == std::string::npos && newline != std::string::npos) {
            want = newline + 1 + strtoul(got.c_str(), NULL, 10);
        }
        if (want != std::string::npos && got.size() >= want) {
            *reply = got.substr(newline + 1, want - newline - 1);
            break;
        }
    }
    closesocket(s);
    return ok;
}

bool HttpsDouble::Script(const std::string& answers) {
    std::string reply;
    return Command("SCRIPT " + answers, &reply);
}

bool HttpsDouble::Reset() {
    std::string reply;
    return Command("RESET", &reply);
}

std::string HttpsDouble::Get(const std::string& what) {
    std::string reply;
    Command("GET " + what, &reply);
    return reply;
}

int HttpsDouble::Number(const std::string& what) { return atoi(Get(what).c_str()); }

int HttpsDouble::Connections() { return Number("connections"); }
int HttpsDouble::Handshakes() { return Number("handshakes"); }
int HttpsDouble::Requests() { return Number("requests"); }
int HttpsDouble::Bodies() { return Number("bodies"); }
int HttpsDouble::Tunnels() { return Number("tunnels"); }
std::string HttpsDouble::Head(int n) { return Get("head " + std::to_string(n)); }
std::string HttpsDouble::Body(int n) { return Get("body " + std::to_string(n)); }
bool HttpsDouble::Closed(int n) { return Get("closed " + std::to_string(n)) == "1"; }
std::string HttpsDouble::Proxied() { return Get("proxied"); }

std::string HttpsSettings(const std::string& url, int replySeconds, const std::string& more) {
    return "[Library]\r\nTransport = https\r\nURL = " + url +
           "\r\nReply Timeout = " + std::to_string(replySeconds) + "\r\n" + more;
}
