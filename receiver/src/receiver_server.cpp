// Connections, timers and threads of the receiver, on standalone Asio. Each
// thread runs an io_context of its own, and each connection lives on one of
// them, taken in turn, so that its handlers run one at a time without a
// strand and a thread hands no work to another. Every wait for the peer has
// a deadline. Records are stored by the
// store writer's thread: a connection hands its record over and goes on when
// the outcome comes back on its strand, so no thread serving connections
// waits on the database.
#include "receiver_server.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <asio.hpp>

#include "event_log.h"
#include "peer_address.h"
#include "receiver_metrics.h"
#include "store_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
using asio::ip::tcp;

// Answers wait in memory only this far ahead of the peer reading them;
// beyond it the connection stops reading until they are written.
const size_t AnswerBacklog = 8192;
// Descriptors kept for everything but connections (database, log, console).
const long ReservedDescriptors = 64;
// How often the counts of suppressed log lines are written.
const long LogReportMs = 5000;

const char BusyText[] = "too many sessions from your address";

std::string EndpointText(const tcp::endpoint& endpoint) {
    asio::ip::address a = endpoint.address();
    std::string host = a.is_v6() ? "[" + a.to_string() + "]" : a.to_string();
    return host + ":" + std::to_string(endpoint.port());
}

// Raises the soft limit of open descriptors to the hard one; returns the
// soft limit then in force.
long RaiseDescriptorLimit() {
    rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 1024;
    }
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    const rlim_t kMost = 1 << 24;
    return static_cast<long>(limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kMost ? kMost
                                                                                       : limit.rlim_cur);
}

}  // namespace

class Connection;

struct ReceiverServer::Impl {
    Impl(const ServerOptions& o, StoreWriter& w, EventLog& l)
        : options(o),
          writer(w),
          log(l),
          contexts(MakeContexts(o.threads)),
          reportTimer(First()),
          signals(First()) {
        for (auto& c : contexts) {
            keepRunning.emplace_back(asio::make_work_guard(*c));
            listeners.emplace_back(new Listener(*c));
        }
    }

    // Each context accepts on its own copy of the listening socket, so that
    // a session starts on the thread that took its connection. (When
    // several are woken for one connection, the others wait again.)
    struct Listener {
        explicit Listener(asio::io_context& c) : context(c), acceptor(c), retryTimer(c) {}
        asio::io_context& context;
        tcp::acceptor acceptor;
        asio::steady_timer retryTimer;
        bool accepting = false;  // an accept is outstanding (guarded by mutex)
    };

    static std::vector<std::unique_ptr<asio::io_context>> MakeContexts(int n) {
        std::vector<std::unique_ptr<asio::io_context>> made;
        for (int i = 0; i < std::max(1, n); ++i) {
            made.emplace_back(new asio::io_context(1));
        }
        return made;
    }
    // The signals and the log's timer live on the first context.
    asio::io_context& First() { return *contexts[0]; }
    void ResumeAccepting();

    void DoAccept(Listener& listener);
    void Accepted(tcp::socket socket);
    void ReportLater();
    // A session has ended (its slot is free); the connection may linger.
    // Returns whether it may: lingering connections are bounded too.
    bool Release(const std::string& caller, bool wantLinger);
    void Unregister(Connection* connection, bool lingered);
    // Stops accepting; the sessions open at that moment.
    std::vector<std::shared_ptr<Connection>> StopAccepting();

    ServerOptions options;
    StoreWriter& writer;
    EventLog& log;
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;  // until Shutdown
    std::vector<std::unique_ptr<Listener>> listeners;  // one for each context
    asio::steady_timer reportTimer;
    asio::signal_set signals;
    std::vector<std::thread> threads;
    std::atomic<bool> stopping{false};
    int maxSessions = 0;      // set by Start
    long maxConnections = 0;  // sessions, lingering and busy connections together

    std::mutex mutex;  // guards the members below
    std::map<Connection*, std::weak_ptr<Connection>> connections;
    std::unordered_map<std::string, int> perCaller;  // sessions of each caller
    int sessions = 0;                                // sessions holding a slot
    long lingering = 0;                              // connections past their session
    bool paused = false;                             // a listener waits for a free slot
    std::condition_variable closed;                  // a connection left the map
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    // tooBusy: the caller has too many sessions; it is told so and closed.
    Connection(ReceiverServer::Impl& owner, tcp::socket accepted, std::string peerText, std::string callerKey,
               bool tooBusy)
        : server(owner),
          socket(std::move(accepted)),
          timer(socket.get_executor()),
          machine(owner.options.policy, owner.log, peerText, callerKey),
          peer(std::move(peerText)),
          caller(std::move(callerKey)),
          busy(tooBusy),
          slotHeld(!tooBusy),
          lingered(tooBusy) {}

    // Starts the session on the connection's own strand.
    void Begin() {
        std::shared_ptr<Connection> self = shared_from_this();
        asio::post(socket.get_executor(), [self] { self->Start(); });
    }

    void Start() {
        if (phase != SERVING) {
            return;  // stopped before it began
        }
        if (busy) {
            // Answered before anything is read, never queued: the sender
            // gives up for now and tries again later.
            char line[TFRP_LINE_MAX + 1];
            out.append(line, TfrpComposeError(line, sizeof line, TFRP_ERR_BUSY, BusyText));
            server.log.WriteFrom(caller,
                                 peer + " - refused ERR " + std::to_string(TFRP_ERR_BUSY) + " " + BusyText);
            ProcessMetrics().ErrorAnswered(TFRP_ERR_BUSY);
            ProcessMetrics().SessionEnded(SESSION_REFUSED);
            Finish();
            return;
        }
        Clock::time_point now = Clock::now();
        sessionDeadline = now + std::chrono::milliseconds(server.options.sessionLimitMs);
        messageDeadline = now + std::chrono::milliseconds(server.options.timeoutMs);
        logonDeadline = now + std::chrono::milliseconds(server.options.logonTimeoutMs);
        Rearm();
        Read();
    }

    // From any thread: ends the session at once (a record being stored is
    // answered first).
    void Abort(const char* how) {
        std::shared_ptr<Connection> self = shared_from_this();
        asio::post(socket.get_executor(), [self, how] {
            if (self->phase == DONE) {
                return;
            }
            if (self->phase == SERVING && self->machine.Storing()) {
                self->abortHow = how;
                return;
            }
            self->machine.ConnectionLost(how);
            self->Close();
        });
    }

    // From any thread: the receiver stops; the session ends at its next
    // boundary between messages (now, if it is at one).
    void Drain() {
        std::shared_ptr<Connection> self = shared_from_this();
        asio::post(socket.get_executor(), [self] {
            self->draining = true;
            self->EndIfBetweenMessages();
        });
    }

private:
    enum Phase {
        SERVING,    // the session runs
        FINISHING,  // it has ended: the last answers are written
        LINGERING,  // written and our side shut: waiting briefly for the peer to close
        DONE
    };

    Clock::time_point Deadline() const {
        if (phase != SERVING) {
            return lingerDeadline;
        }
        if (machine.Storing()) {
            return Clock::time_point::max();  // waiting on the store, not on the peer
        }
        Clock::time_point d = std::min(messageDeadline, sessionDeadline);
        return machine.LoggedOn() ? d : std::min(d, logonDeadline);
    }

    // Keeps one wait outstanding, no later than the deadline. A deadline
    // that moves later leaves the earlier wait in place: it wakes, finds
    // the deadline not yet come and waits again, which is cheaper than
    // cancelling a wait at every message.
    void Rearm() {
        if (phase == DONE) {
            return;
        }
        Clock::time_point deadline = Deadline();
        if ((waiting && armedAt <= deadline) || (!waiting && deadline == Clock::time_point::max())) {
            return;
        }
        std::shared_ptr<Connection> self = shared_from_this();
        timer.expires_at(deadline);  // cancels an outstanding wait
        armedAt = deadline;
        waiting = true;
        timer.async_wait([self](const asio::error_code& ec) { self->OnTimer(ec); });
    }

    void OnTimer(const asio::error_code& ec) {
        if (ec == asio::error::operation_aborted) {
            return;  // replaced by a sooner wait, or closed
        }
        waiting = false;
        if (phase == DONE) {
            return;
        }
        Clock::time_point now = Clock::now();
        if (now < Deadline()) {
            Rearm();  // the deadline moved on meanwhile
            return;
        }
        if (phase == SERVING) {
            SessionTimeout why = now >= sessionDeadline                        ? TIMEOUT_SESSION
                                 : !machine.LoggedOn() && now >= logonDeadline ? TIMEOUT_LOGON
                                                                               : TIMEOUT_MESSAGE;
            machine.TimedOut(why, &out);
            Finish();
            return;
        }
        Close();
    }

    void EndIfBetweenMessages() {
        if (draining && phase == SERVING && !machine.Closing() && machine.BetweenMessages()) {
            machine.ConnectionLost("receiver stopping");
            Finish();
        }
    }

    void Finish() {
        phase = FINISHING;
        lingerDeadline = Clock::now() + std::chrono::milliseconds(server.options.lingerMs);
        Rearm();
        if (!writing) {
            Write();
        }
    }

    void Read() {
        if (reading || phase == DONE ||
            (phase == SERVING && (out.size() >= AnswerBacklog || machine.Storing()))) {
            return;
        }
        reading = true;
        std::shared_ptr<Connection> self = shared_from_this();
        socket.async_read_some(asio::buffer(in),
                               [self](const asio::error_code& ec, size_t n) { self->OnRead(ec, n); });
    }

    void OnRead(const asio::error_code& ec, size_t n) {
        reading = false;
        if (phase == DONE) {
            return;
        }
        if (ec) {
            // The peer has closed or shut its side: answers still due are
            // written (a half-closed peer reads them), then the line closes.
            peerGone = true;
            lostHow = ec == asio::error::eof ? "closed by peer" : "line lost";
            if (phase == SERVING && !machine.Storing()) {
                machine.ConnectionLost(lostHow);
                Finish();
            } else if (phase != SERVING && !writing) {
                Close();
            }
            return;
        }
        if (phase == SERVING) {
            Consume(in, n);
        }
        Read();  // after the end, what the peer still sends is read and dropped
    }

    // Feeds the machine; what it does not take while a record is stored
    // waits for the outcome.
    void Consume(const char* data, size_t n) {
        size_t used = machine.Feed(data, n, &out);
        if (machine.TakeMessageDone() && !machine.Closing()) {
            messageDeadline = Clock::now() + std::chrono::milliseconds(server.options.timeoutMs);
            Rearm();
        }
        if (machine.Storing()) {
            held.assign(data + used, n - used);
            std::shared_ptr<Connection> self = shared_from_this();
            server.writer.Submit(machine.Pending(), caller, socket.get_executor(),
                                 [self](const StoreOutcome& outcome) { self->OnStored(outcome); });
        }
        if (machine.Closing()) {
            Finish();
        } else if (!writing && !out.empty()) {
            Write();
        }
        EndIfBetweenMessages();
    }

    void OnStored(const StoreOutcome& outcome) {
        if (phase != SERVING) {
            return;
        }
        machine.Stored(outcome, &out);
        messageDeadline = Clock::now() + std::chrono::milliseconds(server.options.timeoutMs);
        Rearm();
        if (!machine.Closing() && abortHow != nullptr) {
            machine.ConnectionLost(abortHow);
        }
        if (!machine.Closing() && !held.empty()) {
            std::string rest;
            rest.swap(held);
            Consume(rest.data(), rest.size());
        } else if (machine.Closing()) {
            Finish();
        } else if (!writing && !out.empty()) {
            Write();
        }
        if (phase == SERVING && !machine.Storing() && peerGone) {
            machine.ConnectionLost(lostHow);
            Finish();
        }
        EndIfBetweenMessages();
        if (!peerGone) {
            Read();
        }
    }

    void Write() {
        if (out.empty()) {
            if (phase == FINISHING && peerGone) {
                Close();
            } else if (phase == FINISHING) {
                Linger();
            }
            return;
        }
        sending.swap(out);
        out.clear();
        writing = true;
        std::shared_ptr<Connection> self = shared_from_this();
        asio::async_write(socket, asio::buffer(sending),
                          [self](const asio::error_code& ec, size_t) { self->OnWritten(ec); });
    }

    void OnWritten(const asio::error_code& ec) {
        writing = false;
        sending.clear();
        if (phase == DONE) {
            return;
        }
        if (ec) {
            machine.ConnectionLost("line lost");
            Close();
            return;
        }
        Write();
        if (!peerGone) {
            Read();
        }
    }

    // Our side is shut and the slot given back; what the peer still sends
    // is read and dropped until it closes, so that it reads our last answer
    // whole rather than a reset.
    void Linger() {
        bool mayLinger = ReleaseSlot(true);
        if (!mayLinger || server.stopping) {
            Close();
            return;
        }
        phase = LINGERING;
        lingered = true;
        asio::error_code ignored;
        socket.shutdown(tcp::socket::shutdown_send, ignored);
        Read();
    }

    bool ReleaseSlot(bool wantLinger) {
        if (!slotHeld) {
            return server.Release(std::string(), wantLinger);
        }
        slotHeld = false;
        return server.Release(caller, wantLinger);
    }

    void Close() {
        if (phase == DONE) {
            return;
        }
        phase = DONE;
        asio::error_code ignored;
        socket.close(ignored);
        timer.cancel();
        if (slotHeld) {
            ReleaseSlot(false);
        }
        server.Unregister(this, lingered);
    }

    ReceiverServer::Impl& server;
    tcp::socket socket;
    asio::steady_timer timer;
    SessionMachine machine;
    std::string peer;
    std::string caller;
    bool busy;
    bool slotHeld;  // counts as a session of its caller
    bool lingered;  // counts as lingering
    Phase phase = SERVING;
    Clock::time_point messageDeadline, sessionDeadline, logonDeadline, lingerDeadline;
    Clock::time_point armedAt;  // when the outstanding wait ends
    bool waiting = false;       // a wait is outstanding
    char in[2048];
    std::string held;     // bytes that came after a record being stored
    std::string out;      // answers not yet handed to the socket
    std::string sending;  // answers being written
    bool reading = false;
    bool writing = false;
    bool peerGone = false;
    bool draining = false;  // the receiver is stopping
    const char* lostHow = "closed by peer";
    const char* abortHow = nullptr;  // the receiver stops while a record is stored
};

void ReceiverServer::Impl::DoAccept(Listener& listener) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping || listener.accepting) {
            return;
        }
        if (sessions >= maxSessions || static_cast<long>(connections.size()) >= maxConnections) {
            paused = true;  // resumed when a session ends
            return;
        }
        listener.accepting = true;
    }
    Listener* l = &listener;
    listener.acceptor.async_accept([this, l](const asio::error_code& ec, tcp::socket socket) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            l->accepting = false;
        }
        if (stopping) {
            return;
        }
        if (ec) {
            // Out of descriptors or the like: try again shortly.
            log.Write("accept failed: " + ec.message());
            l->retryTimer.expires_after(std::chrono::milliseconds(200));
            l->retryTimer.async_wait([this, l](const asio::error_code& e) {
                if (!e) {
                    DoAccept(*l);
                }
            });
            return;
        }
        Accepted(std::move(socket));
        DoAccept(*l);
    });
}

void ReceiverServer::Impl::ResumeAccepting() {
    for (auto& l : listeners) {
        Listener* listener = l.get();
        asio::post(listener->context, [this, listener] { DoAccept(*listener); });
    }
}

void ReceiverServer::Impl::Accepted(tcp::socket socket) {
    asio::error_code peerError;
    tcp::endpoint remote = socket.remote_endpoint(peerError);
    std::string peer = peerError ? std::string("unknown") : EndpointText(remote);
    std::string caller = peerError ? peer : CallerKey(remote.address());
    asio::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    std::lock_guard<std::mutex> lock(mutex);
    if (stopping) {
        return;  // the socket closes here
    }
    int& mine = perCaller[caller];
    bool busy = options.perAddressSessions > 0 && mine >= options.perAddressSessions;
    std::shared_ptr<Connection> connection =
        std::make_shared<Connection>(*this, std::move(socket), peer, caller, busy);
    if (busy) {
        ++lingering;  // holds no slot, only a descriptor, until it is closed
    } else {
        ++mine;
        ++sessions;
    }
    connections[connection.get()] = connection;
    ProcessMetrics().SessionOpened();
    connection->Begin();
}

bool ReceiverServer::Impl::Release(const std::string& caller, bool wantLinger) {
    bool resume;
    bool mayLinger;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!caller.empty()) {
            auto it = perCaller.find(caller);
            if (it != perCaller.end() && --it->second <= 0) {
                perCaller.erase(it);
            }
            --sessions;
            // Lingering connections are bounded: beyond as many as there may
            // be sessions, a finished one closes at once.
            mayLinger = wantLinger && lingering < maxSessions;
            if (mayLinger) {
                ++lingering;
            }
        } else {
            mayLinger = wantLinger;  // a busy connection, counted as lingering already
        }
        resume = paused && !stopping;
        paused = false;
    }
    if (resume) {
        ResumeAccepting();
    }
    return mayLinger;
}

void ReceiverServer::Impl::Unregister(Connection* connection, bool lingered) {
    bool resume;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (connections.erase(connection) > 0) {
            ProcessMetrics().SessionClosed();
            if (lingered) {
                --lingering;
            }
        }
        resume = paused && !stopping;
        paused = false;
    }
    closed.notify_all();
    if (resume) {
        ResumeAccepting();
    }
}

void ReceiverServer::Impl::ReportLater() {
    reportTimer.expires_after(std::chrono::milliseconds(LogReportMs));
    reportTimer.async_wait([this](const asio::error_code& e) {
        if (!e && !stopping) {
            log.ReportSuppressed();
            ReportLater();
        }
    });
}

ReceiverServer::ReceiverServer(const ServerOptions& options, StoreWriter& writer, EventLog& log)
    : impl(new Impl(options, writer, log)) {}

// Joining before impl_ is destroyed matters because the handlers use it by reference.
ReceiverServer::~ReceiverServer() {
    Shutdown();
    Wait();
}

bool ReceiverServer::Start(std::string* error) {
    Impl& s = *impl;
    long descriptors = RaiseDescriptorLimit();
    s.maxConnections = std::max(2L, descriptors - ReservedDescriptors);
    // Each session may leave a lingering connection behind it.
    s.maxSessions =
        static_cast<int>(std::min<long>(std::max(1, s.options.maxSessions), s.maxConnections / 2));
    if (s.maxSessions < s.options.maxSessions) {
        s.log.Write("serving at most " + std::to_string(s.maxSessions) + " sessions at once, not " +
                    std::to_string(s.options.maxSessions) + ": the descriptor limit is " +
                    std::to_string(descriptors));
    }
    asio::error_code ec;
    asio::ip::address address = asio::ip::make_address(s.options.host, ec);
    if (ec) {
        *error = "not an IP address: " + s.options.host;
        return false;
    }
    tcp::endpoint endpoint(address, s.options.port);
    tcp::acceptor& first = s.listeners[0]->acceptor;
    first.open(endpoint.protocol(), ec);
    if (!ec) {
        first.set_option(tcp::acceptor::reuse_address(true), ec);
    }
    if (!ec) {
        first.bind(endpoint, ec);
    }
    if (!ec) {
        first.listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        *error = "cannot listen on " + EndpointText(endpoint) + ": " + ec.message();
        return false;
    }
    for (size_t i = 1; i < s.listeners.size() && !ec; ++i) {
        int copy = ::dup(first.native_handle());
        if (copy < 0) {
            ec = asio::error_code(errno, asio::system_category());
        } else {
            s.listeners[i]->acceptor.assign(endpoint.protocol(), copy, ec);
        }
    }
    if (ec) {
        *error = "cannot share the listening socket: " + ec.message();
        return false;
    }
    if (s.options.stopOnSignals) {
        s.signals.add(SIGINT);
        s.signals.add(SIGTERM);
        s.signals.async_wait([this](const asio::error_code& e, int signal) {
            if (!e) {
                impl->log.Write(std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
                Shutdown();
            }
        });
    }
    s.ResumeAccepting();
    asio::post(s.First(), [&s] { s.ReportLater(); });
    for (auto& c : s.contexts) {
        asio::io_context* context = c.get();
        s.threads.emplace_back([context] { context->run(); });
    }
    return true;
}

unsigned short ReceiverServer::Port() const {
    asio::error_code ec;
    tcp::endpoint endpoint = impl->listeners[0]->acceptor.local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

int ReceiverServer::MaxSessions() const { return impl->maxSessions; }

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
    for (auto& l : listeners) {
        Listener* listener = l.get();
        asio::post(listener->context, [listener] {
            asio::error_code ignored;
            listener->acceptor.close(ignored);
            listener->retryTimer.cancel();
        });
    }
    asio::post(First(), [this] {
        asio::error_code ignored;
        reportTimer.cancel();
        signals.cancel(ignored);
    });
    return open;
}

void ReceiverServer::Shutdown() {
    for (auto& c : impl->StopAccepting()) {
        c->Abort("receiver stopping");
    }
    // Each thread ends once its connections have closed.
    Impl& s = *impl;
    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto& guard : s.keepRunning) {
        guard.reset();
    }
}

void ReceiverServer::Stop(long graceMs) {
    Impl& s = *impl;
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
    for (std::thread& t : impl->threads) {
        if (t.joinable()) {
            t.join();
        }
    }
    impl->threads.clear();
    impl->log.ReportSuppressed();
}

asio::io_context& ReceiverServer::Context() { return impl->First(); }
