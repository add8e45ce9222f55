// See sqlite_transaction.h.
#include "sqlite_transaction.h"

#include <sqlite3.h>

// Runs SQL text and builds on that a transaction tied to a scope: the constructor begins it, and
// the destructor sends ROLLBACK only when the begin worked and no COMMIT has.
bool SqliteExec(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        *error = message != nullptr ? message : sqlite3_errmsg(db);
        // SQLite allocated the message, so it is freed here, after its text was copied into error.
        sqlite3_free(message);
        return false;
    }
    return true;
}

SqliteTransaction::SqliteTransaction(sqlite3* database, const char* begin, std::string* error)
    : db(database) {
    begun = SqliteExec(db, begin, error);
}

SqliteTransaction::~SqliteTransaction() {
    if (begun && !done) {
        std::string ignored;
        SqliteExec(db, "ROLLBACK", &ignored);
    }
}

bool SqliteTransaction::Commit(std::string* error) {
    done = begun && SqliteExec(db, "COMMIT", error);
    return done;
}
