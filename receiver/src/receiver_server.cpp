// Connections, timers and threads of the receiver, on standalone Asio. Each
// connection runs on a strand of its own; one io_context is served by a few
// threads. Every wait for the peer has a deadline.
#include "receiver_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <asio.hpp>

#include "event_log.h"
#include "receiver_metrics.h"
#include "registration_store.h"

namespace {

using Clock = std::chrono::steady_clock;
using asio::ip::tcp;

// Answers wait in memory only this far ahead of the peer reading them;
// beyond it the connection stops reading until they are written.
const size_t kAnswerBacklog = 8192;

std::string EndpointText(const tcp::endpoint& endpoint) {
    asio::ip::address a = endpoint.address();
    std::string host = a.is_v6() ? "[" + a.to_string() + "]" : a.to_string();
    return host + ":" + std::to_string(endpoint.port());
}

}  // namespace

class Connection;

struct ReceiverServer::Impl {
    Impl(const ServerOptions& o, RegistrationStore& s, EventLog& l)
        : options(o), store(s), log(l), acceptStrand(asio::make_strand(io)), acceptor(acceptStrand),
          retryTimer(acceptStrand), signals(io) {}

    void DoAccept();
    void Unregister(Connection* connection);
    // Stops accepting; the sessions open at that moment.
    std::vector<std::shared_ptr<Connection>> StopAccepting();

    ServerOptions options;
    RegistrationStore& store;
    EventLog& log;
    asio::io_context io;
    asio::strand<asio::io_context::executor_type> acceptStrand;
    tcp::acceptor acceptor;
    asio::steady_timer retryTimer;
    asio::signal_set signals;
    std::vector<std::thread> threads;
    std::atomic<bool> stopping{false};

    std::mutex mutex;                                    // guards the members below
    std::map<Connection*, std::weak_ptr<Connection>> connections;
    bool accepting = false;                              // an accept is outstanding
    std::condition_variable closed;                      // a connection left the map
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(ReceiverServer::Impl& server, tcp::socket socket, std::string peer)
        : server_(server),
          socket_(std::move(socket)),
          timer_(socket_.get_executor()),
          machine_(server.options.policy, server.store, server.log, peer) {}

    // Starts the session on the connection's own strand.
    void Begin() {
        std::shared_ptr<Connection> self = shared_from_this();
        asio::post(socket_.get_executor(), [self] { self->Start(); });
    }

    void Start() {
        if (phase_ != SERVING) {
            return;   // stopped before it began
        }
        Clock::time_point now = Clock::now();
        sessionDeadline_ = now + std::chrono::milliseconds(server_.options.sessionLimitMs);
        messageDeadline_ = now + std::chrono::milliseconds(server_.options.timeoutMs);
        Rearm();
        Read();
    }

    // From any thread: ends the session at once.
    void Abort(const char* how) {
        std::shared_ptr<Connection> self = shared_from_this();
        asio::post(socket_.get_executor(), [self, how] {
            if (self->phase_ != DONE) {
                self->machine_.ConnectionLost(how);
                self->Close();
            }
        });
    }

    // From any thread: the receiver stops; the session ends at its next
    // boundary between messages (now, if it is at one).
    void Drain() {
        std::shared_ptr<Connection> self = shared_from_this();
        asio::post(socket_.get_executor(), [self] {
            self->draining_ = true;
            self->EndIfBetweenMessages();
        });
    }

private:
    enum Phase {
        SERVING,     // the session runs
        FINISHING,   // it has ended: the last answers are written
        LINGERING,   // written and our side shut: waiting briefly for the peer to close
        DONE
    };

    Clock::time_point Deadline() const {
        if (phase_ == SERVING) {
            return std::min(messageDeadline_, sessionDeadline_);
        }
        return lingerDeadline_;
    }

    void Rearm() {
        std::shared_ptr<Connection> self = shared_from_this();
        timer_.expires_at(Deadline());
        timer_.async_wait([self](const asio::error_code& ec) { self->OnTimer(ec); });
    }

    void OnTimer(const asio::error_code& ec) {
        if (phase_ == DONE || ec == asio::error::operation_aborted) {
            return;
        }
        Clock::time_point now = Clock::now();
        if (now < Deadline()) {
            return;   // a stale wait; a later one is outstanding
        }
        if (phase_ == SERVING) {
            machine_.TimedOut(now >= sessionDeadline_, &out_);
            Finish();
            return;
        }
        Close();
    }

    void EndIfBetweenMessages() {
        if (draining_ && phase_ == SERVING && !machine_.Closing() && machine_.BetweenMessages()) {
            machine_.ConnectionLost("receiver stopping");
            Finish();
        }
    }

    void Finish() {
        phase_ = FINISHING;
        lingerDeadline_ = Clock::now() + std::chrono::milliseconds(server_.options.lingerMs);
        Rearm();
        if (!writing_) {
            Write();
        }
    }

    void Read() {
        if (reading_ || phase_ == DONE || (phase_ == SERVING && out_.size() >= kAnswerBacklog)) {
            return;
        }
        reading_ = true;
        std::shared_ptr<Connection> self = shared_from_this();
        socket_.async_read_some(asio::buffer(in_), [self](const asio::error_code& ec, size_t n) {
            self->OnRead(ec, n);
        });
    }

    void OnRead(const asio::error_code& ec, size_t n) {
        reading_ = false;
        if (phase_ == DONE) {
            return;
        }
        if (ec) {
            // The peer has closed or shut its side: answers still due are
            // written (a half-closed peer reads them), then the line closes.
            peerGone_ = true;
            if (phase_ == SERVING) {
                machine_.ConnectionLost(ec == asio::error::eof ? "closed by peer" : "line lost");
                Finish();
            } else if (!writing_) {
                Close();
            }
            return;
        }
        if (phase_ == SERVING) {
            machine_.Feed(in_, n, &out_);
            if (machine_.TakeMessageDone() && !machine_.Closing()) {
                messageDeadline_ = Clock::now() + std::chrono::milliseconds(server_.options.timeoutMs);
                Rearm();
            }
            if (machine_.Closing()) {
                Finish();
            } else if (!writing_ && !out_.empty()) {
                Write();
            }
            EndIfBetweenMessages();
        }
        Read();   // after the end, what the peer still sends is read and dropped
    }

    void Write() {
        if (out_.empty()) {
            if (phase_ == FINISHING && peerGone_) {
                Close();
            } else if (phase_ == FINISHING) {
                Linger();
            }
            return;
        }
        sending_.swap(out_);
        out_.clear();
        writing_ = true;
        std::shared_ptr<Connection> self = shared_from_this();
        asio::async_write(socket_, asio::buffer(sending_),
                          [self](const asio::error_code& ec, size_t) { self->OnWritten(ec); });
    }

    void OnWritten(const asio::error_code& ec) {
        writing_ = false;
        sending_.clear();
        if (phase_ == DONE) {
            return;
        }
        if (ec) {
            machine_.ConnectionLost("line lost");
            Close();
            return;
        }
        Write();
        if (!peerGone_) {
            Read();
        }
    }

    void Linger() {
        phase_ = LINGERING;
        asio::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        Read();
    }

    void Close() {
        if (phase_ == DONE) {
            return;
        }
        phase_ = DONE;
        asio::error_code ignored;
        socket_.close(ignored);
        timer_.cancel();
        server_.Unregister(this);
    }

    ReceiverServer::Impl& server_;
    tcp::socket socket_;
    asio::steady_timer timer_;
    SessionMachine machine_;
    Phase phase_ = SERVING;
    Clock::time_point messageDeadline_, sessionDeadline_, lingerDeadline_;
    char in_[2048];
    std::string out_;       // answers not yet handed to the socket
    std::string sending_;   // answers being written
    bool reading_ = false;
    bool writing_ = false;
    bool peerGone_ = false;
    bool draining_ = false;   // the receiver is stopping
};

void ReceiverServer::Impl::DoAccept() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping || accepting) {
            return;
        }
        if (static_cast<int>(connections.size()) >= options.maxSessions) {
            return;   // resumed when a session ends
        }
        accepting = true;
    }
    acceptor.async_accept(asio::make_strand(io), [this](const asio::error_code& ec, tcp::socket socket) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            accepting = false;
        }
        if (stopping) {
            return;
        }
        if (ec) {
            // Out of descriptors or the like: try again shortly.
            log.Write("accept failed: " + ec.message());
            retryTimer.expires_after(std::chrono::milliseconds(200));
            retryTimer.async_wait([this](const asio::error_code& e) {
                if (!e) {
                    DoAccept();
                }
            });
            return;
        }
        asio::error_code peerError;
        tcp::endpoint remote = socket.remote_endpoint(peerError);
        std::string peer = peerError ? std::string("unknown") : EndpointText(remote);
        std::shared_ptr<Connection> connection =
            std::make_shared<Connection>(*this, std::move(socket), peer);
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping) {
                return;   // the socket closes with the connection
            }
            connections[connection.get()] = connection;
        }
        ProcessMetrics().SessionOpened();
        connection->Begin();
        DoAccept();
    });
}

void ReceiverServer::Impl::Unregister(Connection* connection) {
    bool resume;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (connections.erase(connection) > 0) {
            ProcessMetrics().SessionClosed();
        }
        resume = !accepting && !stopping;
    }
    closed.notify_all();
    if (resume) {
        asio::post(acceptStrand, [this] { DoAccept(); });
    }
}

ReceiverServer::ReceiverServer(const ServerOptions& options, RegistrationStore& store, EventLog& log)
    : impl_(new Impl(options, store, log)) {}

ReceiverServer::~ReceiverServer() {
    Shutdown();
    Wait();
}

bool ReceiverServer::Start(std::string* error) {
    Impl& s = *impl_;
    asio::error_code ec;
    asio::ip::address address = asio::ip::make_address(s.options.host, ec);
    if (ec) {
        *error = "not an IP address: " + s.options.host;
        return false;
    }
    tcp::endpoint endpoint(address, s.options.port);
    s.acceptor.open(endpoint.protocol(), ec);
    if (!ec) {
        s.acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    }
    if (!ec) {
        s.acceptor.bind(endpoint, ec);
    }
    if (!ec) {
        s.acceptor.listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        *error = "cannot listen on " + EndpointText(endpoint) + ": " + ec.message();
        return false;
    }
    if (s.options.stopOnSignals) {
        s.signals.add(SIGINT);
        s.signals.add(SIGTERM);
        s.signals.async_wait([this](const asio::error_code& e, int signal) {
            if (!e) {
                impl_->log.Write(std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
                Shutdown();
            }
        });
    }
    asio::post(s.acceptStrand, [&s] { s.DoAccept(); });
    int threads = std::max(1, s.options.threads);
    for (int i = 0; i < threads; ++i) {
        s.threads.emplace_back([&s] { s.io.run(); });
    }
    return true;
}

unsigned short ReceiverServer::Port() const {
    asio::error_code ec;
    tcp::endpoint endpoint = impl_->acceptor.local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

std::vector<std::shared_ptr<Connection>> ReceiverServer::Impl::StopAccepting() {
    std::vector<std::shared_ptr<Connection>> open;
    {
        std::lock_guard<std::mutex> lock(mutex);
        bool first = !stopping;
        stopping = true;
        for (auto& entry : connections) {
            if (std::shared_ptr<Connection> c = entry.second.lock()) {
                open.push_back(c);
            }
        }
        if (!first) {
            return open;
        }
    }
    asio::post(acceptStrand, [this] {
        asio::error_code ignored;
        acceptor.close(ignored);
        retryTimer.cancel();
        signals.cancel(ignored);
    });
    return open;
}

void ReceiverServer::Shutdown() {
    for (auto& c : impl_->StopAccepting()) {
        c->Abort("receiver stopping");
    }
}

void ReceiverServer::Stop(long graceMs) {
    Impl& s = *impl_;
    for (auto& c : s.StopAccepting()) {
        c->Drain();
    }
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        s.closed.wait_for(lock, std::chrono::milliseconds(graceMs), [&s] { return s.connections.empty(); });
    }
    Shutdown();
}

void ReceiverServer::Wait() {
    for (std::thread& t : impl_->threads) {
        if (t.joinable()) {
            t.join();
        }
    }
    impl_->threads.clear();
}

asio::io_context& ReceiverServer::Context() {
    return impl_->io;
}
