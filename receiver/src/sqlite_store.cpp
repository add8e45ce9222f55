// SQLite storage: one table of registrations, the record's bytes unique, so
// a record is kept once however often it is sent.
#include "sqlite_store.h"

#include <sqlite3.h>

#include "event_log.h"
#include "protocol/record_fields_text.h"
#include "sqlite_transaction.h"
#include "store_schema.h"

// Keeps registrations and their audit trail in one SQLite file, through one connection that the
// public methods of an open store share under one mutex. Open brings the schema up to date before
// it hands out a store, so the other methods rely on its tables being there. StoreBatch prepares
// the write path, looks each record up, inserts the new ones and commits once, and fills in
// results only after that. SetDisclosure and Delete write their audit row in the same transaction
// as the change. Reads of registrations build a StoredRegistration per row, which goes to a
// callback or is copied out.
const StoreDialect SqliteDialect = {.serialKey = "INTEGER PRIMARY KEY AUTOINCREMENT",
                                    .bytes = "BLOB",
                                    .bigInteger = "INTEGER",
                                    .placeholder = "?",
                                    .byteOrder = "",
                                    .columnNames = "SELECT name FROM pragma_table_info('registrations')"};

namespace {

// How long a statement waits for a lock held by another connection, such as a second receiver on
// the same file, before SQLite gives up with a busy error.
const int BusyTimeoutMs = 5000;

// Statements are built only from constant text and the field table's column
// names; every value goes in as a bound parameter.
std::string InsertSql() {
    // The first placeholder is in this text and the loop adds the rest: with 7 values before the
    // fields and 3 fields, i runs from 1 to 9 and the statement gets 10. RETURNING hands the new
    // receipt back as a result row, so Insert needs no second query.
    std::string s = "INSERT INTO registrations (" + InsertColumns() + ") VALUES (?";
    for (int i = 1; i < STORE_INSERT_VALUES_BEFORE_FIELDS + RECORD_FIELD_COUNT; ++i) {
        s += ", ?";
    }
    return s + ") RETURNING receipt";
}

std::string ListSql() {
    return "SELECT " + RegistrationColumns() + " FROM registrations WHERE receipt >= ? ORDER BY receipt";
}

// Finalizes its statement on every way out of a scope. Finalizing null does nothing, so a failed
// prepare needs no handling of its own.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// The blob is fetched before its size, the order SQLite advises, because fetching may convert the
// value and change its length. The explicit length keeps zero bytes inside a record. SQL NULL and
// a zero-length blob both give a null pointer and so an empty string.
std::string Column(sqlite3_stmt* stmt, int index) {
    const void* p = sqlite3_column_blob(stmt, index);
    int n = sqlite3_column_bytes(stmt, index);
    return p == nullptr ? std::string() : std::string(static_cast<const char*>(p), static_cast<size_t>(n));
}

// One row read with RegistrationColumns().
StoredRegistration ReadRow(sqlite3_stmt* stmt) {
    StoredRegistration row;
    row.receipt = static_cast<uint32_t>(sqlite3_column_int64(stmt, 0));
    row.received = Column(stmt, 1);
    row.product = Column(stmt, 2);
    row.peer = Column(stmt, 3);
    row.record = Column(stmt, 4);
    row.disclosure = sqlite3_column_int(stmt, 5);
    // The positions here must follow the column order of RegistrationColumns(). With 3 fields they
    // would be columns 6, 7 and 8, and the source and time of the disclosure columns 9 and 10.
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        row.fields.push_back(Column(stmt, 6 + i));
    }
    row.discloseSource = Column(stmt, 6 + RECORD_FIELD_COUNT);
    row.discloseAt = Column(stmt, 7 + RECORD_FIELD_COUNT);
    return row;
}

// Binds the values in order, so params must be in the order of the placeholders in the query text.
// SQLite counts parameters from 1, hence params[0] goes to index 1. The text is copied by SQLite
// and need not outlive the call.
void Bind(sqlite3_stmt* stmt, const std::vector<SqlValue>& params) {
    for (size_t i = 0; i < params.size(); ++i) {
        int index = static_cast<int>(i + 1);
        if (params[i].isInteger) {
            sqlite3_bind_int64(stmt, index, params[i].integer);
        } else {
            sqlite3_bind_text(stmt, index, params[i].text.c_str(), static_cast<int>(params[i].text.size()),
                              SQLITE_TRANSIENT);
        }
    }
}

}  // namespace

// The order matters: the checkpoint thread is joined and its connection closed first, then the
// prepared statements go, because sqlite3_close refuses to close a connection that still has
// statements.
SqliteStore::~SqliteStore() {
    checkpointer.reset();
    sqlite3_finalize(find);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, bool create, std::string* error) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    // SQLite usually hands back a handle even when opening fails. It holds the error message, so
    // the message is read before the handle is closed; the handle is null only when there was no
    // memory for it.
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        *error = "cannot open the database " + path + ": " +
                 (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    // From here the store owns the connection, so a failure in PrepareSchema closes it when the
    // pointer goes out of scope.
    std::unique_ptr<SqliteStore> store(new SqliteStore(db, path));
    // Set before PrepareSchema, whose transaction may have to wait for another receiver that is
    // opening the same file.
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    if (!store->PrepareSchema(create, error)) {
        *error = "database " + path + ": " + *error;
        return nullptr;
    }
    return store;
}

bool SqliteStore::Exec(const char* sql, std::string* error) { return SqliteExec(db, sql, error); }

// Checks, creates or migrates the schema in one transaction, so that a failure at any step rolls
// back and leaves the tables as they were.
bool SqliteStore::PrepareSchema(bool create, std::string* error) {
    if (!create) {
        // Another program's database is left as it is, not even its journal mode changed.
        Statement probe;
        // The probe is finalized at the end of this block. Left open on its row, it would count as
        // a running read and stop the switch to WAL below.
        if (sqlite3_prepare_v2(db,
                               "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'",
                               -1, &probe.stmt, nullptr) != SQLITE_OK) {
            *error = sqlite3_errmsg(db);
            return false;
        }
        if (sqlite3_step(probe.stmt) != SQLITE_ROW) {
            *error = "not a registration database (no schema_version table)";
            return false;
        }
    }
    // An acknowledged record must survive a crash: full sync at each commit.
    if (!Exec("PRAGMA journal_mode=WAL", error) || !Exec("PRAGMA synchronous=FULL", error)) {
        return false;
    }
    SqliteTransaction t(db, "BEGIN IMMEDIATE", error);
    if (!t.Begun()) {
        return false;
    }
    // Looks for the table again, now holding the write lock. When two receivers create the same
    // file at once, the second waits at BEGIN and then finds the table here instead of creating it
    // a second time.
    Statement check;
    int version = 0;
    bool ok = sqlite3_prepare_v2(
                  db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'", -1,
                  &check.stmt, nullptr) == SQLITE_OK;
    bool exists = ok && sqlite3_step(check.stmt) == SQLITE_ROW;
    if (ok && exists) {
        Statement read;
        ok = sqlite3_prepare_v2(db, "SELECT MAX(version) FROM schema_version", -1, &read.stmt, nullptr) ==
                 SQLITE_OK &&
             sqlite3_step(read.stmt) == SQLITE_ROW;
        if (ok) {
            // MAX over an empty table still gives one row, holding NULL, which reads as 0. Version
            // 0 skips the migration loop and is refused by the check after it.
            version = sqlite3_column_int(read.stmt, 0);
        }
    }
    if (!ok) {
        *error = sqlite3_errmsg(db);
        return false;
    }
    if (!exists && !create) {
        *error = "not a registration database (no schema_version table)";
        return false;
    }
    if (!exists) {
        // A new database starts at the first version and takes every step.
        for (int part = 0; part < STORE_CREATE_PARTS; ++part) {
            if (!Exec(CreateSchemaSql(SqliteDialect, part).c_str(), error)) {
                return false;
            }
        }
        version = 1;
    }
    // Each step leads from version to version + 1. A file at version 1 with STORE_SCHEMA_VERSION
    // at 3 would run steps 1 and 2 and leave the loop at 3. A file newer than this receiver runs
    // none and is refused below.
    for (; version >= 1 && version < STORE_SCHEMA_VERSION; ++version) {
        if (!Exec(MigrationSql(SqliteDialect, version).c_str(), error)) {
            *error = "migrating the schema to version " + std::to_string(version + 1) + ": " + *error;
            return false;
        }
    }
    if (version != STORE_SCHEMA_VERSION) {
        *error = "schema version " + std::to_string(version) + ", this receiver knows version " +
                 std::to_string(STORE_SCHEMA_VERSION);
        return false;
    }
    if (!AddMissingFieldColumns(error)) {
        *error = "adding the record's field columns: " + *error;
        return false;
    }
    return t.Commit(error);
}

bool SqliteStore::AddMissingFieldColumns(std::string* error) {
    std::vector<std::string> present;
    Statement names;
    if (sqlite3_prepare_v2(db, SqliteDialect.columnNames, -1, &names.stmt, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(db);
        return false;
    }
    int rc;
    // The names are read to the end before any column is added, so the table is not altered while
    // its column list is still being read.
    while ((rc = sqlite3_step(names.stmt)) == SQLITE_ROW) {
        present.push_back(Column(names.stmt, 0));
    }
    if (rc != SQLITE_DONE) {
        *error = sqlite3_errmsg(db);
        return false;
    }
    for (const std::string& sql : MissingFieldColumnsSql(present)) {
        if (!Exec(sql.c_str(), error)) {
            return false;
        }
    }
    return true;
}

// Runs at the start of each batch, with the mutex held, and sets up only what is not there yet. A
// store used only for reading therefore starts no checkpoint thread, and after a failed prepare
// the next batch tries again.
bool SqliteStore::PrepareWrites(std::string* error) {
    if (!checkpointer) {
        // The log is copied back by a thread of its own; this connection
        // does so only if the log grows far beyond the usual size.
        std::string ignored;
        // The limit is counted in pages of the log. A failure here is ignored because it changes
        // only when checkpoints happen, not what is stored.
        Exec("PRAGMA wal_autocheckpoint=20000", &ignored);
        checkpointer.reset(new SqliteCheckpointer(path));
    }
    if (find == nullptr && sqlite3_prepare_v3(db, "SELECT receipt FROM registrations WHERE record = ?", -1,
                                              SQLITE_PREPARE_PERSISTENT, &find, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(db);
        return false;
    }
    std::string sql = InsertSql();
    if (insert == nullptr &&
        sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &insert, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

// The receipt of a record already held: 1 and *receipt, 0 when none, -1 on
// an error.
int SqliteStore::Find(const IncomingRecord& record, long long* receipt, std::string* error) {
    sqlite3_reset(find);
    // SQLITE_STATIC makes SQLite use the caller's bytes without a copy. That holds because the
    // bindings are cleared before this method returns.
    sqlite3_bind_blob(find, 1, record.bytes, static_cast<int>(record.length), SQLITE_STATIC);
    int rc = sqlite3_step(find);
    int found = 0;
    if (rc == SQLITE_ROW) {
        *receipt = sqlite3_column_int64(find, 0);
        found = 1;
    } else if (rc != SQLITE_DONE) {
        *error = sqlite3_errmsg(db);
        found = -1;
    }
    // Stepping stops at the first row, so the statement is still running. The reset ends it, and
    // clearing the bindings drops the pointer into the record.
    sqlite3_reset(find);
    sqlite3_clear_bindings(find);
    return found;
}

// Adds a record not held yet; its new receipt in *receipt.
bool SqliteStore::Insert(const IncomingRecord& record, long long* receipt, std::string* error) {
    std::vector<std::string> fields;
    // The texts are made before the statement is touched. A record whose fields cannot be turned
    // into text fails here, and with it the whole batch.
    if (!RecordFieldTexts(record, &fields, error)) {
        return false;
    }
    sqlite3_stmt* statement = insert;
    sqlite3_reset(statement);
    sqlite3_bind_text(statement, 1, record.received.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, record.product.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(statement, 3, record.peer.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_blob(statement, 4, record.bytes, static_cast<int>(record.length), SQLITE_STATIC);
    DisclosureColumns answer = PlayerDisclosure(record.disclosure, record.received);
    sqlite3_bind_int(statement, 5, answer.disclosure);
    sqlite3_bind_text(statement, 6, answer.source.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 7, answer.at.c_str(), -1, SQLITE_TRANSIENT);
    // The fields follow the values bound above, so STORE_INSERT_VALUES_BEFORE_FIELDS has to match
    // the number of those: with 7, field 0 goes to parameter 8. The strings are not copied, and
    // fields must live until the bindings are cleared.
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        sqlite3_bind_text(statement, STORE_INSERT_VALUES_BEFORE_FIELDS + 1 + i, fields[i].c_str(),
                          static_cast<int>(fields[i].size()), SQLITE_STATIC);
    }
    bool ok = sqlite3_step(statement) == SQLITE_ROW;
    if (ok) {
        *receipt = sqlite3_column_int64(statement, 0);
        // The first step gives the row with the receipt, the second must report that the insert is
        // complete. The reset below also matters to the caller, as SQLite refuses to commit while
        // a write statement is still running.
        ok = sqlite3_step(statement) == SQLITE_DONE;
    }
    if (!ok) {
        *error = sqlite3_errmsg(db);
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

// A batch of one. StoreBatch makes one outcome for each record even when it fails, so outcomes[0]
// exists.
StoreOutcome SqliteStore::Store(const IncomingRecord& record) {
    std::vector<StoreOutcome> outcomes;
    StoreBatch({record}, &outcomes);
    return outcomes[0];
}

void SqliteStore::StoreBatch(const std::vector<IncomingRecord>& records,
                             std::vector<StoreOutcome>* outcomes) {
    // Sized before anything can fail, so outcome i belongs to record i on every return.
    outcomes->assign(records.size(), StoreOutcome());
    std::string error;
    std::lock_guard<std::mutex> lock(mutex);
    // Each record is looked up first and added only when new, all in one
    // write transaction with one commit, so that neither a second receiver
    // on the file nor a repeat uses up a receipt number. Nothing counts as
    // stored before the commit has returned; if any step fails, the whole
    // transaction is rolled back and every record of it fails.
    auto failAll = [outcomes](const std::string& why) {
        for (StoreOutcome& o : *outcomes) {
            o.error = why;
        }
    };
    if (!PrepareWrites(&error)) {
        failAll(error);
        return;
    }
    // IMMEDIATE takes the write lock at once, so no other connection can add the same record
    // between the lookup and the insert.
    SqliteTransaction t(db, "BEGIN IMMEDIATE", &error);
    if (!t.Begun()) {
        failAll(error);
        return;
    }
    bool ok = true;
    std::vector<long long> receipts(records.size(), 0);
    std::vector<bool> found(records.size(), false);
    // Stops at the first failure. A lookup sees the rows added earlier in this transaction, so a
    // repeat within the batch is found too: records A, B, A could get receipts 7, 8 and 7, the
    // last one marked as a duplicate.
    for (size_t i = 0; ok && i < records.size(); ++i) {
        int held = Find(records[i], &receipts[i], &error);
        found[i] = held == 1;
        ok = held >= 0 && (held == 1 || Insert(records[i], &receipts[i], &error));
    }
    ok = ok && t.Commit(&error);
    if (!ok) {
        failAll(error);
        return;
    }
    for (size_t i = 0; i < records.size(); ++i) {
        StoreOutcome& o = (*outcomes)[i];
        // Receipts are 32 bits wide outside the database. Without this check 4294967296 would be
        // cast to 0.
        if (receipts[i] < 1 || receipts[i] > 0xFFFFFFFFll) {
            o.error = "receipt numbers are used up";
            continue;
        }
        o.result = found[i] ? STORE_DUPLICATE : STORE_NEW;
        o.receipt = static_cast<uint32_t>(receipts[i]);
    }
}

bool SqliteStore::List(uint32_t fromReceipt, const std::function<bool(const StoredRegistration&)>& each,
                       std::string* error) {
    // The mutex is held while the callback runs, and it is not recursive: each must not call back
    // into this store, and a slow callback holds up storing.
    std::lock_guard<std::mutex> lock(mutex);
    Statement list;
    std::string sql = ListSql();
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &list.stmt, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(db);
        return false;
    }
    sqlite3_bind_int64(list.stmt, 1, fromReceipt);
    int rc;
    while ((rc = sqlite3_step(list.stmt)) == SQLITE_ROW) {
        StoredRegistration row = ReadRow(list.stmt);
        // A callback that returns false ends the listing early, which counts as success.
        if (!each(row)) {
            return true;
        }
    }
    if (rc != SQLITE_DONE) {
        *error = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

bool SqliteStore::Find(const RegistrationFilter& filter,
                       const std::function<bool(const StoredRegistration&)>& each, uint64_t* total,
                       std::string* error) {
    std::lock_guard<std::mutex> lock(mutex);
    // One read transaction, so that the count and the page agree.
    SqliteTransaction t(db, "BEGIN", error);
    if (!t.Begun()) {
        return false;
    }
    bool ok = true;
    // Counting costs a query of its own, so a caller that does not need the total passes null.
    if (total != nullptr) {
        SqlQuery count = BuildCountQuery(filter, SqliteDialect);
        Statement c;
        ok = sqlite3_prepare_v2(db, count.text.c_str(), -1, &c.stmt, nullptr) == SQLITE_OK;
        if (ok) {
            Bind(c.stmt, count.params);
            ok = sqlite3_step(c.stmt) == SQLITE_ROW;
        }
        if (ok) {
            *total = static_cast<uint64_t>(sqlite3_column_int64(c.stmt, 0));
        }
    }
    if (ok) {
        SqlQuery page = BuildFindQuery(filter, SqliteDialect);
        Statement f;
        ok = sqlite3_prepare_v2(db, page.text.c_str(), -1, &f.stmt, nullptr) == SQLITE_OK;
        if (ok) {
            Bind(f.stmt, page.params);
            int rc;
            // The step comes before the callback, so rc stays SQLITE_ROW when the callback stops
            // the loop. That is why both SQLITE_ROW and SQLITE_DONE count as success below.
            while ((rc = sqlite3_step(f.stmt)) == SQLITE_ROW && each(ReadRow(f.stmt))) {
            }
            ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
        }
    }
    // The message is taken before the commit, which would replace it.
    if (!ok) {
        *error = sqlite3_errmsg(db);
    }
    std::string ignored;
    // Nothing was written, so a commit error loses nothing. Both queries are finalized by now, and
    // this ends the read.
    t.Commit(&ignored);
    return ok;
}

// An unknown receipt is no error: the result is true with found false, and out is not touched.
bool SqliteStore::Get(uint32_t receipt, StoredRegistration* out, bool* found, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex);
    *found = false;
    Statement get;
    std::string sql = "SELECT " + RegistrationColumns() + " FROM registrations WHERE receipt = ?";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &get.stmt, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(db);
        return false;
    }
    sqlite3_bind_int64(get.stmt, 1, receipt);
    int rc = sqlite3_step(get.stmt);
    if (rc == SQLITE_ROW) {
        *out = ReadRow(get.stmt);
        *found = true;
        return true;
    }
    if (rc != SQLITE_DONE) {
        *error = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

bool SqliteStore::SetDisclosure(uint32_t receipt, int disclosure, const std::string& actor, bool* found,
                                std::string* error) {
    std::lock_guard<std::mutex> lock(mutex);
    *found = false;
    // The clock is read once, for both the new answer and its audit row.
    const std::string now = UtcNowIso8601();
    DisclosureColumns answer = MakerDisclosure(disclosure, now);
    // The answer and its audit row together, or neither.
    SqliteTransaction t(db, "BEGIN IMMEDIATE", error);
    if (!t.Begun()) {
        return false;
    }
    Statement set;
    Statement audit;
    bool ok =
        sqlite3_prepare_v2(db,
                           "UPDATE registrations SET disclose = ?, disclose_source = ?, disclose_at = ? "
                           "WHERE receipt = ?",
                           -1, &set.stmt, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_int(set.stmt, 1, answer.disclosure);
        sqlite3_bind_text(set.stmt, 2, answer.source.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(set.stmt, 3, answer.at.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(set.stmt, 4, receipt);
        ok = sqlite3_step(set.stmt) == SQLITE_DONE;
    }
    *found = ok && sqlite3_changes(db) > 0;
    // The count of changed rows is taken before the audit insert, which would set it anew. An
    // update counts the rows it matched, so giving the same answer again still adds an audit row.
    // An unknown receipt adds none and returns true with found false.
    if (ok && *found) {
        ok = sqlite3_prepare_v2(
                 db,
                 "INSERT INTO audit (at, actor, action, receipt, detail) VALUES (?, ?, 'disclosure', ?, ?)",
                 -1, &audit.stmt, nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_bind_text(audit.stmt, 1, now.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(audit.stmt, 2, actor.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(audit.stmt, 3, receipt);
            sqlite3_bind_text(audit.stmt, 4, DisclosureWord(answer.disclosure), -1, SQLITE_TRANSIENT);
            ok = sqlite3_step(audit.stmt) == SQLITE_DONE;
        }
    }
    if (!ok) {
        *error = sqlite3_errmsg(db);
        *found = false;
        return false;
    }
    return t.Commit(error);
}

// Reads the audit table alone, so the trail of a deleted registration can still be read. Entries
// come in id order. After an error, out may hold the rows read so far.
bool SqliteStore::AuditTrail(uint32_t receipt, std::vector<AuditEntry>* out, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex);
    out->clear();
    Statement list;
    if (sqlite3_prepare_v2(db,
                           "SELECT at, actor, action, receipt, detail FROM audit WHERE receipt = ? "
                           "ORDER BY id",
                           -1, &list.stmt, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(db);
        return false;
    }
    sqlite3_bind_int64(list.stmt, 1, receipt);
    int rc;
    while ((rc = sqlite3_step(list.stmt)) == SQLITE_ROW) {
        AuditEntry e;
        e.at = Column(list.stmt, 0);
        e.actor = Column(list.stmt, 1);
        e.action = Column(list.stmt, 2);
        e.receipt = static_cast<uint32_t>(sqlite3_column_int64(list.stmt, 3));
        e.detail = Column(list.stmt, 4);
        out->push_back(e);
    }
    if (rc != SQLITE_DONE) {
        *error = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

bool SqliteStore::Delete(uint32_t receipt, const std::string& actor, const std::string& at, bool* found,
                         std::string* error) {
    std::lock_guard<std::mutex> lock(mutex);
    *found = false;
    // The row goes and its audit row comes in one transaction: neither
    // without the other.
    SqliteTransaction t(db, "BEGIN IMMEDIATE", error);
    if (!t.Begun()) {
        return false;
    }
    bool ok = true;
    std::string detail;
    {
        // The row is read first because the audit detail is made from it and it is gone after the
        // delete. This block also finalizes the query, which stops on its row, before the delete
        // runs.
        Statement get;
        std::string sql = "SELECT " + RegistrationColumns() + " FROM registrations WHERE receipt = ?";
        ok = sqlite3_prepare_v2(db, sql.c_str(), -1, &get.stmt, nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_bind_int64(get.stmt, 1, receipt);
            int rc = sqlite3_step(get.stmt);
            ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
            if (rc == SQLITE_ROW) {
                *found = true;
                detail = DeletedDetail(ReadRow(get.stmt));
            }
        }
    }
    if (ok && *found) {
        Statement del;
        Statement audit;
        // Both statements are prepared before either runs, so the delete is not attempted when its
        // audit row cannot be written for want of a statement.
        ok = sqlite3_prepare_v2(db, "DELETE FROM registrations WHERE receipt = ?", -1, &del.stmt, nullptr) ==
                 SQLITE_OK &&
             sqlite3_prepare_v2(
                 db, "INSERT INTO audit (at, actor, action, receipt, detail) VALUES (?, ?, 'delete', ?, ?)",
                 -1, &audit.stmt, nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_bind_int64(del.stmt, 1, receipt);
            sqlite3_bind_text(audit.stmt, 1, at.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(audit.stmt, 2, actor.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(audit.stmt, 3, receipt);
            sqlite3_bind_text(audit.stmt, 4, detail.c_str(), -1, SQLITE_TRANSIENT);
            ok = sqlite3_step(del.stmt) == SQLITE_DONE && sqlite3_step(audit.stmt) == SQLITE_DONE;
        }
    }
    if (!ok) {
        *error = sqlite3_errmsg(db);
        *found = false;
        return false;
    }
    return t.Commit(error);
}
