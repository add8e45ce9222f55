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
        : server_(owner),
          listener_(acceptedBy),
          timer_(socket.get_executor()),
          buffer_(listener_.options.head.headBytes + listener_.options.bodyMax) {
        asio::error_code ec;
        // Each answer goes out in one write; without this the TLS session
        // tickets sent after the handshake hold the answer back until the
        // peer's delayed acknowledgement.
        socket.set_option(tcp::no_delay(true), ec);
        tcp::endpoint remote = socket.remote_endpoint(ec);
        if (!ec) {
            peer_ = remote.address();
            peerPort_ = remote.port();
        }
        if (listener_.options.tls) {
            context_ = listener_.options.tls->Current();
            tls_.reset(new TlsStream(std::move(socket), *context_));
        } else {
            plain_.reset(new tcp::socket(std::move(socket)));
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

    tcp::socket& Socket() { return tls_ ? tls_->next_layer() : *plain_; }
    const HttpListenerOptions& Options() const { return listener_.options; }

    template <class Handler>
    void ReadSome(asio::mutable_buffer space, Handler handler) {
        if (tls_) {
            tls_->async_read_some(space, handler);
        } else {
            plain_->async_read_some(space, handler);
        }
    }

    template <class Handler>
    void WriteAll(asio::const_buffer bytes, Handler handler) {
        if (tls_) {
            asio::async_write(*tls_, bytes, handler);
        } else {
            asio::async_write(*plain_, bytes, handler);
        }
    }

    void Arm(long ms) {
        deadline_ = Clock::now() + std::chrono::milliseconds(ms);
        std::shared_ptr<HttpConnection> self = shared_from_this();
        timer_.expires_at(deadline_);
        timer_.async_wait([self](const asio::error_code& ec) { self->OnTimer(ec); });
    }

    void Disarm() {
        deadline_ = Clock::time_point::max();
        timer_.cancel();
    }

    void Start() {
        if (phase_ == DONE) {
            return;
        }
        Arm(Options().headMs);
        admitted_ = !Options().admit || Options().admit(AddressText(peer_));
        if (!tls_) {
            phase_ = HEAD;
            Begun();
            return;
        }
        phase_ = HANDSHAKE;
        std::shared_ptr<HttpConnection> self = shared_from_this();
        tls_->async_handshake(asio::ssl::stream_base::server, [self](const asio::error_code& ec) {
            if (self->phase_ != HANDSHAKE) {
                return;
            }
            if (ec) {
                self->Close();  // not a TLS client, or one that refused our certificate
                return;
            }
            self->phase_ = HEAD;
            self->Begun();
        });
    }

    // The connection is open (over TLS: the handshake done): a peer over
    // its limit hears so at once, before anything is read.
    void Begun() {
        if (!admitted_) {
            Refuse(429, "too many sessions from your address");
            return;
        }
        ReadHead();
    }

    void OnTimer(const asio::error_code& ec) {
        if (ec == asio::error::operation_aborted || phase_ == DONE || Clock::now() < deadline_) {
            return;
        }
        switch (phase_) {
            case HEAD:
                if (served_ > 0 && used_ == 0) {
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
        if (reading_ || phase_ == DONE) {
            return;
        }
        if (used_ >= buffer_.size()) {
            return;  // full: the request in it is served first
        }
        reading_ = true;
        std::shared_ptr<HttpConnection> self = shared_from_this();
        ReadSome(asio::buffer(buffer_.data() + used_, buffer_.size() - used_),
                 [self](const asio::error_code& ec, size_t n) { self->OnRead(ec, n); });
    }

    void OnRead(const asio::error_code& ec, size_t n) {
        reading_ = false;
        if (phase_ == DONE) {
            return;
        }
        if (ec) {
            // The peer went away: before its request was whole, or after the
            // last answer. An answer being made or written goes on.
            if (phase_ != HANDLING && phase_ != WRITING) {
                Close();
            }
            return;
        }
        if (phase_ == CLOSING) {
            if (tls_) {
                Close();  // a read that was under way when the answer went out
                return;
            }
            used_ = 0;  // what comes after the last answer is dropped
            Read();
            return;
        }
        used_ += n;
        if (phase_ == HEAD) {
            ReadHead();
        } else if (phase_ == BODY) {
            ReadBody();
        }
    }

    void ReadHead() {
        size_t limit = std::min(used_, Options().head.headBytes);
        size_t end = HttpHeadEnd(buffer_.data(), limit);
        if (end == 0) {
            // A line ended by a bare line feed never reaches the empty line:
            // refused now rather than at the deadline.
            for (size_t i = scanned_; i < limit; ++i) {
                if (buffer_[i] == '\n' && (i == 0 || buffer_[i - 1] != '\r')) {
                    Refuse(400, "line feed without carriage return");
                    return;
                }
            }
            scanned_ = limit;
            if (used_ >= Options().head.headBytes) {
                Refuse(431, "request head too large");
            } else {
                Read();
            }
            return;
        }
        std::string reason;
        int status = ParseHttpHead(buffer_.data(), end, Options().head, &request_.head, &reason);
        if (status != HTTP_HEAD_OK) {
            Refuse(status, reason);
            return;
        }
        const HttpHead& head = request_.head;
        if (!head.hasLength && (head.method == "POST" || head.method == "PUT" || head.method == "PATCH")) {
            Refuse(411, "no Content-Length");
            return;
        }
        if (head.length > Options().bodyMax) {
            Refuse(413, "body of " + std::to_string(head.length) + " bytes over the limit of " +
                            std::to_string(Options().bodyMax));
            return;
        }
        headEnd_ = end;
        scanned_ = 0;
        phase_ = BODY;
        Arm(Options().bodyMs);
        if (head.expectContinue && used_ - headEnd_ < head.length) {
            interim_ = "HTTP/1.1 100 Continue\r\n\r\n";
            interimPending_ = true;
            std::shared_ptr<HttpConnection> self = shared_from_this();
            WriteAll(asio::buffer(interim_), [self](const asio::error_code& e, size_t) {
                self->interimPending_ = false;
                if (e) {
                    self->Close();
                } else if (self->deferred_) {
                    HttpResponse response = *self->deferred_;
                    self->deferred_.reset();
                    self->Respond(response);
                }
            });
        }
        ReadBody();
    }

    void ReadBody() {
        size_t length = static_cast<size_t>(request_.head.length);
        if (used_ - headEnd_ < length) {
            Read();
            return;
        }
        request_.body.assign(buffer_.data() + headEnd_, length);
        consumed_ = headEnd_ + length;
        Dispatch();
    }

    void FillClient() {
        request_.peerAddress = AddressText(peer_);
        request_.peerPort = peerPort_;
        request_.clientAddress = request_.peerAddress;
        request_.forwarded = false;
        request_.secure = static_cast<bool>(tls_);
        bool trusted = false;
        for (const asio::ip::address& a : listener_.trusted) {
            trusted = trusted || AddressText(a) == request_.peerAddress;
        }
        if (!trusted) {
            return;
        }
        // Of several X-Forwarded-For fields, the last one is the proxy's.
        const std::string* list = nullptr;
        for (const auto& f : request_.head.fields) {
            if (f.first == "x-forwarded-for") {
                list = &f.second;
            }
        }
        std::string address = list != nullptr ? LastForwardedAddress(*list) : std::string();
        if (!address.empty()) {
            request_.clientAddress = address;
            request_.forwarded = true;
        }
    }

    void Dispatch() {
        phase_ = HANDLING;
        Disarm();
        FillClient();
        std::shared_ptr<HttpConnection> self = shared_from_this();
        auto work = asio::make_work_guard(server_.io);
        if (Options().handleLater) {
            // The request stays as it is until its answer is written.
            Options().handleLater(
                request_, Socket().get_executor(), [self, work](const HttpResponse& response) {
                    asio::post(self->Socket().get_executor(), [self, response] { self->Respond(response); });
                });
            return;
        }
        asio::post(server_.workers, [self, work] {
            HttpResponse response;
            try {
                self->Options().handle(self->request_, &response);
            } catch (const std::exception& e) {
                self->server_.log.Write(std::string("http: a handler failed: ") + e.what());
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
        std::string client = request_.ClientText();
        if (Options().refuse) {
            Options().refuse(status, reason, client, &response);
        } else {
            response.Set("Content-Type", "text/plain; charset=utf-8");
            response.body = std::string(HttpReasonPhrase(status)) + "\n";
        }
        response.close = true;
        consumed_ = used_;
        Disarm();
        Respond(response);
    }

    void Respond(const HttpResponse& response) {
        if (phase_ == DONE) {
            return;
        }
        if (interimPending_) {
            deferred_.reset(new HttpResponse(response));  // written when "100 Continue" is out
            return;
        }
        closeAfter_ = response.close || !request_.head.keepAlive;
        out_ =
            "HTTP/1.1 " + std::to_string(response.status) + " " + HttpReasonPhrase(response.status) + "\r\n";
        for (const auto& f : response.fields) {
            if (LowerText(f.first) == "content-length" || LowerText(f.first) == "connection") {
                continue;
            }
            out_ += f.first + ": " + f.second + "\r\n";
        }
        out_ += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        if (closeAfter_) {
            out_ += "Connection: close\r\n";
        }
        out_ += "\r\n";
        out_ += response.body;
        phase_ = WRITING;
        Arm(Options().writeMs);
        std::shared_ptr<HttpConnection> self = shared_from_this();
        WriteAll(asio::buffer(out_), [self](const asio::error_code& ec, size_t) { self->OnWritten(ec); });
    }

    void OnWritten(const asio::error_code& ec) {
        if (phase_ == DONE) {
            return;
        }
        out_.clear();
        if (ec) {
            Close();
            return;
        }
        ++served_;
        if (closeAfter_) {
            Linger();
            return;
        }
        // Keep the bytes after this request: the next request's beginning.
        std::copy(buffer_.begin() + static_cast<long>(consumed_), buffer_.begin() + static_cast<long>(used_),
                  buffer_.begin());
        used_ -= consumed_;
        consumed_ = 0;
        headEnd_ = 0;
        request_ = HttpRequest();
        phase_ = HEAD;
        Arm(Options().headMs);
        ReadHead();
    }

    // The answer is out: our side is shut, and what the peer still sends is
    // read and dropped for a moment, so that unread bytes do not reset the
    // connection before the peer has read the answer.
    void Linger() {
        phase_ = CLOSING;
        Arm(Options().lingerMs);
        used_ = 0;
        if (tls_) {
            // TLS allows no second read beside one under way: then the
            // linger's deadline closes the connection instead.
            if (!reading_) {
                std::shared_ptr<HttpConnection> self = shared_from_this();
                tls_->async_shutdown([self](const asio::error_code&) { self->Close(); });
            }
            return;
        }
        asio::error_code ignored;
        plain_->shutdown(tcp::socket::shutdown_send, ignored);
        Read();
    }

    void Close() {
        if (phase_ == DONE) {
            return;
        }
        phase_ = DONE;
        asio::error_code ignored;
        Socket().close(ignored);
        timer_.cancel();
        if (admitted_ && Options().leave) {
            Options().leave(AddressText(peer_));
        }
        server_.Unregister(&listener_, this);
    }

    HttpServer::Impl& server_;
    Listener& listener_;
    std::shared_ptr<asio::ssl::context> context_;
    std::unique_ptr<TlsStream> tls_;
    std::unique_ptr<tcp::socket> plain_;
    asio::steady_timer timer_;
    Clock::time_point deadline_ = Clock::time_point::max();
    asio::ip::address peer_;
    unsigned short peerPort_ = 0;
    Phase phase_ = HANDSHAKE;
    std::vector<char> buffer_;  // head and body limits, never more
    size_t used_ = 0;           // bytes in buffer_
    size_t headEnd_ = 0;        // where the current request's body begins
    size_t consumed_ = 0;       // bytes of buffer_ the current request took
    size_t scanned_ = 0;        // bytes of the head looked at for bare line feeds
    HttpRequest request_;
    std::string out_;
    std::string interim_;  // "100 Continue"
    bool interimPending_ = false;
    std::unique_ptr<HttpResponse> deferred_;
    bool reading_ = false;
    bool closeAfter_ = false;
    bool admitted_ = false;  // admit said yes; leave is owed
    unsigned long served_ = 0;
};

std::shared_ptr<HttpConnection> MakeHttpConnection(HttpServer::Impl& server, Listener& listener,
                                                   asio::ip::tcp::socket socket) {
    return std::make_shared<HttpConnection>(server, listener, std::move(socket));
}

void BeginHttpConnection(const std::shared_ptr<HttpConnection>& connection) { connection->Begin(); }

void AbortHttpConnection(const std::shared_ptr<HttpConnection>& connection) { connection->Abort(); }
