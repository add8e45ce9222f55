// A consistent copy of a SQLite registration database, taken while a
// receiver may be storing into it.
#ifndef TALLYFORM_RECEIVER_SQLITE_BACKUP_H
#define TALLYFORM_RECEIVER_SQLITE_BACKUP_H

#include <cstdint>
#include <string>

struct BackupResult {
    uint64_t registrations = 0;  // rows in the copy
    uint64_t highestReceipt = 0;
    int restarts = 0;  // times a write to the source made the copy start over
};

// Copies the database at source to out with SQLite's online backup: a few
// pages at a time with a short pause between, so that the serving receiver
// is never held up; when writes keep making it start over it takes the
// rest in one step (in WAL mode that does not block writers either). The
// copy is written beside out and renamed to it once checked, so out is
// never a half copy. False with a reason; out is then left as it was.
bool BackupSqliteDatabase(const std::string& source, const std::string& out, BackupResult* result,
                          std::string* error);

#endif
