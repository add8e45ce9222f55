// Choosing the database engine.
#include "store_open.h"

#include "postgres_store.h"
#include "sqlite_store.h"

// Picks the engine from the setting's text; connections reaches only PostgreSQL, create only
// SQLite, and the engine's result is returned unchanged.
std::unique_ptr<RegistrationStore> OpenRegistrationStore(const std::string& database, bool create,
                                                         int connections, std::string* error) {
    if (IsPostgresDatabase(database)) {
        return PostgresStore::Open(database, connections, error);
    }
    return SqliteStore::Open(database, create, error);
}
