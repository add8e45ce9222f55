// PostgreSQL storage through libpqxx.
#include "postgres_store.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include <pqxx/pqxx>
#include <sodium.h>

#include "event_log.h"
#include "protocol/record_fields_text.h"
#include "store_schema.h"

struct PgConnection {
    explicit PgConnection(const std::string& uri) : c(uri) {}
    pqxx::connection c;
};

namespace {

// Any two receivers migrating one database at once take turns on this lock.
const long long kSchemaLock = 0x7461'6c6c'7966'6f72ll;   // "tallyfor"

std::string Sha256(const char* bytes, size_t length) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes), length);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

// bytea's hex input form: \x and two hexadecimal digits a byte.
std::string HexBytea(const char* bytes, size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text = "\\x";
    text.reserve(2 + 2 * length);
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        text += kDigits[c >> 4];
        text += kDigits[c & 15];
    }
    return text;
}

StoredRegistration ReadRow(const pqxx::row& row) {
    StoredRegistration r;
    r.receipt = static_cast<uint32_t>(row[0].as<long long>());
    r.received = row[1].as<std::string>();
    r.product = row[2].as<std::string>();
    r.peer = row[3].as<std::string>();
    r.record = pqxx::binarystring(row[4]).str();
    r.disclosure = row[5].as<int>();
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        r.fields.push_back(row[6 + i].as<std::string>());
    }
    r.discloseSource = row[6 + RECORD_FIELD_COUNT].as<std::string>();
    r.discloseAt = row[7 + RECORD_FIELD_COUNT].as<std::string>();
    return r;
}

std::vector<std::string> Texts(const std::vector<SqlValue>& params) {
    std::vector<std::string> texts;
    for (const SqlValue& v : params) {
        texts.push_back(v.isInteger ? std::to_string(v.integer) : v.text);
    }
    return texts;
}

pqxx::result Run(pqxx::transaction_base& t, const SqlQuery& q) {
    std::vector<std::string> texts = Texts(q.params);
    return t.exec_params(q.text, pqxx::prepare::make_dynamic_params(texts));
}

}  // namespace

bool IsPostgresDatabase(const std::string& database) {
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

std::string RedactedDatabase(const std::string& database) {
    if (!IsPostgresDatabase(database)) {
        return database;
    }
    // postgresql://user:password@host/... : the password goes.
    size_t scheme = database.find("://") + 3;
    size_t at = database.find('@', scheme);
    size_t colon = database.find(':', scheme);
    std::string out = database;
    if (at != std::string::npos && colon != std::string::npos && colon < at) {
        out = database.substr(0, colon + 1) + "***" + database.substr(at);
    }
    size_t query = out.find("password=");
    if (query != std::string::npos) {
        size_t end = out.find('&', query);
        out = out.substr(0, query) + "password=***" + (end == std::string::npos ? "" : out.substr(end));
    }
    return out;
}

class PostgresStore::Lease {
public:
    explicit Lease(PostgresStore& store) : store_(store) {}
    ~Lease() { Return(); }

    // A connection: an idle one, a new one while under the limit, or one
    // that another thread gives back.
    PgConnection& Take() {
        std::unique_lock<std::mutex> lock(store_.mutex_);
        store_.available_.wait(lock, [this] { return !store_.idle_.empty() || store_.open_ < store_.limit_; });
        if (!store_.idle_.empty()) {
            connection_ = std::move(store_.idle_.back());
            store_.idle_.pop_back();
        } else {
            ++store_.open_;
            lock.unlock();
            try {
                connection_.reset(new PgConnection(store_.uri_));
                connection_->c.set_client_encoding("UTF8");
            } catch (...) {
                Drop();
                throw;
            }
        }
        return *connection_;
    }
    // The connection is broken: close it instead of pooling it.
    void Drop() {
        connection_.reset();
        std::lock_guard<std::mutex> lock(store_.mutex_);
        --store_.open_;
        store_.available_.notify_one();
    }

private:
    void Return() {
        if (connection_) {
            std::lock_guard<std::mutex> lock(store_.mutex_);
            store_.idle_.push_back(std::move(connection_));
            store_.available_.notify_one();
        }
    }

    PostgresStore& store_;
    std::unique_ptr<PgConnection> connection_;
};

PostgresStore::PostgresStore(const std::string& uri, int connections) : uri_(uri), limit_(connections) {}

PostgresStore::~PostgresStore() {}

bool PostgresStore::WithConnection(const std::function<void(PgConnection&)>& work,
                                   std::string* error) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        Lease lease(*this);
        try {
            work(lease.Take());
            return true;
        } catch (const pqxx::broken_connection& e) {
            lease.Drop();
            *error = e.what();
        } catch (const std::exception& e) {
            *error = e.what();
            return false;
        }
    }
    return false;
}

std::unique_ptr<PostgresStore> PostgresStore::Open(const std::string& uri, int connections,
                                                   std::string* error) {
    if (sodium_init() < 0) {
        *error = "the hash library could not start";
        return nullptr;
    }
    std::unique_ptr<PostgresStore> store(new PostgresStore(uri, connections < 1 ? 1 : connections));
    if (!store->PrepareSchema(error)) {
        *error = "database " + RedactedDatabase(uri) + ": " + *error;
        return nullptr;
    }
    return store;
}

bool PostgresStore::PrepareSchema(std::string* error) {
    std::string problem;
    bool ok = WithConnection([&](PgConnection& pc) {
        pqxx::connection& c = pc.c;
        pqxx::work t(c);
        t.exec_params("SELECT pg_advisory_xact_lock($1)", kSchemaLock);
        bool exists = !t.exec("SELECT 1 FROM information_schema.tables "
                              "WHERE table_schema = current_schema() AND table_name = 'schema_version'")
                           .empty();
        int version = 1;
        if (!exists) {
            for (int part = 0; part < STORE_CREATE_PARTS; ++part) {
                t.exec(CreateSchemaSql(kPostgresDialect, part));
            }
        } else {
            pqxx::row r = t.exec1("SELECT MAX(version) FROM schema_version");
            version = r[0].is_null() ? 0 : r[0].as<int>();
        }
        for (; version >= 1 && version < STORE_SCHEMA_VERSION; ++version) {
            t.exec(MigrationSql(kPostgresDialect, version));
        }
        if (version != STORE_SCHEMA_VERSION) {
            problem = "schema version " + std::to_string(version) + ", this receiver knows version " +
                      std::to_string(STORE_SCHEMA_VERSION);
            return;   // the transaction rolls back
        }
        t.commit();
    }, error);
    if (ok && !problem.empty()) {
        *error = problem;
        return false;
    }
    return ok;
}

StoreOutcome PostgresStore::Store(const IncomingRecord& record) {
    std::vector<StoreOutcome> outcomes;
    StoreBatch({record}, &outcomes);
    return outcomes[0];
}

int PostgresStore::ConcurrentBatches() const {
    // A few transactions at once: one is sent while another commits, and
    // the server syncs their commits together. Leaves connections for
    // readers.
    return limit_ > 2 ? std::min(limit_ - 2, 4) : 1;
}

void PostgresStore::StoreBatch(const std::vector<IncomingRecord>& records,
                               std::vector<StoreOutcome>* outcomes) {
    outcomes->assign(records.size(), StoreOutcome());
    // Rows go in in the order of their bytes, so that two batches holding
    // the same records at once wait for each other in one order and never
    // deadlock; copies of the same bytes keep the order they came in, so
    // the first one's answer is the one stored.
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&records](size_t a, size_t b) {
        const IncomingRecord& x = records[a];
        const IncomingRecord& y = records[b];
        int c = std::memcmp(x.bytes, y.bytes, std::min(x.length, y.length));
        return c != 0 ? c < 0 : x.length < y.length;
    });
    // Every record of the batch goes in with one multi-row INSERT in one
    // transaction: one round trip and one commit for all of them. The
    // record's bytes travel as bytea's hex text, so every value is text.
    std::vector<size_t> sent;   // index in records of each row of the INSERT
    std::vector<std::string> params;
    // Per row: the four columns of its arrival, the player's answer with its
    // source and time, then the record's fields.
    const int kPerRow = STORE_INSERT_VALUES_BEFORE_FIELDS + RECORD_FIELD_COUNT;
    std::string sql = "INSERT INTO registrations (" + InsertColumns() + ") VALUES ";
    for (size_t r : order) {
        const IncomingRecord& record = records[r];
        std::vector<std::string> fields;
        if (!RecordFieldTexts(record, &fields, &(*outcomes)[r].error)) {
            continue;
        }
        sql += sent.empty() ? "(" : ", (";
        for (int i = 0; i < kPerRow; ++i) {
            sql += (i == 0 ? "$" : ", $") + std::to_string(params.size() + 1 + i);
        }
        sql += ")";
        params.push_back(record.received);
        params.push_back(record.product);
        params.push_back(record.peer);
        params.push_back(HexBytea(record.bytes, record.length));
        DisclosureColumns answer = PlayerDisclosure(record.disclosure, record.received);
        params.push_back(std::to_string(answer.disclosure));
        params.push_back(answer.source);
        params.push_back(answer.at);
        params.insert(params.end(), fields.begin(), fields.end());
        sent.push_back(r);
    }
    if (sent.empty()) {
        return;
    }
    // Each new row comes back with the SHA-256 of its bytes (not the bytes
    // themselves), to tell which record it is.
    sql += " ON CONFLICT (record) DO NOTHING RETURNING receipt, sha256(record)";
    std::vector<long long> receipts;
    std::vector<bool> isNew;
    std::string error;
    bool ok = WithConnection([&](PgConnection& pc) {
        receipts.assign(sent.size(), 0);
        isNew.assign(sent.size(), false);
        // The INSERT is a transaction of its own (autocommit): one round
        // trip, and its answer comes only once the server has synced its
        // commit. A record it did not insert is held already, committed:
        // the INSERT waited for any concurrent one that held it.
        pqxx::nontransaction t(pc.c);
        std::unordered_map<std::string, long long> inserted;
        for (const pqxx::row& row : t.exec_params(sql, pqxx::prepare::make_dynamic_params(params))) {
            inserted[pqxx::binarystring(row[1]).str()] = row[0].as<long long>();   // by digest
        }
        for (size_t k = 0; k < sent.size(); ++k) {
            const IncomingRecord& record = records[sent[k]];
            auto it = inserted.find(Sha256(record.bytes, record.length));
            if (it != inserted.end() && it->second > 0) {
                receipts[k] = it->second;
                isNew[k] = true;
                it->second = -it->second;   // a second copy in this batch is a duplicate
            } else if (it != inserted.end()) {
                receipts[k] = -it->second;
            } else {
                // Stored before, by this receiver or another: its receipt.
                pqxx::result found = t.exec_params("SELECT receipt FROM registrations WHERE record = $1",
                                                   params[k * kPerRow + 3]);
                receipts[k] = found.empty() ? 0 : found[0][0].as<long long>();
            }
        }
    }, &error);
    for (size_t k = 0; k < sent.size(); ++k) {
        StoreOutcome& o = (*outcomes)[sent[k]];
        if (!ok) {
            o.error = error;
        } else if (receipts[k] == 0) {
            o.error = "the record was neither stored nor found";
        } else if (receipts[k] < 1 || receipts[k] > 0xFFFFFFFFll) {
            o.error = "receipt numbers are used up";
        } else {
            o.result = isNew[k] ? STORE_NEW : STORE_DUPLICATE;
            o.receipt = static_cast<uint32_t>(receipts[k]);
        }
    }
}

bool PostgresStore::List(uint32_t fromReceipt,
                         const std::function<bool(const StoredRegistration&)>& each,
                         std::string* error) {
    // Read in pages by receipt, so that a large table is never held whole.
    const long long kPage = 500;
    long long next = fromReceipt;
    for (;;) {
        std::vector<StoredRegistration> rows;
        bool ok = WithConnection([&](PgConnection& pc) {
        pqxx::connection& c = pc.c;
            pqxx::read_transaction t(c);
            pqxx::result r = t.exec_params("SELECT " + RegistrationColumns() +
                                               " FROM registrations WHERE receipt >= $1 ORDER BY receipt LIMIT $2",
                                           next, kPage);
            for (const pqxx::row& row : r) {
                rows.push_back(ReadRow(row));
            }
        }, error);
        if (!ok) {
            return false;
        }
        for (const StoredRegistration& r : rows) {
            if (!each(r)) {
                return true;
            }
            next = static_cast<long long>(r.receipt) + 1;
        }
        if (static_cast<long long>(rows.size()) < kPage) {
            return true;
        }
    }
}

bool PostgresStore::Find(const RegistrationFilter& filter,
                         const std::function<bool(const StoredRegistration&)>& each, uint64_t* total,
                         std::string* error) {
    std::vector<StoredRegistration> rows;
    bool ok = WithConnection([&](PgConnection& pc) {
        pqxx::connection& c = pc.c;
        // One snapshot, so that the count and the page agree.
        pqxx::transaction<pqxx::repeatable_read, pqxx::read_only> t(c);
        if (total != nullptr) {
            *total = Run(t, BuildCountQuery(filter, kPostgresDialect))[0][0].as<unsigned long long>();
        }
        for (const pqxx::row& row : Run(t, BuildFindQuery(filter, kPostgresDialect))) {
            rows.push_back(ReadRow(row));
        }
    }, error);
    if (!ok) {
        return false;
    }
    for (const StoredRegistration& r : rows) {
        if (!each(r)) {
            break;
        }
    }
    return true;
}

bool PostgresStore::Get(uint32_t receipt, StoredRegistration* out, bool* found, std::string* error) {
    *found = false;
    return WithConnection([&](PgConnection& pc) {
        pqxx::connection& c = pc.c;
        pqxx::read_transaction t(c);
        pqxx::result r = t.exec_params("SELECT " + RegistrationColumns() + " FROM registrations WHERE receipt = $1",
                                       static_cast<long long>(receipt));
        if (!r.empty()) {
            *out = ReadRow(r[0]);
            *found = true;
        }
    }, error);
}

bool PostgresStore::SetDisclosure(uint32_t receipt, int disclosure, const std::string& actor, bool* found,
                                  std::string* error) {
    *found = false;
    const std::string now = UtcNowIso8601();
    DisclosureColumns answer = MakerDisclosure(disclosure, now);
    return WithConnection([&](PgConnection& pc) {
        pqxx::connection& c = pc.c;
        // The answer and its audit row together, or neither.
        pqxx::work t(c);
        pqxx::result r = t.exec_params(
            "UPDATE registrations SET disclose = $1, disclose_source = $2, disclose_at = $3 WHERE receipt = $4",
            answer.disclosure, answer.source, answer.at, static_cast<long long>(receipt));
        *found = r.affected_rows() > 0;
        if (*found) {
            t.exec_params("INSERT INTO audit (at, actor, action, receipt, detail) VALUES ($1, $2, 'disclosure', $3, $4)",
                          now, actor, static_cast<long long>(receipt),
                          std::string(DisclosureWord(answer.disclosure)));
        }
        t.commit();
    }, error);
}

bool PostgresStore::AuditTrail(uint32_t receipt, std::vector<AuditEntry>* out, std::string* error) {
    out->clear();
    return WithConnection([&](PgConnection& pc) {
        pqxx::connection& c = pc.c;
        out->clear();   // a second try starts afresh
        pqxx::read_transaction t(c);
        pqxx::result r = t.exec_params("SELECT at, actor, action, receipt, detail FROM audit WHERE receipt = $1 "
                                       "ORDER BY id", static_cast<long long>(receipt));
        for (const pqxx::row& row : r) {
            AuditEntry e;
            e.at = row[0].as<std::string>();
            e.actor = row[1].as<std::string>();
            e.action = row[2].as<std::string>();
            e.receipt = static_cast<uint32_t>(row[3].as<long long>());
            e.detail = row[4].as<std::string>();
            out->push_back(e);
        }
    }, error);
}

bool PostgresStore::Delete(uint32_t receipt, const std::string& actor, const std::string& at, bool* found,
                           std::string* error) {
    *found = false;
    return WithConnection([&](PgConnection& pc) {
        pqxx::connection& c = pc.c;
        pqxx::work t(c);
        // The row goes and its audit row comes in one transaction.
        pqxx::result r = t.exec_params("DELETE FROM registrations WHERE receipt = $1 RETURNING " +
                                           RegistrationColumns(),
                                       static_cast<long long>(receipt));
        *found = !r.empty();
        if (*found) {
            t.exec_params("INSERT INTO audit (at, actor, action, receipt, detail) VALUES ($1, $2, 'delete', $3, $4)",
                          at, actor, static_cast<long long>(receipt), DeletedDetail(ReadRow(r[0])));
        }
        t.commit();
    }, error);
}
