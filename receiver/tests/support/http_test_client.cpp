// Blocking POSIX sockets with poll timeouts; TLS through OpenSSL.
#include "http_test_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

namespace {

using Clock = std::chrono::steady_clock;

// Talks HTTP/1.1 to a server on the loopback address, plain or over TLS. Connect or ConnectTls
// opens the socket, Send writes raw bytes, and ReadAnswer or ReadAll collects the reply up to a
// deadline. This function turns that deadline into the wait left for each poll, never below 0,
// because poll takes a negative timeout as no limit. ParseOne cuts whole answers out of the
// received bytes, and what follows an answer stays in pending for the next read. Exchange does a
// full round on a new connection.
int MillisecondsLeft(Clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return s;
}

// One answer at the start of bytes: its length, or 0 when not whole.
size_t ParseOne(const std::string& bytes, HttpAnswer* answer) {
    size_t end = bytes.find("\r\n\r\n");
    // Bytes that do not start with HTTP/1.1 give 0 as well, so a reader goes on waiting until the
    // server closes or time runs out.
    if (end == std::string::npos || bytes.compare(0, 9, "HTTP/1.1 ") != 0) {
        return 0;
    }
    *answer = HttpAnswer();
    // Skips the nine characters of the version; from "HTTP/1.1 200 OK" atoi reads 200 and stops at
    // the space.
    answer->status = std::atoi(bytes.c_str() + 9);
    size_t at = bytes.find("\r\n") + 2;
    // The last field line ends at end, so at reaches end + 2 after it. With a status line alone at
    // starts there and the loop does not run.
    while (at < end + 2) {
        size_t eol = bytes.find("\r\n", at);
        std::string line = bytes.substr(at, eol - at);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            size_t v = line.find_first_not_of(' ', colon + 1);
            answer->fields.emplace_back(Lower(line.substr(0, colon)),
                                        v == std::string::npos ? std::string() : line.substr(v));
        }
        at = eol + 2;
    }
    // A missing Content-Length reads as 0, and the answer then ends at its blank line.
    size_t length = static_cast<size_t>(std::atol(answer->Field("content-length").c_str()));
    size_t begin = end + 4;
    // An interim 100 answer has no body, so the next answer starts right after its blank line.
    if (answer->status == 100) {
        return begin;
    }
    // The body is not all here yet. The answer already holds status and fields, so it is the
    // returned 0 that says it is not whole.
    if (bytes.size() < begin + length) {
        return 0;
    }
    answer->body = bytes.substr(begin, length);
    return begin + length;
}

}  // namespace

// Gives the first field of that name, in either case. An empty result can mean an empty value or
// no such field; Has tells them apart.
std::string HttpAnswer::Field(const std::string& name) const {
    std::string lower = Lower(name);
    for (const auto& f : fields) {
        if (f.first == lower) {
            return f.second;
        }
    }
    return std::string();
}

bool HttpAnswer::Has(const std::string& name) const {
    std::string lower = Lower(name);
    for (const auto& f : fields) {
        if (f.first == lower) {
            return true;
        }
    }
    return false;
}

// Splits a run of answers, leaving out the interim 100 ones, and stops at the first that is not
// whole.
std::vector<HttpAnswer> ParseAnswers(const std::string& bytes) {
    std::vector<HttpAnswer> answers;
    std::string rest = bytes;
    HttpAnswer a;
    while (size_t used = ParseOne(rest, &a)) {
        if (a.status != 100) {
            answers.push_back(a);
        }
        rest = rest.substr(used);
    }
    return answers;
}

HttpTestConnection::~HttpTestConnection() { Close(); }

// Can be called repeatedly, since each handle is reset once freed. The socket is closed separately
// because SSL_set_fd does not hand it over to the session. Clearing pending keeps old bytes out of
// the next connection's answers.
void HttpTestConnection::Close() {
    if (ssl != nullptr) {
        SSL_free(static_cast<SSL*>(ssl));
        ssl = nullptr;
    }
    if (ctx != nullptr) {
        SSL_CTX_free(static_cast<SSL_CTX*>(ctx));
        ctx = nullptr;
    }
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    pending.clear();
}

bool HttpTestConnection::Connect(unsigned short port, const std::string& from) {
    Close();
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    // Sends small writes at once, without holding them back to join them with later ones.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Binds the client's end to a chosen local address, which the server then sees as its peer.
    // The port stays 0, so the system picks one.
    if (!from.empty()) {
        sockaddr_in local;
        std::memset(&local, 0, sizeof local);
        local.sin_family = AF_INET;
        if (::inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            Close();
            return false;
        }
    }
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        Close();
        return false;
    }
    return true;
}

bool HttpTestConnection::ConnectTls(unsigned short port, const std::string& from) {
    if (!Connect(port, from)) {
        return false;
    }
    // The handshake and the SSL calls block in the socket itself, out of reach of the poll
    // timeout, so each socket wait is limited to five seconds.
    timeval five = {5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &five, sizeof five);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &five, sizeof five);
    SSL_CTX* tlsContext = SSL_CTX_new(TLS_client_method());
    // Kept in the member before the handshake, so that Close frees it when a later step fails.
    ctx = tlsContext;
    SSL_CTX_set_min_proto_version(tlsContext, TLS1_2_VERSION);
    SSL* tlsSession = SSL_new(tlsContext);
    ssl = tlsSession;
    SSL_set_fd(tlsSession, fd);
    SSL_set_tlsext_host_name(tlsSession, "localhost");
    if (SSL_connect(tlsSession) != 1) {
        // OpenSSL's error queue belongs to the thread; an old entry would mislead a later
        // SSL_get_error.
        ERR_clear_error();
        Close();
        return false;
    }
    return true;
}

std::string HttpTestConnection::PeerCertificate() const {
    if (ssl == nullptr) {
        return std::string();
    }
    // The get1 call returns a reference of our own, released by X509_free below.
    X509* cert = SSL_get1_peer_certificate(static_cast<SSL*>(ssl));
    if (cert == nullptr) {
        return std::string();
    }
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    // The data pointer leads into the BIO's memory, so the text is copied before BIO_free.
    std::string pem(data, static_cast<size_t>(n));
    BIO_free(bio);
    X509_free(cert);
    return pem;
}

// Repeats until all bytes are out, since one call may take only part of them.
bool HttpTestConnection::Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        long n;
        if (ssl != nullptr) {
            n = SSL_write(static_cast<SSL*>(ssl), bytes.data() + done, static_cast<int>(bytes.size() - done));
        } else {
            // With MSG_NOSIGNAL a connection closed by the server gives an error here, where
            // SIGPIPE would end the test program.
            n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) {
                continue;
            }
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Bytes read, 0 when the server closed, -1 on timeout.
long HttpTestConnection::ReadSome(char* buffer, size_t bytes, int timeoutMs) {
    if (fd < 0) {
        return 0;
    }
    // Bytes OpenSSL has already decrypted no longer show on the socket, so polling first could
    // time out with data at hand.
    if (ssl == nullptr || SSL_pending(static_cast<SSL*>(ssl)) == 0) {
        pollfd p = {fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            return -1;
        }
    }
    if (ssl != nullptr) {
        int n = SSL_read(static_cast<SSL*>(ssl), buffer, static_cast<int>(bytes));
        if (n <= 0) {
            int e = SSL_get_error(static_cast<SSL*>(ssl), n);
            ERR_clear_error();
            // WANT_READ means no application data yet, which the callers treat like a timeout and
            // try again. Other failures count as closed.
            return e == SSL_ERROR_WANT_READ ? -1 : 0;
        }
        return n;
    }
    ssize_t n = ::recv(fd, buffer, bytes, 0);
    // A receive error, such as a reset, is reported as a close.
    return n < 0 ? 0 : static_cast<long>(n);
}

std::string HttpTestConnection::ReadAll(int timeoutMs, bool* closed) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string text;
    // Starts with what an earlier ReadAnswer read beyond its own answer.
    text.swap(pending);
    bool ended = false;
    while (!ended) {
        char buffer[4096];
        long n = ReadSome(buffer, sizeof buffer, MillisecondsLeft(end));
        if (n < 0) {
            // A wait can end early without data; only the deadline ends the loop, and closed is
            // then reported as false.
            if (MillisecondsLeft(end) == 0) {
                break;
            }
            continue;
        }
        if (n == 0) {
            ended = true;
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    if (closed != nullptr) {
        *closed = ended;
    }
    return text;
}

bool HttpTestConnection::ReadAnswer(HttpAnswer* answer, int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t used;
        // Looks at the bytes in hand before reading, so a second answer that came with the first
        // is returned without waiting.
        while ((used = ParseOne(pending, answer)) != 0) {
            pending = pending.substr(used);
            if (answer->status != 100) {
                return true;
            }
        }
        char buffer[4096];
        long n = ReadSome(buffer, sizeof buffer, MillisecondsLeft(end));
        // Bytes of an unfinished answer stay in pending, so a later call can complete it.
        if (n == 0 || (n < 0 && MillisecondsLeft(end) == 0)) {
            return false;
        }
        if (n > 0) {
            pending.append(buffer, static_cast<size_t>(n));
        }
    }
}

// Each line in extra must end with its own CRLF, because the blank line that ends the header
// follows directly. An empty extra is fine.
std::string RegistrationRequest(const std::string& record, const std::string& product,
                                const std::string& extra, long version) {
    return "POST /v1/registrations HTTP/1.1\r\n"
           "Host: 127.0.0.1\r\n"
           "User-Agent: DOVIRIR/1.0.0\r\n"
           "Content-Type: application/x-tallyform-record\r\n"
           "Content-Length: " +
           std::to_string(record.size()) +
           "\r\n"
           "Tallyform-Protocol: " +
           std::to_string(version) +
           "\r\n"
           "Tallyform-Product: " +
           product + "\r\n" + extra + "\r\n" + record;
}

// When connecting or sending fails, the answer comes back as constructed, with nothing read into
// it.
HttpAnswer Exchange(unsigned short port, const std::string& request, int timeoutMs) {
    HttpTestConnection c;
    HttpAnswer answer;
    if (c.Connect(port) && c.Send(request)) {
        c.ReadAnswer(&answer, timeoutMs);
    }
    return answer;
}

// Runs the openssl program through the shell. The paths and the name stand in single quotes, so
// they must not contain one.
bool MakeTestCertificate(const std::string& cert, const std::string& key, const std::string& cn) {
    std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 "
        "-subj '/CN=" +
        cn +
        "' -addext 'subjectAltName=DNS:localhost,IP:127.0.0.1' "
        "-keyout '" +
        key + "' -out '" + cert + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        return false;
    }
    // Leaves the key readable and writable by its owner alone.
    return ::chmod(key.c_str(), 0600) == 0;
}
