// A small asynchronous HTTP/1.1 server: listeners, each with its own
// handler and limits, plain or TLS, on an Asio event loop (the TFRP
// server's, or one of its own). Heads are read with a deadline, bodies with
// another, within fixed limits; nothing is allocated from what a peer
// announces. Handlers run on a small worker pool, so that a database query
// never holds up the connections; their answer is written back on the
// connection's own strand.
#ifndef TALLYFORM_RECEIVER_HTTP_SERVER_H
#define TALLYFORM_RECEIVER_HTTP_SERVER_H

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <asio/any_io_executor.hpp>

#include "http_request_text.h"

namespace asio {
class io_context;
}

class EventLog;
class TlsCredentials;

struct HttpRequest {
    HttpHead head;            // method, path, query, fields
    std::string body;         // exactly Content-Length bytes
    std::string peerAddress;  // the direct peer
    unsigned short peerPort = 0;
    // The client: the peer, or the address a trusted proxy named in
    // X-Forwarded-For (then forwarded is true).
    std::string clientAddress;
    bool forwarded = false;
    bool secure = false;  // came over TLS to this server

    // The value of the first field named name (any case); null when none.
    const std::string* Field(const std::string& name) const;
    // "address:port" of the peer, or the forwarded client's address.
    std::string ClientText() const;
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> fields;  // Content-Length is added
    std::string body;
    bool close = false;  // close the connection after this answer

    void Set(const std::string& name, const std::string& value);
};

// Answers one request; runs on the worker pool.
using HttpHandler = std::function<void(const HttpRequest&, HttpResponse*)>;
// Hands the answer to a request back, once, from any thread.
using HttpReply = std::function<void(const HttpResponse&)>;
// Answers one request later, without blocking: runs on the connection's
// strand (its executor is given, for work that comes back to it) and calls
// reply when the answer is ready.
using HttpLaterHandler = std::function<void(const HttpRequest&, asio::any_io_executor, HttpReply)>;
// Fills the answer to a request the server turned away itself (400, 408,
// 411, 413, 431) before any handler saw it; client is the peer's "address:port".
// Runs on the connection's strand, so it must not block. The connection
// closes after it.
using HttpRefusal =
    std::function<void(int status, const std::string& reason, const std::string& client, HttpResponse*)>;

struct HttpListenerOptions {
    std::string host = "127.0.0.1";
    unsigned short port = 0;              // 0: any free port
    std::shared_ptr<TlsCredentials> tls;  // not null: TLS with these credentials
    HttpHeadLimits head;
    size_t bodyMax = 4096;                    // longest body read; longer: 413
    long headMs = 10000;                      // a whole request head, from the connection or the last answer
    long bodyMs = 10000;                      // the body, from the end of its head
    long writeMs = 10000;                     // an answer to be taken by the peer
    long lingerMs = 1000;                     // after the last answer, for the peer to close
    int maxConnections = 256;                 // more wait to be accepted
    std::vector<std::string> trustedProxies;  // addresses whose X-Forwarded-For is believed
    HttpHandler handle;
    HttpLaterHandler handleLater;  // not null: used instead of handle
    HttpRefusal refuse;            // null: a plain text answer
    // Whether a peer's address may open one more connection now (null:
    // always); a peer refused is answered 429 at once and closed. leave is
    // called when an admitted connection ends.
    std::function<bool(const std::string& address)> admit;
    std::function<void(const std::string& address)> leave;
};

class HttpServer {
public:
    // Serves on io, run by its owner's threads (which must have ended
    // before this is destroyed), or, when io is null, on a context and
    // ioThreads threads of its own. workers: the handlers' pool.
    HttpServer(EventLog& log, asio::io_context* io, int ioThreads = 1, int workers = 2);
    ~HttpServer();  // stops and waits

    // Binds a listener. Returns its number, or -1 with a reason.
    int Listen(const HttpListenerOptions& options, std::string* error);
    unsigned short Port(int listener) const;
    // Accepts on every listener bound so far (call again after binding
    // more); threads of its own start at the first call.
    void Start();
    // SIGINT and SIGTERM stop the server; SIGHUP reloads the listeners'
    // TLS credentials (a broken pair keeps the old one, logged).
    void HandleSignals();
    // Reloads every listener's TLS credentials (what SIGHUP does); a broken
    // pair keeps the old one, logged. From any thread.
    void ReloadCredentials();
    // Stops accepting and closes every connection, from any thread; does not wait.
    void Shutdown();
    // Waits for threads of its own (after Shutdown or a signal).
    void Wait();

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

#endif
