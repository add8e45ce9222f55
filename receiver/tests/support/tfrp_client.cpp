// Blocking POSIX socket client with poll timeouts.
#include "tfrp_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "protocol/tfrp_text.h"

namespace {

// Callers fix the end once and ask again before each poll, so bytes trickling in cannot stretch a
// wait. The result is never negative, because poll takes a negative timeout as waiting without
// limit.
int MillisecondsLeft(std::chrono::steady_clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

TfrpClient::~TfrpClient() { Close(); }

void TfrpClient::Close() {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    // Without this a later Connect on the same object would hand out lines of the old session.
    pending.clear();
}

void TfrpClient::ShutdownSend() {
    if (fd >= 0) {
        ::shutdown(fd, SHUT_WR);
    }
}

bool TfrpClient::Connect(unsigned short port, const char* from) {
    Close();
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    // Small writes go out at once instead of waiting to be merged with later ones, so the pieces a
    // test sends are not held back.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (from != nullptr) {
        // The port stays 0: only the source address is fixed and the system picks the port.
        sockaddr_in source;
        std::memset(&source, 0, sizeof source);
        source.sin_family = AF_INET;
        if (::inet_pton(AF_INET, from, &source.sin_addr) != 1 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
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

bool TfrpClient::Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed
        // connection an error return; a SIGPIPE would end the whole test program.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string TfrpClient::ReadLine(int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Buffered text comes first, since one recv can bring several lines or half of one. If "OK
        // 1 x" and "ACK 7" arrive together, this call returns the first and leaves the second in
        // pending for the next.
        size_t at = pending.find("\r\n");
        if (at != std::string::npos) {
            std::string line = pending.substr(0, at);
            pending.erase(0, at + 2);
            return line;
        }
        if (fd < 0) {
            return "<closed>";
        }
        pollfd p = {fd, POLLIN, 0};
        int ready = ::poll(&p, 1, MillisecondsLeft(end));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return "<timeout>";
        }
        char buffer[1024];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // The end of the stream and a failed recv are reported alike. Half a line received before
        // it is not returned.
        if (n <= 0) {
            return "<closed>";
        }
        pending.append(buffer, static_cast<size_t>(n));
    }
}

bool TfrpClient::WaitClosed(int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (fd >= 0) {
        pollfd p = {fd, POLLIN, 0};
        int ready = ::poll(&p, 1, MillisecondsLeft(end));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        char buffer[1024];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // An orderly close gives 0 and a reset gives -1; both count as closed. The descriptor
        // stays open on this side until Close.
        if (n <= 0) {
            return true;
        }
    }
    return true;
}

// The line is put together here because TfrpComposeHello refuses values such as version 0, which a
// test may want to send.
std::string TfrpClient::LogOn(const std::string& product, long version) {
    if (!Send("TFRP " + std::to_string(version) + " " + product + "\r\n")) {
        return "<send failed>";
    }
    return ReadLine();
}

// The length is always the record's own, while crc goes out as given, so a test can send a wrong
// one. The composer refuses a length of 0 or above TFRP_RECORD_MAX; then nothing is sent.
std::string TfrpClient::SendRecordWithCrc(const std::string& record, uint32_t crc) {
    char line[TFRP_LINE_MAX + 1];
    size_t n = TfrpComposeRecord(line, sizeof line, static_cast<uint32_t>(record.size()), crc);
    if (n == 0 || !Send(std::string(line, n) + record)) {
        return "<send failed>";
    }
    return ReadLine();
}

std::string TfrpClient::SendRecord(const std::string& record) {
    return SendRecordWithCrc(record, RecordCrc(record));
}

std::string TfrpClient::Bye() {
    if (!Send("BYE\r\n")) {
        return "<send failed>";
    }
    return ReadLine();
}

uint32_t RecordCrc(const std::string& record) { return TfrpCrc32(0, record.data(), record.size()); }

std::string DeliverRecord(unsigned short port, const std::string& product, const std::string& record) {
    TfrpClient client;
    if (!client.Connect(port)) {
        return "<connect failed>";
    }
    std::string logOn = client.LogOn(product);
    // Anything but an OK ends the session here, including "<timeout>" and "<closed>", which the
    // caller gets as the answer.
    if (logOn.compare(0, 3, "OK ") != 0) {
        return logOn;
    }
    std::string answer = client.SendRecord(record);
    // BYE follows only an accepted record, and its answer is ignored. In the other cases the
    // destructor simply closes the connection.
    if (answer.compare(0, 4, "ACK ") == 0) {
        client.Bye();
    }
    return answer;
}

// "ACK 17" is read from offset 4 and gives 17. 0 can stand for no receipt because the codec
// refuses it as one.
uint32_t ReceiptOf(const std::string& answer) {
    if (answer.compare(0, 4, "ACK ") != 0) {
        return 0;
    }
    return static_cast<uint32_t>(std::strtoul(answer.c_str() + 4, nullptr, 10));
}
