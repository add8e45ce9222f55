// Copies the write-ahead log of a SQLite database back into the database
// file from a thread and a connection of its own, so that the thread that
// commits records never stops for it (a commit then costs only the log's
// sync). The committing connection keeps a far larger automatic checkpoint
// as a bound on the log should this one fall behind.
#ifndef TALLYFORM_RECEIVER_SQLITE_CHECKPOINTER_H
#define TALLYFORM_RECEIVER_SQLITE_CHECKPOINTER_H

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

class SqliteCheckpointer {
public:
    // Starts on the database file path; does nothing when it cannot open it
    // (the committing connection's own checkpoints then take over).
    explicit SqliteCheckpointer(const std::string& path);
    ~SqliteCheckpointer();  // one last checkpoint, then the thread ends
    SqliteCheckpointer(const SqliteCheckpointer&) = delete;
    SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;

private:
    void Run();

    sqlite3* db = nullptr;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};

#endif
