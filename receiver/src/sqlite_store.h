// Registrations in one SQLite database file (WAL mode).
#ifndef TALLYFORM_RECEIVER_SQLITE_STORE_H
#define TALLYFORM_RECEIVER_SQLITE_STORE_H

#include <memory>
#include <mutex>
#include <string>

#include "registration_store.h"
#include "sqlite_checkpointer.h"
#include "store_schema.h"

struct sqlite3;
struct sqlite3_stmt;

// SQLite's words for the schema; it compares text by its bytes already.
extern const StoreDialect SqliteDialect;

class SqliteStore : public RegistrationStore {
public:
    ~SqliteStore() override;
    // Opens (create: and creates) the database and its schema.
    static std::unique_ptr<SqliteStore> Open(const std::string& path, bool create, std::string* error);

    StoreOutcome Store(const IncomingRecord& record) override;
    void StoreBatch(const std::vector<IncomingRecord>& records, std::vector<StoreOutcome>* outcomes) override;
    bool List(uint32_t fromReceipt, const std::function<bool(const StoredRegistration&)>& each,
              std::string* error) override;
    bool Find(const RegistrationFilter& filter, const std::function<bool(const StoredRegistration&)>& each,
              uint64_t* total, std::string* error) override;
    bool Get(uint32_t receipt, StoredRegistration* out, bool* found, std::string* error) override;
    bool SetDisclosure(uint32_t receipt, int disclosure, const std::string& actor, bool* found,
                       std::string* error) override;
    bool AuditTrail(uint32_t receipt, std::vector<AuditEntry>* out, std::string* error) override;
    bool Delete(uint32_t receipt, const std::string& actor, const std::string& at, bool* found,
                std::string* error) override;

private:
    SqliteStore(sqlite3* opened, const std::string& filePath) : db(opened), path(filePath) {}
    bool Exec(const char* sql, std::string* error);
    bool PrepareSchema(bool create, std::string* error);
    // Within PrepareSchema's transaction: each field column the table lacks.
    bool AddMissingFieldColumns(std::string* error);
    int Find(const IncomingRecord& record, long long* receipt, std::string* error);
    bool Insert(const IncomingRecord& record, long long* receipt, std::string* error);
    bool PrepareWrites(std::string* error);

    sqlite3* db;
    std::string path;
    std::unique_ptr<SqliteCheckpointer> checkpointer;  // started with the write path
    // The write path's statements, prepared once on first use.
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* insert = nullptr;
    std::mutex mutex;
};

#endif
