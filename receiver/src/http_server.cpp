// Connections of the HTTP listeners on standalone Asio (asio::ssl for TLS).
// One connection reads one request at a time: the head into a fixed buffer
// within its deadline, then exactly Content-Length body bytes within the
// body's deadline, then hands the request to the worker pool and reads
// nothing more until the answer is written. A request refused before its
// body was read closes the connection, so that the unread bytes are never
// taken for a request of their own.
#include "http_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <map>
#include <mutex>
#include <thread>

#include <asio.hpp>
#include <asio/ssl.hpp>

#include "event_log.h"
#include "tls_credentials.h"

namespace {

using Clock = std::chrono::steady_clock;
using asio::ip::tcp;
using TlsStream = asio::ssl::stream<tcp::socket>;

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerText(const std::string& text) {
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

std::string AddressText(const asio::ip::address& a) {
    if (a.is_v6() && a.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6()).to_string();
    }
    return a.to_string();
}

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

const std::string* HttpRequest::Field(const std::string& name) const {
    return HttpField(head, LowerText(name));
}

std::string HttpRequest::ClientText() const {
    if (forwarded) {
        return clientAddress;
    }
    std::string host = peerAddress.find(':') != std::string::npos ? "[" + peerAddress + "]" : peerAddress;
    return host + ":" + std::to_string(peerPort);
}

void HttpResponse::Set(const std::string& name, const std::string& value) {
    std::string lower = LowerText(name);
    for (auto& f : fields) {
        if (LowerText(f.first) == lower) {
            f.second = value;
            return;
        }
    }
    fields.emplace_back(name, value);
}

class HttpConnection;

struct Listener {
    HttpListenerOptions options;
    std::vector<asio::ip::address> trusted;
    std::unique_ptr<tcp::acceptor> acceptor;
    asio::steady_timer* retryTimer = nullptr;
    bool accepting = false;
    std::map<HttpConnection*, std::weak_ptr<HttpConnection>> connections;
};

struct HttpServer::Impl {
    Impl(EventLog& l, asio::io_context* shared, int ioThreadCount, int workerCount)
        : log(l), own(shared == nullptr ? new asio::io_context : nullptr), io(shared != nullptr ? *shared : *own),
          ioThreads(ioThreadCount), workers(static_cast<size_t>(std::max(1, workerCount))),
          acceptStrand(asio::make_strand(io)), signals(io) {}

    void DoAccept(size_t index);
    void Unregister(size_t index, HttpConnection* connection);
    void OnSignal(const asio::error_code& ec, int signal);

    EventLog& log;
    std::unique_ptr<asio::io_context> own;
    asio::io_context& io;
    int ioThreads;
    asio::thread_pool workers;
    asio::strand<asio::io_context::executor_type> acceptStrand;
    asio::signal_set signals;
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<asio::steady_timer>> retryTimers;
    std::atomic<bool> stopping{false};
    bool workersJoined = false;

    std::mutex mutex;   // guards listeners' accepting and connections
    std::vector<std::unique_ptr<Listener>> listeners;
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    HttpConnection(HttpServer::Impl& server, size_t index, tcp::socket socket)
        : server_(server),
          index_(index),
          listener_(*server.listeners[index]),
          timer_(socket.get_executor()),
          buffer_(listener_.options.head.headBytes + listener_.options.bodyMax) {
        asio::error_code ec;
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
    void ReadSome(asio::mutable_buffer buffer, Handler handler) {
        if (tls_) {
            tls_->async_read_some(buffer, handler);
        } else {
            plain_->async_read_some(buffer, handler);
        }
    }

    template <class Handler>
    void WriteAll(asio::const_buffer buffer, Handler handler) {
        if (tls_) {
            asio::async_write(*tls_, buffer, handler);
        } else {
            asio::async_write(*plain_, buffer, handler);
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
        if (!tls_) {
            phase_ = HEAD;
            ReadHead();
            return;
        }
        phase_ = HANDSHAKE;
        std::shared_ptr<HttpConnection> self = shared_from_this();
        tls_->async_handshake(asio::ssl::stream_base::server, [self](const asio::error_code& ec) {
            if (self->phase_ != HANDSHAKE) {
                return;
            }
            if (ec) {
                self->Close();   // not a TLS client, or one that refused our certificate
                return;
            }
            self->phase_ = HEAD;
            self->ReadHead();
        });
    }

    void OnTimer(const asio::error_code& ec) {
        if (ec == asio::error::operation_aborted || phase_ == DONE || Clock::now() < deadline_) {
            return;
        }
        switch (phase_) {
        case HEAD:
            if (served_ > 0 && used_ == 0) {
                Close();   // an idle kept-alive connection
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
            return;   // full: the request in it is served first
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
            if (phase_ == CLOSING) {
                Close();
            } else if (phase_ == HEAD || phase_ == BODY) {
                Close();   // the peer went away before its request was whole
            }
            return;
        }
        if (phase_ == CLOSING) {
            used_ = 0;   // what comes after the last answer is dropped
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
        request_.peerAddress = AddressText(peer_);
        request_.peerPort = peerPort_;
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
            deferred_.reset(new HttpResponse(response));   // written when "100 Continue" is out
            return;
        }
        closeAfter_ = response.close || !request_.head.keepAlive;
        out_ = "HTTP/1.1 " + std::to_string(response.status) + " " + HttpReasonPhrase(response.status) + "\r\n";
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
            std::shared_ptr<HttpConnection> self = shared_from_this();
            tls_->async_shutdown([self](const asio::error_code&) { self->Close(); });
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
        server_.Unregister(index_, this);
    }

    HttpServer::Impl& server_;
    size_t index_;
    Listener& listener_;
    std::shared_ptr<asio::ssl::context> context_;
    std::unique_ptr<TlsStream> tls_;
    std::unique_ptr<tcp::socket> plain_;
    asio::steady_timer timer_;
    Clock::time_point deadline_ = Clock::time_point::max();
    asio::ip::address peer_;
    unsigned short peerPort_ = 0;
    Phase phase_ = HANDSHAKE;
    std::vector<char> buffer_;   // head and body limits, never more
    size_t used_ = 0;            // bytes in buffer_
    size_t headEnd_ = 0;         // where the current request's body begins
    size_t consumed_ = 0;        // bytes of buffer_ the current request took
    size_t scanned_ = 0;         // bytes of the head looked at for bare line feeds
    HttpRequest request_;
    std::string out_;
    std::string interim_;            // "100 Continue"
    bool interimPending_ = false;
    std::unique_ptr<HttpResponse> deferred_;
    bool reading_ = false;
    bool closeAfter_ = false;
    unsigned long served_ = 0;
};

void HttpServer::Impl::DoAccept(size_t index) {
    Listener& l = *listeners[index];
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping || l.accepting || static_cast<int>(l.connections.size()) >= l.options.maxConnections) {
            return;   // resumed when a connection ends
        }
        l.accepting = true;
    }
    l.acceptor->async_accept(asio::make_strand(io), [this, index, &l](const asio::error_code& ec,
                                                                        tcp::socket socket) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            l.accepting = false;
        }
        if (stopping) {
            return;
        }
        if (ec) {
            log.Write("http: accept failed: " + ec.message());
            l.retryTimer->expires_after(std::chrono::milliseconds(200));
            l.retryTimer->async_wait([this, index](const asio::error_code& e) {
                if (!e) {
                    DoAccept(index);
                }
            });
            return;
        }
        auto connection = std::make_shared<HttpConnection>(*this, index, std::move(socket));
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping) {
                return;
            }
            l.connections[connection.get()] = connection;
        }
        connection->Begin();
        DoAccept(index);
    });
}

void HttpServer::Impl::Unregister(size_t index, HttpConnection* connection) {
    bool resume;
    {
        std::lock_guard<std::mutex> lock(mutex);
        listeners[index]->connections.erase(connection);
        resume = !listeners[index]->accepting && !stopping;
    }
    if (resume) {
        asio::post(acceptStrand, [this, index] { DoAccept(index); });
    }
}

void HttpServer::Impl::OnSignal(const asio::error_code& ec, int signal) {
    if (ec) {
        return;
    }
    if (signal != SIGHUP) {
        return;   // the stop itself is Shutdown's, called below
    }
    std::vector<TlsCredentials*> done;
    for (const auto& l : listeners) {
        TlsCredentials* tls = l->options.tls.get();
        if (tls == nullptr || std::find(done.begin(), done.end(), tls) != done.end()) {
            continue;
        }
        done.push_back(tls);
        std::string error;
        if (tls->Reload(&error)) {
            log.Write("reloaded the TLS certificate " + tls->CertFile());
        } else {
            log.Write("kept the TLS certificate in use: " + error);
        }
    }
}

HttpServer::HttpServer(EventLog& log, asio::io_context* io, int ioThreads, int workers)
    : impl_(new Impl(log, io, ioThreads, workers)) {}

HttpServer::~HttpServer() {
    Shutdown();
    Wait();
    if (!impl_->workersJoined) {
        impl_->workers.join();
    }
}

int HttpServer::Listen(const HttpListenerOptions& options, std::string* error) {
    Impl& s = *impl_;
    std::unique_ptr<Listener> l(new Listener);
    l->options = options;
    for (const std::string& t : options.trustedProxies) {
        asio::error_code ec;
        asio::ip::address a = asio::ip::make_address(t, ec);
        if (ec) {
            *error = "not an IP address: " + t;
            return -1;
        }
        l->trusted.push_back(a);
    }
    asio::error_code ec;
    asio::ip::address address = asio::ip::make_address(options.host, ec);
    if (ec) {
        *error = "not an IP address: " + options.host;
        return -1;
    }
    tcp::endpoint endpoint(address, options.port);
    l->acceptor.reset(new tcp::acceptor(s.acceptStrand));
    l->acceptor->open(endpoint.protocol(), ec);
    if (!ec) {
        l->acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
    }
    if (!ec) {
        l->acceptor->bind(endpoint, ec);
    }
    if (!ec) {
        l->acceptor->listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        std::string host = address.is_v6() ? "[" + options.host + "]" : options.host;
        *error = "cannot listen on " + host + ":" + std::to_string(options.port) + ": " + ec.message();
        return -1;
    }
    s.retryTimers.emplace_back(new asio::steady_timer(s.acceptStrand));
    l->retryTimer = s.retryTimers.back().get();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.listeners.push_back(std::move(l));
    return static_cast<int>(s.listeners.size() - 1);
}

unsigned short HttpServer::Port(int listener) const {
    if (listener < 0 || static_cast<size_t>(listener) >= impl_->listeners.size()) {
        return 0;
    }
    asio::error_code ec;
    tcp::endpoint endpoint = impl_->listeners[static_cast<size_t>(listener)]->acceptor->local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

void HttpServer::Start() {
    Impl& s = *impl_;
    for (size_t i = 0; i < s.listeners.size(); ++i) {
        asio::post(s.acceptStrand, [&s, i] { s.DoAccept(i); });
    }
    if (s.own) {
        for (int i = 0; i < std::max(1, s.ioThreads); ++i) {
            s.threads.emplace_back([&s] { s.io.run(); });
        }
    }
}

void HttpServer::HandleSignals() {
    Impl& s = *impl_;
    s.signals.add(SIGINT);
    s.signals.add(SIGTERM);
    s.signals.add(SIGHUP);
    struct Waiter {
        HttpServer* server;
        void operator()(const asio::error_code& ec, int signal) const {
            Impl& m = *server->impl_;
            m.OnSignal(ec, signal);
            if (ec) {
                return;
            }
            if (signal == SIGHUP) {
                m.signals.async_wait(*this);
            } else {
                server->Shutdown();
            }
        }
    };
    s.signals.async_wait(Waiter{this});
}

void HttpServer::Shutdown() {
    Impl& s = *impl_;
    std::vector<std::shared_ptr<HttpConnection>> open;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.stopping) {
            return;
        }
        s.stopping = true;
        for (const auto& l : s.listeners) {
            for (auto& entry : l->connections) {
                if (std::shared_ptr<HttpConnection> c = entry.second.lock()) {
                    open.push_back(c);
                }
            }
        }
    }
    asio::post(s.acceptStrand, [&s] {
        asio::error_code ignored;
        for (const auto& l : s.listeners) {
            l->acceptor->close(ignored);
            l->retryTimer->cancel();
        }
        s.signals.cancel(ignored);
    });
    for (auto& c : open) {
        c->Abort();
    }
}

void HttpServer::Wait() {
    for (std::thread& t : impl_->threads) {
        if (t.joinable()) {
            t.join();
        }
    }
    impl_->threads.clear();
}
