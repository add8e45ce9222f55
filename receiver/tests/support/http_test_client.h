// A blocking HTTP client for the receiver's tests, plain or TLS, that sends
// exactly the bytes a test gives it (malformed ones included) and reads
// what comes back; every wait has a timeout.
#ifndef TALLYFORM_RECEIVER_TESTS_HTTP_TEST_CLIENT_H
#define TALLYFORM_RECEIVER_TESTS_HTTP_TEST_CLIENT_H

#include <string>
#include <utility>
#include <vector>

struct HttpAnswer {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> fields;  // names in lower case
    std::string body;
    // The value of the field (any case); empty when none.
    std::string Field(const std::string& name) const;
    bool Has(const std::string& name) const;
};

// The answers in bytes, in order; a last one cut short is left out.
std::vector<HttpAnswer> ParseAnswers(const std::string& bytes);

class HttpTestConnection {
public:
    HttpTestConnection() = default;
    ~HttpTestConnection();
    HttpTestConnection(const HttpTestConnection&) = delete;
    HttpTestConnection& operator=(const HttpTestConnection&) = delete;

    // Connects to 127.0.0.1:port, from the loopback address from when given.
    bool Connect(unsigned short port, const std::string& from = "");
    // Connects and shakes hands over TLS 1.2 or later without checking the
    // certificate (tests look at it themselves).
    bool ConnectTls(unsigned short port, const std::string& from = "");
    // The server's certificate, PEM; empty over plain connections.
    std::string PeerCertificate() const;
    bool Send(const std::string& bytes);
    // What the server sends until it closes (closed true) or timeoutMs passes.
    std::string ReadAll(int timeoutMs, bool* closed = nullptr);
    // The next whole answer; false when the connection closed or timeoutMs passed first.
    bool ReadAnswer(HttpAnswer* answer, int timeoutMs = 5000);
    void Close();

private:
    long ReadSome(char* buffer, size_t bytes, int timeoutMs);

    int fd = -1;
    void* ctx = nullptr;  // SSL_CTX
    void* ssl = nullptr;  // SSL
    std::string pending;
};

// A registration request: POST /v1/registrations with the protocol and
// product fields, extra header lines (each ending in CR LF) and the record.
std::string RegistrationRequest(const std::string& record, const std::string& product = "DMO",
                                const std::string& extra = "", long version = 1);

// Sends request on a new connection and returns the first answer (status
// 0 when none came within timeoutMs).
HttpAnswer Exchange(unsigned short port, const std::string& request, int timeoutMs = 5000);

// A self-signed certificate for 127.0.0.1 and localhost with its key
// (mode 0600), written as cert and key; cn names it. False when the
// openssl program failed.
bool MakeTestCertificate(const std::string& cert, const std::string& key, const std::string& cn);

#endif
