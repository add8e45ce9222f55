// The receiver started inside the test program on 127.0.0.1 with a port of
// its own choosing, a temporary database and a log file.
#ifndef TALLYFORM_RECEIVER_TESTS_RUNNING_RECEIVER_H
#define TALLYFORM_RECEIVER_TESTS_RUNNING_RECEIVER_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "event_log.h"
#include "receiver_server.h"
#include "registration_store.h"
#include "scratch.h"
#include "store_writer.h"

// Options the tests start from: loopback, any port, one-second timeout.
ServerOptions TestServerOptions();

class RunningReceiver {
public:
    explicit RunningReceiver(const Scratch& folder) : scratch(folder) {}
    ~RunningReceiver() { Stop(); }

    // Opens the database (kept across Stop and Start) and serves on it;
    // store replaces the SQLite database when given.
    bool Start(const ServerOptions& options = TestServerOptions(), RegistrationStore* store = nullptr);
    void Stop();
    unsigned short Port() const { return port; }
    ReceiverServer& Server() { return *server; }

    // Every stored registration, read through a store of its own.
    std::vector<StoredRegistration> Rows() const;
    std::string LogText() const { return ReadWholeFile(LogPath()); }
    // The log once it holds part (see WaitForFileText).
    std::string LogTextWith(const std::string& part) const { return WaitForFileText(LogPath(), part); }
    std::string DatabasePath() const { return scratch.Path("registrations.db"); }
    std::string LogPath() const { return scratch.Path("receiver.log"); }

private:
    const Scratch& scratch;
    std::unique_ptr<RegistrationStore> ownStore;
    std::FILE* logFile = nullptr;
    std::unique_ptr<EventLog> log;
    std::unique_ptr<StoreWriter> writer;
    std::unique_ptr<ReceiverServer> server;
    unsigned short port = 0;
};

#endif
