// The scripted HTTPS receiver and CONNECT proxy of tests/https/https_fixture.py,
// which runs the test program and names its ports and the certificate's pins
// in the environment; the test sets the answers and reads what arrived
// through the fixture's control port. Winsock must be started.
#ifndef TALLYFORM_TESTS_HTTPS_DOUBLE_H
#define TALLYFORM_TESTS_HTTPS_DOUBLE_H

#include <string>

class HttpsDouble {
public:
    // False when the program does not run under the fixture.
    bool Present() const;

    int TlsPort() const;           // the receiver over TLS on 127.0.0.1
    int PlainPort() const;         // the same receiver in clear on 127.0.0.1
    int ProxyPort() const;         // the CONNECT proxy on 127.0.0.2
    std::string Pin() const;       // base64 pin of the receiver's certificate
    std::string PinHex() const;    // the same in hex digits
    std::string OtherPin() const;  // the pin of a key no server uses

    // The answers to the next requests, in order; the last one repeats
    // ("201", "503", "302", "stall", "close", "garbage", ...).
    bool Script(const std::string& answers);
    // Forgets what arrived (the script goes back to "201").
    bool Reset();

    int Connections();  // TCP connections to the receiver (both ports)
    int Handshakes();   // of them, those whose TLS handshake succeeded
    int Requests();     // request heads read
    int Bodies();       // requests with a body that arrived
    std::string Head(int n);
    std::string Body(int n);
    bool Closed(int n);     // the sender closed connection n
    std::string Proxied();  // every byte that passed the proxy
    int Tunnels();

private:
    std::string Get(const std::string& what);
    int Number(const std::string& what);
    bool Command(const std::string& line, std::string* reply);
};

// The settings of an https transport to url, with further lines.
std::string HttpsSettings(const std::string& url, int replySeconds, const std::string& more = "");

#endif
