// The online backup of a SQLite registration database.
#include "sqlite_backup.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

const int BACKUP_STEP_PAGES = 64;         // 256 KiB of 4 KiB pages a step
const int BACKUP_PAUSE_MS = 2;            // between steps: the writer gets the lock meanwhile
const int BACKUP_RESTARTS_MAX = 3;        // then the rest is copied in one step
const int BACKUP_BUSY_TIMEOUT_MS = 5000;  // each step waits this long for a lock
const int BACKUP_BUSY_STEPS_MAX = 6;      // steps in a row that found it locked: then it gives up

struct Database {
    sqlite3* db = nullptr;
    ~Database() { sqlite3_close(db); }
};

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

bool Open(const std::string& path, int flags, Database* d, std::string* error) {
    if (sqlite3_open_v2(path.c_str(), &d->db, flags, nullptr) != SQLITE_OK) {
        *error = "cannot open " + path + ": " + (d->db != nullptr ? sqlite3_errmsg(d->db) : "out of memory");
        return false;
    }
    sqlite3_busy_timeout(d->db, BACKUP_BUSY_TIMEOUT_MS);
    return true;
}

// The first column of the first row of sql, as text; false on an error.
bool QueryText(sqlite3* db, const char* sql, std::string* value, std::string* error) {
    Statement s;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(s.stmt);
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        *error = sqlite3_errmsg(db);
        return false;
    }
    const unsigned char* text = rc == SQLITE_ROW ? sqlite3_column_text(s.stmt, 0) : nullptr;
    *value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    return true;
}

// Whether two paths name one file (the copy must not overwrite its source).
bool SameFile(const std::string& a, const std::string& b) {
    char ra[PATH_MAX];
    char rb[PATH_MAX];
    return realpath(a.c_str(), ra) != nullptr && realpath(b.c_str(), rb) != nullptr &&
           std::strcmp(ra, rb) == 0;
}

// The folder of a path, for syncing the rename into it.
std::string Folder(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool Copy(sqlite3* from, sqlite3* to, BackupResult* result, std::string* error) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (backup == nullptr) {
        *error = sqlite3_errmsg(to);
        return false;
    }
    int rc;
    int lastRemaining = INT_MAX;
    int busySteps = 0;
    for (;;) {
        bool oneStep = result->restarts >= BACKUP_RESTARTS_MAX;
        rc = sqlite3_backup_step(backup, oneStep ? -1 : BACKUP_STEP_PAGES);
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) {
            break;
        }
        busySteps = rc == SQLITE_OK ? 0 : busySteps + 1;
        if (busySteps >= BACKUP_BUSY_STEPS_MAX) {
            break;  // another program holds the database locked all along
        }
        int remaining = sqlite3_backup_remaining(backup);
        if (rc == SQLITE_OK && remaining > lastRemaining) {
            ++result->restarts;  // the source changed under the copy: it began again
        }
        lastRemaining = remaining;
        std::this_thread::sleep_for(std::chrono::milliseconds(BACKUP_PAUSE_MS));
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        *error = sqlite3_errstr(rc);
        return false;
    }
    return true;
}

}  // namespace

bool BackupSqliteDatabase(const std::string& source, const std::string& out, BackupResult* result,
                          std::string* error) {
    *result = BackupResult();
    if (SameFile(source, out)) {
        *error = "the copy would overwrite the database itself";
        return false;
    }
    Database from;
    if (!Open(source, SQLITE_OPEN_READWRITE, &from, error)) {
        return false;
    }
    std::string name;
    if (!QueryText(from.db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'",
                   &name, error)) {
        *error = source + ": " + *error;
        return false;
    }
    if (name.empty()) {
        *error = source + " is not a registration database (no schema_version table)";
        return false;
    }
    std::string partial = out + ".partial";
    std::remove(partial.c_str());
    bool ok;
    {
        Database to;
        ok = Open(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &to, error) &&
             Copy(from.db, to.db, result, error);
        std::string check;
        std::string count;
        std::string highest;
        if (ok &&
            (!QueryText(to.db, "PRAGMA quick_check", &check, error) ||
             !QueryText(to.db, "SELECT COUNT(*) FROM registrations", &count, error) ||
             !QueryText(to.db, "SELECT COALESCE(MAX(receipt), 0) FROM registrations", &highest, error))) {
            ok = false;
        } else if (ok && check != "ok") {
            *error = "the copy fails its check: " + check;
            ok = false;
        }
        if (ok) {
            result->registrations = std::strtoull(count.c_str(), nullptr, 10);
            result->highestReceipt = std::strtoull(highest.c_str(), nullptr, 10);
        }
    }
    // The copy's journal files are gone once it is closed; what is left is
    // the one file, synced before it takes the name.
    if (ok) {
        int fd = ::open(partial.c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        if (!ok) {
            *error = "cannot sync " + partial + ": " + std::strerror(errno);
        }
    }
    if (ok && std::rename(partial.c_str(), out.c_str()) != 0) {
        *error = "cannot rename the copy to " + out + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        std::remove(partial.c_str());
        std::remove((partial + "-journal").c_str());
        std::remove((partial + "-wal").c_str());
        std::remove((partial + "-shm").c_str());
        return false;
    }
    int dir = ::open(Folder(out).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
