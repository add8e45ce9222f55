// One SQLite transaction held by a scope: begun on construction, rolled
// back on leaving the scope unless Commit succeeded.
#ifndef TALLYFORM_RECEIVER_SQLITE_TRANSACTION_H
#define TALLYFORM_RECEIVER_SQLITE_TRANSACTION_H

#include <string>

struct sqlite3;

class SqliteTransaction {
public:
    // begin: "BEGIN" or "BEGIN IMMEDIATE". Begun() tells whether it started;
    // when not, error says why.
    SqliteTransaction(sqlite3* database, const char* begin, std::string* error);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    bool Begun() const { return begun; }
    // Commits; false with error when that failed (the scope's end then
    // rolls back).
    bool Commit(std::string* error);

private:
    sqlite3* db;
    bool begun = false;
    bool done = false;
};

// Runs statements without results; false with SQLite's message in error.
bool SqliteExec(sqlite3* db, const char* sql, std::string* error);

#endif
