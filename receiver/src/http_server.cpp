// The HTTP server's listeners: binding, accepting within each one's limit
// of connections, the signals, stopping. Connections are http_connection's.
#include "http_server.h"

#include <chrono>
#include <csignal>

#include "event_log.h"
#include "http_server_parts.h"
#include "tls_credentials.h"

using asio::ip::tcp;

// Runs the listening side of the server: Listen binds a socket and returns its index, Start
// launches the accept loops and threads, and Shutdown followed by Wait ends them. Each listener
// keeps at most one accept pending, and new connections are registered with it until Unregister
// removes them. Accept loops run on acceptStrand, while the mutex guards the listener list, the
// connection maps and the accepting flags. Signals feed the same paths: SIGHUP reloads
// certificates, SIGINT and SIGTERM call Shutdown. The remaining helpers handle address text and
// header names.
std::string LowerText(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

// An IPv6 socket that also takes IPv4 reports such peers in mapped form. Unwrapping them gives one
// client the same text on either kind of listener.
std::string AddressText(const asio::ip::address& a) {
    if (a.is_v6() && a.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6()).to_string();
    }
    return a.to_string();
}

// The parser stores names in lower case and HttpField compares exactly, so the name is folded here
// and callers may use any case.
const std::string* HttpRequest::Field(const std::string& name) const {
    return HttpField(head, LowerText(name));
}

std::string HttpRequest::ClientText() const {
    if (forwarded) {
        return clientAddress;
    }
    // Brackets keep the colons of an IPv6 address apart from the one before the port. A forwarded
    // client, above, is given without a port.
    std::string host = peerAddress.find(':') != std::string::npos ? "[" + peerAddress + "]" : peerAddress;
    return host + ":" + std::to_string(peerPort);
}

// Replaces the first field whose name matches in any case, keeping its position and original
// spelling, so setting a field twice does not send it twice.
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

// May be called at any time from several places: it does nothing while an accept is pending, the
// listener is full or the server is stopping. As an accept starts only below maxConnections and
// adds one connection, the limit is not exceeded.
void HttpServer::Impl::DoAccept(Listener* listener) {
    Listener& l = *listener;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping || l.accepting || static_cast<int>(l.connections.size()) >= l.options.maxConnections) {
            return;  // resumed when a connection ends
        }
        l.accepting = true;
    }
    l.acceptor->async_accept(
        asio::make_strand(io), [this, &l](const asio::error_code& ec, tcp::socket socket) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                l.accepting = false;
            }
            if (stopping) {
                return;
            }
            if (ec) {
                log.Write("http: accept failed: " + ec.message());
                // A lasting error, such as running out of descriptors, would make an immediate
                // retry spin; the pause prevents that. Shutdown cancels the timer, which then
                // reports an error and starts nothing.
                l.retryTimer->expires_after(std::chrono::milliseconds(200));
                l.retryTimer->async_wait([this, &l](const asio::error_code& e) {
                    if (!e) {
                        DoAccept(&l);
                    }
                });
                return;
            }
            std::shared_ptr<HttpConnection> connection = MakeHttpConnection(*this, l, std::move(socket));
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Checked again under the lock that Shutdown takes. Either the connection is
                // registered first and Shutdown finds it, or stopping is already set and it is not
                // begun.
                if (stopping) {
                    return;
                }
                // The map holds weak references, so registration does not keep a connection alive.
                l.connections[connection.get()] = connection;
            }
            BeginHttpConnection(connection);
            DoAccept(&l);
        });
}

// A full listener has no accept pending, so the end of a connection must restart it. If one is
// pending, its completion calls DoAccept anyway. The restart is posted because the caller may be
// outside acceptStrand, and after the lock is released.
void HttpServer::Impl::Unregister(Listener* l, HttpConnection* connection) {
    bool resume;
    {
        std::lock_guard<std::mutex> lock(mutex);
        l->connections.erase(connection);
        resume = !l->accepting && !stopping;
    }
    if (resume) {
        asio::post(acceptStrand, [this, l] { DoAccept(l); });
    }
}

// Hands out a snapshot so that callers can loop without holding the mutex, which DoAccept locks
// itself. The pointers stay valid when the list grows, as each listener is allocated separately.
std::vector<Listener*> HttpServer::Impl::AllListeners() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Listener*> all;
    for (const auto& l : listeners) {
        all.push_back(l.get());
    }
    return all;
}

void HttpServer::Impl::OnSignal(const asio::error_code& ec, int signal) {
    if (ec) {
        return;
    }
    if (signal != SIGHUP) {
        return;  // the stop itself is Shutdown's, called below
    }
    ReloadCredentials();
}

void HttpServer::Impl::ReloadCredentials() {
    std::vector<TlsCredentials*> done;
    for (Listener* l : AllListeners()) {
        TlsCredentials* tls = l->options.tls.get();
        // Listeners may share one credentials object, and it is reloaded once per call. Listeners
        // without TLS have none.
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

void HttpServer::ReloadCredentials() { impl->ReloadCredentials(); }

HttpServer::HttpServer(EventLog& log, asio::io_context* io, int ioThreads, int workers)
    : impl(new Impl(log, io, ioThreads, workers)) {}

HttpServer::~HttpServer() {
    Shutdown();
    Wait();
    if (!impl->workersJoined) {
        impl->workers.join();
    }
}

// Each step after opening runs only if ec is still clear, so the message reports the first
// failure. The listener joins the list last, so a failed call leaves no half-made entry. The index
// returned is the one Port expects.
int HttpServer::Listen(const HttpListenerOptions& options, std::string* error) {
    Impl& s = *impl;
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
    // The server's list owns the timer; the listener only points to it.
    s.retryTimers.emplace_back(new asio::steady_timer(s.acceptStrand));
    l->retryTimer = s.retryTimers.back().get();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.listeners.push_back(std::move(l));
    return static_cast<int>(s.listeners.size() - 1);
}

// Asks the socket rather than the options, so a listener bound to port 0 reports the port the
// system chose. An unknown index or a closed acceptor gives 0.
unsigned short HttpServer::Port(int listener) const {
    std::vector<Listener*> all = impl->AllListeners();
    if (listener < 0 || static_cast<size_t>(listener) >= all.size()) {
        return 0;
    }
    asio::error_code ec;
    tcp::endpoint endpoint = all[static_cast<size_t>(listener)]->acceptor->local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

void HttpServer::Start() {
    Impl& s = *impl;
    for (Listener* l : s.AllListeners()) {
        // The flag lets Start be called again after another Listen without starting a second loop
        // on older listeners. Threads are created only for the server's own io_context, and at
        // least one.
        if (!l->started) {
            l->started = true;
            asio::post(s.acceptStrand, [&s, l] { s.DoAccept(l); });
        }
    }
    if (s.own && s.threads.empty()) {
        for (int i = 0; i < std::max(1, s.ioThreads); ++i) {
            s.threads.emplace_back([&s] { s.io.run(); });
        }
    }
}

void HttpServer::HandleSignals() {
    Impl& s = *impl;
    s.signals.add(SIGINT);
    s.signals.add(SIGTERM);
    s.signals.add(SIGHUP);
    struct Waiter {
        HttpServer* server;
        void operator()(const asio::error_code& ec, int signal) const {
            Impl& m = *server->impl;
            m.OnSignal(ec, signal);
            if (ec) {
                return;
            }
            // A wait delivers one signal, so SIGHUP has to arm the next one. The cancel in
            // Shutdown arrives as an error and ends the chain.
            if (signal == SIGHUP) {
                m.signals.async_wait(*this);
            } else {
                server->Shutdown();
            }
        }
    };
    s.signals.async_wait(Waiter{this});
}

// Does not wait for anything, which lets the signal handler call it on an I/O thread; joining
// there would make a thread wait for itself. A second call returns at once.
void HttpServer::Shutdown() {
    Impl& s = *impl;
    std::vector<std::shared_ptr<HttpConnection>> open;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.stopping) {
            return;
        }
        s.stopping = true;
        for (const auto& l : s.listeners) {
            for (auto& entry : l->connections) {
                // Takes strong references under the lock, so the connections survive until they
                // are aborted below, after the mutex is released.
                if (std::shared_ptr<HttpConnection> c = entry.second.lock()) {
                    open.push_back(c);
                }
            }
        }
    }
    // Acceptors and timers are used on acceptStrand, so closing them is posted there rather than
    // done on the calling thread.
    asio::post(s.acceptStrand, [&s] {
        asio::error_code ignored;
        for (Listener* l : s.AllListeners()) {
            l->acceptor->close(ignored);
            l->retryTimer->cancel();
        }
        s.signals.cancel(ignored);
    });
    for (auto& c : open) {
        AbortHttpConnection(c);
    }
}

// Blocks until the server's own I/O threads have run out of work, so it normally follows Shutdown.
// With a caller's io_context there are no threads here and it returns at once.
void HttpServer::Wait() {
    for (std::thread& t : impl->threads) {
        if (t.joinable()) {
            t.join();
        }
    }
    impl->threads.clear();
}
