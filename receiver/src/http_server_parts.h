// The parts of the HTTP server that its connections share with it: the
// listeners, the server's context, threads and worker pool.
#ifndef TALLYFORM_RECEIVER_HTTP_SERVER_PARTS_H
#define TALLYFORM_RECEIVER_HTTP_SERVER_PARTS_H

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <asio.hpp>

#include "http_server.h"

class HttpConnection;

struct Listener {
    HttpListenerOptions options;
    std::vector<asio::ip::address> trusted;
    std::unique_ptr<asio::ip::tcp::acceptor> acceptor;
    asio::steady_timer* retryTimer = nullptr;
    bool accepting = false;
    bool started = false;  // accepting since Start
    std::map<HttpConnection*, std::weak_ptr<HttpConnection>> connections;
};

struct HttpServer::Impl {
    Impl(EventLog& l, asio::io_context* shared, int ioThreadCount, int workerCount)
        : log(l),
          own(shared == nullptr ? new asio::io_context : nullptr),
          io(shared != nullptr ? *shared : *own),
          ioThreads(ioThreadCount),
          workers(static_cast<size_t>(std::max(1, workerCount))),
          acceptStrand(asio::make_strand(io)),
          signals(io) {}

    void DoAccept(Listener* l);
    void Unregister(Listener* l, HttpConnection* connection);
    std::vector<Listener*> AllListeners();
    void OnSignal(const asio::error_code& ec, int signal);
    void ReloadCredentials();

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

    std::mutex mutex;  // guards listeners' accepting and connections
    std::vector<std::unique_ptr<Listener>> listeners;
};

// ASCII letters in lower case, for field names.
std::string LowerText(const std::string& text);

// An address as the log and X-Forwarded-For write it (IPv4 for an
// IPv4-mapped IPv6 address).
std::string AddressText(const asio::ip::address& a);

// A connection of listener for a socket just accepted; begun by
// BeginHttpConnection once the server holds it.
std::shared_ptr<HttpConnection> MakeHttpConnection(HttpServer::Impl& server, Listener& listener,
                                                   asio::ip::tcp::socket socket);
void BeginHttpConnection(const std::shared_ptr<HttpConnection>& connection);
// Ends it at once, from any thread.
void AbortHttpConnection(const std::shared_ptr<HttpConnection>& connection);

#endif
