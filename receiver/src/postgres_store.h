// Registrations in a PostgreSQL database, so that several receivers share
// one: the same table as with SQLite, the record's bytes kept once by a
// unique constraint, every value a bound parameter.
#ifndef TALLYFORM_RECEIVER_POSTGRES_STORE_H
#define TALLYFORM_RECEIVER_POSTGRES_STORE_H

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "registration_store.h"
#include "store_schema.h"

struct PgConnection;  // one database connection (libpqxx's)

// PostgreSQL's words for the schema; text is ordered by its bytes (COLLATE "C").
extern const StoreDialect PostgresDialect;

// Whether a database setting names a PostgreSQL database
// (postgresql://... or postgres://...).
bool IsPostgresDatabase(const std::string& database);
// The setting with any password in it replaced by ***, for the log.
std::string RedactedDatabase(const std::string& database);

class PostgresStore : public RegistrationStore {
public:
    ~PostgresStore() override;
    // Connects, creates or migrates the schema. connections: how many
    // statements may run at once.
    static std::unique_ptr<PostgresStore> Open(const std::string& uri, int connections, std::string* error);

    StoreOutcome Store(const IncomingRecord& record) override;
    void StoreBatch(const std::vector<IncomingRecord>& records, std::vector<StoreOutcome>* outcomes) override;
    int ConcurrentBatches() const override;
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
    class Lease;
    PostgresStore(const std::string& connectionUri, int connections);
    bool PrepareSchema(std::string* error);
    // Runs work on a pooled connection; a broken connection is dropped and
    // the work tried once more on a new one. False with error.
    bool WithConnection(const std::function<void(PgConnection&)>& work, std::string* error);

    std::string uri;
    int limit;
    int open = 0;
    std::mutex mutex;
    std::condition_variable available;
    std::vector<std::unique_ptr<PgConnection>> idle;
};

#endif
