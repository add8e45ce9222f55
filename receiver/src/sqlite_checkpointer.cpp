// A passive checkpoint every little while: it copies what it can without
// blocking the writer or any reader.
#include "sqlite_checkpointer.h"

#include <chrono>

#include <sqlite3.h>

namespace {

const int IntervalMs = 100;
const int BusyTimeoutMs = 5000;

}  // namespace

SqliteCheckpointer::SqliteCheckpointer(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
        return;
    }
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    // This connection never commits, but its checkpoints sync like a commit.
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    thread = std::thread([this] { Run(); });
}

SqliteCheckpointer::~SqliteCheckpointer() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        wake.notify_one();
    }
    if (thread.joinable()) {
        thread.join();
    }
    sqlite3_close(db);
}

void SqliteCheckpointer::Run() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        wake.wait_for(lock, std::chrono::milliseconds(IntervalMs));
        lock.unlock();
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
}
