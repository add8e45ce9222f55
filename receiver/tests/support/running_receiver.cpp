/*
 * Runs the receiver inside the test process by building its parts in order of dependence: store,
 * log, writer, server. Each part is given earlier ones to work on, so Stop takes the server down
 * first and the store last. Rows looks at the same database file from outside, through a second
 * store.
 */
#include "running_receiver.h"

#include "sqlite_store.h"

ServerOptions TestServerOptions() {
    ServerOptions options;
    options.host = "127.0.0.1";
    // Port 0 leaves the choice to the system; Start reads the real port back from the server.
    options.port = 0;
    options.timeoutMs = 1000;
    options.sessionLimitMs = 10000;
    options.lingerMs = 500;
    options.threads = 2;
    return options;
}

bool RunningReceiver::Start(const ServerOptions& options, RegistrationStore* store) {
    Stop();
    std::string error;
    if (store == nullptr) {
        ownStore = SqliteStore::Open(DatabasePath(), true, &error);
        if (!ownStore) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        store = ownStore.get();
    }
    // Appending keeps the lines of earlier runs when a test stops and starts the receiver.
    logFile = std::fopen(LogPath().c_str(), "a");
    log.reset(new EventLog(logFile));
    writer.reset(new StoreWriter(*store, *log));
    server.reset(new ReceiverServer(options, *writer, *log));
    if (!server->Start(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    port = server->Port();
    return true;
}

void RunningReceiver::Stop() {
    if (server) {
        server->Shutdown();
        server->Wait();
        server.reset();
    }
    writer.reset();
    log.reset();
    // The file is closed only after the log that was handed it is gone.
    if (logFile != nullptr) {
        std::fclose(logFile);
        logFile = nullptr;
    }
    ownStore.reset();
}

std::vector<StoredRegistration> RunningReceiver::Rows() const {
    std::vector<StoredRegistration> rows;
    std::string error;
    std::unique_ptr<SqliteStore> store = SqliteStore::Open(DatabasePath(), true, &error);
    if (store) {
        store->List(
            0,
            [&rows](const StoredRegistration& r) {
                rows.push_back(r);
                return true;
            },
            &error);
    }
    return rows;
}
