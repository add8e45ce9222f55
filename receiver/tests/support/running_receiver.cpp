#include "running_receiver.h"

#include "sqlite_store.h"

ServerOptions TestServerOptions() {
    ServerOptions options;
    options.host = "127.0.0.1";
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
        ownStore_ = SqliteStore::Open(DatabasePath(), true, &error);
        if (!ownStore_) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        store = ownStore_.get();
    }
    logFile_ = std::fopen(LogPath().c_str(), "a");
    log_.reset(new EventLog(logFile_));
    writer_.reset(new StoreWriter(*store, *log_));
    server_.reset(new ReceiverServer(options, *writer_, *log_));
    if (!server_->Start(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    port_ = server_->Port();
    return true;
}

void RunningReceiver::Stop() {
    if (server_) {
        server_->Shutdown();
        server_->Wait();
        server_.reset();
    }
    writer_.reset();
    log_.reset();
    if (logFile_ != nullptr) {
        std::fclose(logFile_);
        logFile_ = nullptr;
    }
    ownStore_.reset();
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
