// One connection of an HTTP listener on standalone Asio (asio::ssl for
// TLS). It reads one request at a time: the head into a fixed buffer within
// its deadline, then exactly Content-Length body bytes within the body's
// deadline, then hands the request to the worker pool and reads nothing
// more until the answer is written. A request refused before its body was
// read closes the connection, so that the unread bytes are never taken for
// a request of their own.
#include <chrono>

#include <asio/ssl.hpp>

#include "event_log.h"
#include "http_server_parts.h"
#include "tls_credentials.h"

namespace {

using Clock = std::chrono::steady_clock;
using asio::ip::tcp;
using TlsStream = asio::ssl::stream<tcp::socket>;

// The last address of an X-Forwarded-For list: the one the proxy itself
// saw (earlier entries are whatever the client claimed). Empty when it is
// not an address.
std::string LastForwardedAddress(const std::string& list) {
    size_t comma = list.rfind(',');
    std::string last = comma == std::string::npos ? list : list.substr(comma + 1);
    size_t b = last.find_first_not_of(" \t");
    size_t e = last.find_last_not_of(" \t");
    if (b == std::string::npos) {
        return std::string();
    }
    last = last.substr(b, e - b + 1);
    asio::error_code ec;
    asio::ip::address a = asio::ip::make_address(last, ec);
    return ec ? std::string() : AddressText(a);
}

}  // namespace

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    HttpConnection(HttpServer::Impl& owner, Listener& acceptedBy, tcp::socket socket)
        : server(owner),
          listener(acceptedBy),
          timer(socket.get_executor()),
          buffer(listener.options.head.headBytes + listener.options.bodyMax) {
        asio::error_code ec;
        // Each answer goes out in one write; without this the TLS session
        // tickets sent after the handshake hold the answer back until the
        // peer's delayed acknowledgement.
        socket.set_option(tcp::no_delay(true), ec);
        tcp::endpoint remote = socket.remote_endpoint(ec);
        if (!ec) {
            peer = remote.address();
            peerPort = remote.port();
        }
        if (listener.options.tls) {
            context = listener.options.tls->Current();
            tls.reset(new TlsStream(std::move(socket), *context));
        } else {
            plain.reset(new tcp::socket(std::move(socket)));
        }
    }

    void Begin() {
        std::shared_ptr<HttpConnection> self = shared_from_this();
        asio::post(Socket().get_executor(), [self] { self->Start(); });
    }

    // From any thread: ends the connection at once.
    void Abort() {
        std::shared_ptr<HttpConnection> self = shared_from_this();
        asio::post(Socket().get_executor(), [self] { self->Close(); });
    }

private:
    enum Phase { HANDSHAKE, HEAD, BODY, HANDLING, WRITING, CLOSING, DONE };

    tcp::socket& Socket() { return tls ? tls->next_layer() : *plain; }
    const HttpListenerOptions& Options() const { return listener.options; }

    template <class Handler>
    void ReadSome(asio::mutable_buffer space, Handler handler) {
        if (tls) {
            tls->async_read_some(space, handler);
        } else {
            plain->async_read_some(space, handler);
        }
    }

    template <class Handler>
    void WriteAll(asio::const_buffer bytes, Handler handler) {
        if (tls) {
            asio::async_write(*tls, bytes, handler);
        } else {
            asio::async_write(*plain, bytes, handler);
        }
    }

    void Arm(long ms) {
        deadline = Clock::now() + std::chrono::milliseconds(ms);
        std::shared_ptr<HttpConnection> self = shared_from_this();
        timer.expires_at(deadline);
        timer.async_wait([self](const asio::error_code& ec) { self->OnTimer(ec); });
    }

    void Disarm() {
        deadline = Clock::time_point::max();
        timer.cancel();
    }

    void Start() {
        if (phase == DONE) {
            return;
        }
        Arm(Options().headMs);
        admitted = !Options().admit || Options().admit(AddressText(peer));
        if (!tls) {
            phase = HEAD;
            Begun();
            return;
        }
        phase = HANDSHAKE;
        std::shared_ptr<HttpConnection> self = shared_from_this();
        tls->async_handshake(asio::ssl::stream_base::server, [self](const asio::error_code& ec) {
            if (self->phase != HANDSHAKE) {
                return;
            }
            if (ec) {
                self->Close();  // not a TLS client, or one that refused our certificate
                return;
            }
            self->phase = HEAD;
            self->Begun();
        });
    }

    // The connection is open (over TLS: the handshake done): a peer over
    // its limit hears so at once, before anything is read.
    void Begun() {
        if (!admitted) {
            Refuse(429, "too many sessions from your address");
            return;
        }
        ReadHead();
    }

    void OnTimer(const asio::error_code& ec) {
        if (ec == asio::error::operation_aborted || phase == DONE || Clock::now() < deadline) {
            return;
        }
        switch (phase) {
            case HEAD:
                if (served > 0 && used == 0) {
                    Close();  // an idle kept-alive connection
                } else {
                    Refuse(408, "request head too slow");
                }
                return;
            case BODY:
                Refuse(408, "request body too slow");
                return;
            default:
                Close();
                return;
        }
    }

    void Read() {
        if (reading || phase == DONE) {
            return;
        }
        if (used >= buffer.size()) {
            return;  // full: the request in it is served first
        }
        reading = true;
        std::shared_ptr<HttpConnection> self = shared_from_this();
        ReadSome(asio::buffer(buffer.data() + used, buffer.size() - used),
                 [self](const asio::error_code& ec, size_t n) { self->OnRead(ec, n); });
    }

    void OnRead(const asio::error_code& ec, size_t n) {
        reading = false;
        if (phase == DONE) {
            return;
        }
        if (ec) {
            // The peer went away: before its request was whole, or after the
            // last answer. An answer being made or written goes on.
            if (phase != HANDLING && phase != WRITING) {
                Close();
            }
            return;
        }
        if (phase == CLOSING) {
            if (tls) {
                Close();  // a read that was under way when the answer went out
                return;
            }
            used = 0;  // what comes after the last answer is dropped
            Read();
            return;
        }
        used += n;
        if (phase == HEAD) {
            ReadHead();
        } else if (phase == BODY) {
            ReadBody();
        }
    }

    void ReadHead() {
        size_t limit = std::min(used, Options().head.headBytes);
        size_t end = HttpHeadEnd(buffer.data(), limit);
        if (end == 0) {
            // A line ended by a bare line feed never reaches the empty line:
            // refused now rather than at the deadline.
            for (size_t i = scanned; i < limit; ++i) {
                if (buffer[i] == '\n' && (i == 0 || buffer[i - 1] != '\r')) {
                    Refuse(400, "line feed without carriage return");
                    return;
                }
            }
            scanned = limit;
            if (used >= Options().head.headBytes) {
                Refuse(431, "request head too large");
            } else {
                Read();
            }
            return;
        }
        std::string reason;
        int status = ParseHttpHead(buffer.data(), end, Options().head, &request.head, &reason);
        if (status != HTTP_HEAD_OK) {
            Refuse(status, reason);
            return;
        }
        const HttpHead& head = request.head;
        if (!head.hasLength && (head.method == "POST" || head.method == "PUT" || head.method == "PATCH")) {
            Refuse(411, "no Content-Length");
            return;
        }
        if (head.length > Options().bodyMax) {
            Refuse(413, "body of " + std::to_string(head.length) + " bytes over the limit of " +
                            std::to_string(Options().bodyMax));
            return;
        }
        headEnd = end;
        scanned = 0;
        phase = BODY;
        Arm(Options().bodyMs);
        if (head.expectContinue && used - headEnd < head.length) {
            interim = "HTTP/1.1 100 Continue\r\n\r\n";
            interimPending = true;
            std::shared_ptr<HttpConnection> self = shared_from_this();
            WriteAll(asio::buffer(interim), [self](const asio::error_code& e, size_t) {
                self->interimPending = false;
                if (e) {
                    self->Close();
                } else if (self->deferred) {
                    HttpResponse response = *self->deferred;
                    self->deferred.reset();
                    self->Respond(response);
                }
            });
        }
        ReadBody();
    }

    void ReadBody() {
        size_t length = static_cast<size_t>(request.head.length);
        if (used - headEnd < length) {
            Read();
            return;
        }
        request.body.assign(buffer.data() + headEnd, length);
        consumed = headEnd + length;
        Dispatch();
    }

    void FillClient() {
        request.peerAddress = AddressText(peer);
        request.peerPort = peerPort;
        request.clientAddress = request.peerAddress;
        request.forwarded = false;
        request.secure = static_cast<bool>(tls);
        bool trusted = false;
        for (const asio::ip::address& a : listener.trusted) {
            trusted = trusted || AddressText(a) == request.peerAddress;
        }
        if (!trusted) {
            return;
        }
        // Of several X-Forwarded-For fields, the last one is the proxy's.
        const std::string* list = nullptr;
        for (const auto& f : request.head.fields) {
            if (f.first == "x-forwarded-for") {
                list = &f.second;
            }
        }
        std::string address = list != nullptr ? LastForwardedAddress(*list) : std::string();
        if (!address.empty()) {
            request.clientAddress = address;
            request.forwarded = true;
        }
    }

    void Dispatch() {
        phase = HANDLING;
        Disarm();
        FillClient();
        std::shared_ptr<HttpConnection> self = shared_from_this();
        auto work = asio::make_work_guard(server.io);
        if (Options().handleLater) {
            // The request stays as it is until its answer is written.
            Options().handleLater(
                request, Socket().get_executor(), [self, work](const HttpResponse& response) {
                    asio::post(self->Socket().get_executor(), [self, response] { self->Respond(response); });
                });
            return;
        }
        asio::post(server.workers, [self, work] {
            HttpResponse response;
            try {
                self->Options().handle(self->request, &response);
            } catch (const std::exception& e) {
                self->server.log.Write(std::string("http: a handler failed: ") + e.what());
                response = HttpResponse();
                response.status = 500;
                response.body = "Internal Server Error\n";
                response.Set("Content-Type", "text/plain; charset=utf-8");
                response.close = true;
            }
            asio::post(self->Socket().get_executor(), [self, response] { self->Respond(response); });
        });
    }

    void Refuse(int status, const std::string& reason) {
        HttpResponse response;
        response.status = status;
        FillClient();  // from the fields read so far
        std::string client = request.ClientText();
        if (Options().refuse) {
            Options().refuse(status, reason, client, &response);
        } else {
            response.Set("Content-Type", "text/plain; charset=utf-8");
            response.body = std::string(HttpReasonPhrase(status)) + "\n";
        }
        response.close = true;
        consumed = used;
        Disarm();
        Respond(response);
    }

    void Respond(const HttpResponse& response) {
        if (phase == DONE) {
            return;
        }
        if (interimPending) {
            deferred.reset(new HttpResponse(response));  // written when "100 Continue" is out
            return;
        }
        closeAfter = response.close || !request.head.keepAlive;
        out =
            "HTTP/1.1 " + std::to_string(response.status) + " " + HttpReasonPhrase(response.status) + "\r\n";
        for (const auto& f : response.fields) {
            if (LowerText(f.first) == "content-length" || LowerText(f.first) == "connection") {
                continue;
            }
            out += f.first + ": " + f.second + "\r\n";
        }
        out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        if (closeAfter) {
            out += "Connection: close\r\n";
        }
        out += "\r\n";
        out += response.body;
        phase = WRITING;
        Arm(Options().writeMs);
        std::shared_ptr<HttpConnection> self = shared_from_this();
        WriteAll(asio::buffer(out), [self](const asio::error_code& ec, size_t) { self->OnWritten(ec); });
    }

    void OnWritten(const asio::error_code& ec) {
        if (phase == DONE) {
            return;
        }
        out.clear();
        if (ec) {
            Close();
            return;
        }
        ++served;
        if (closeAfter) {
            Linger();
            return;
        }
        // Keep the bytes after this request: the next request's beginning.
        std::copy(buffer.begin() + static_cast<long>(consumed), buffer.begin() + static_cast<long>(used),
                  buffer.begin());
        used -= consumed;
        consumed = 0;
        headEnd = 0;
        request = HttpRequest();
        phase = HEAD;
        Arm(Options().headMs);
        ReadHead();
    }

    // The answer is out: our side is shut, and what the peer still sends is
    // read and dropped for a moment, so that unread bytes do not reset the
    // connection before the peer has read the answer.
    void Linger() {
        phase = CLOSING;
        Arm(Options().lingerMs);
        used = 0;
        if (tls) {
            // TLS allows no second read beside one under way: then the
            // linger's deadline closes the connection instead.
            if (!reading) {
                std::shared_ptr<HttpConnection> self = shared_from_this();
                tls->async_shutdown([self](const asio::error_code&) { self->Close(); });
            }
            return;
        }
        asio::error_code ignored;
        plain->shutdown(tcp::socket::shutdown_send, ignored);
        Read();
    }

    void Close() {
        if (phase == DONE) {
            return;
        }
        phase = DONE;
        asio::error_code ignored;
        Socket().close(ignored);
        timer.cancel();
        if (admitted && Options().leave) {
            Options().leave(AddressText(peer));
        }
        server.Unregister(&listener, this);
    }

    HttpServer::Impl& server;
    Listener& listener;
    std::shared_ptr<asio::ssl::context> context;
    std::unique_ptr<TlsStream> tls;
    std::unique_ptr<tcp::socket> plain;
    asio::steady_timer timer;
    Clock::time_point deadline = Clock::time_point::max();
    asio::ip::address peer;
    unsigned short peerPort = 0;
    Phase phase = HANDSHAKE;
    std::vector<char> buffer;  // head and body limits, never more
    size_t used = 0;           // bytes in buffer
    size_t headEnd = 0;        // where the current request's body begins
    size_t consumed = 0;       // bytes of buffer the current request took
    size_t scanned = 0;        // bytes of the head looked at for bare line feeds
    HttpRequest request;
    std::string out;
    std::string interim;  // "100 Continue"
    bool interimPending = false;
    std::unique_ptr<HttpResponse> deferred;
    bool reading = false;
    bool closeAfter = false;
    bool admitted = false;  // admit said yes; leave is owed
    unsigned long served = 0;
};

std::shared_ptr<HttpConnection> MakeHttpConnection(HttpServer::Impl& server, Listener& listener,
                                                   asio::ip::tcp::socket socket) {
    return std::make_shared<HttpConnection>(server, listener, std::move(socket));
}

void BeginHttpConnection(const std::shared_ptr<HttpConnection>& connection) { connection->Begin(); }

void AbortHttpConnection(const std::shared_ptr<HttpConnection>& connection) { connection->Abort(); }
