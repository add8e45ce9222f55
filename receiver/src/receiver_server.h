// The receiver's network side: listens on one address, serves each
// connection as one session with a timeout on every wait, many at once.
#ifndef TALLYFORM_RECEIVER_RECEIVER_SERVER_H
#define TALLYFORM_RECEIVER_RECEIVER_SERVER_H

#include <memory>
#include <string>

#include "session_machine.h"

class EventLog;
class StoreWriter;

namespace asio {
class io_context;
}

struct ServerOptions {
    std::string host = "127.0.0.1";
    unsigned short port = 7531;    // 0: any free port
    long timeoutMs = 20000;        // longest wait for one whole message
    long logonTimeoutMs = 5000;    // longest wait for the log-on line
    long sessionLimitMs = 120000;  // longest a session may last
    // After a last answer, how long to wait for the peer to close; the
    // session's slot is free meanwhile.
    long lingerMs = 1000;
    int maxSessions = 4096;      // at most what the descriptor limit allows
    int perAddressSessions = 8;  // sessions of one caller at once (peer_address.h); 0: no limit
    int threads = 2;
    bool stopOnSignals = false;  // SIGINT and SIGTERM stop the server
    SessionPolicy policy;
};

class ReceiverServer {
public:
    // Records go to the store through writer, which outlives the server.
    ReceiverServer(const ServerOptions& options, StoreWriter& writer, EventLog& log);
    ~ReceiverServer();  // stops and waits

    // Raises the process's descriptor limit as far as allowed, binds and
    // listens, then serves on the option's threads. False with a reason when
    // the address cannot be used.
    bool Start(std::string* error);
    // The port listened on (the chosen one when the option was 0).
    unsigned short Port() const;
    // Stops accepting, closes every session, from any thread (a signal
    // handler included); does not wait.
    void Shutdown();
    // Stops gracefully, from any thread but the server's own: stops
    // accepting, ends each session that is between two messages at once, lets
    // one inside a message (a record on its way) go on to its end for up to
    // graceMs, then closes whatever is still open. Does not wait for the
    // threads (Wait does).
    void Stop(long graceMs);
    // Waits until the server has stopped (after Shutdown or a signal).
    void Wait();
    // One of the event loops the sessions run on (the first thread's), for
    // other listeners to share: its thread runs until they have stopped too.
    asio::io_context& Context();
    // Sessions served at once at most: the option, or less when the
    // descriptor limit allows fewer (known after Start).
    int MaxSessions() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

#endif
