// What every registration store promises, held against each engine: SQLite
// on a scratch file, and PostgreSQL on the server whose URL
// TALLYFORM_TEST_POSTGRES gives (scripts/store_contract_test.py starts a
// private one and runs this program with it).
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "postgres_store.h"
#include "protocol/record_fields_text.h"
#include "registration_store.h"
#include "sample_record.h"
#include "scratch.h"
#include "sqlite_store.h"
#include "store_schema.h"

namespace {

// Runs one set of tests against SQLite and PostgreSQL, with the engine as the test parameter. A
// test opens a store through the fixture, drives it through the RegistrationStore interface and
// checks outcomes, rows and audit entries against fixed receipts and sample records. The fixture
// can also reach the same database with plain SQL, past the store, to build an old schema, drop a
// column or read the catalog. SetUp has to run first: it fills either path or url, and Open, Exec
// and QueryText choose between them by the same parameter. Tests close their store before they
// alter the schema underneath it.
enum Engine { ENGINE_SQLITE, ENGINE_POSTGRES };

class StoreContract : public ::testing::TestWithParam<Engine> {
protected:
    // GTEST_SKIP returns from here, and GoogleTest then leaves out the test body, so a run without
    // a server reports skipped tests and not failures.
    void SetUp() override {
        if (GetParam() == ENGINE_POSTGRES) {
            const char* serverUrl = std::getenv("TALLYFORM_TEST_POSTGRES");
            // A variable that is set but empty counts the same as one that is not set.
            if (serverUrl == nullptr || *serverUrl == '\0') {
                GTEST_SKIP() << "PostgreSQL not tested: TALLYFORM_TEST_POSTGRES names no server "
                                "(run through the store_contract_test script, which starts one)";
            }
            // Must come before Exec, which connects through url.
            url = serverUrl;
            // Every test starts from an empty database.
            Exec("DROP TABLE IF EXISTS audit, registrations, schema_version");
        } else {
            path = scratch.Path("contract.db");
        }
    }

    const StoreDialect& Dialect() const {
        return GetParam() == ENGINE_POSTGRES ? PostgresDialect : SqliteDialect;
    }

    // A failed open is reported here without ending the test, because a fatal assertion cannot be
    // used in a function that returns a value. The caller gets null and has to ASSERT on it before
    // using the store.
    std::unique_ptr<RegistrationStore> Open() {
        std::string error;
        std::unique_ptr<RegistrationStore> store;
        if (GetParam() == ENGINE_POSTGRES) {
            store = PostgresStore::Open(url, 4, &error);
        } else {
            store = SqliteStore::Open(path, true, &error);
        }
        EXPECT_TRUE(store) << error;
        return store;
    }

    // Runs statements on the database directly, past the store.
    void Exec(const std::string& sql) {
        if (GetParam() == ENGINE_POSTGRES) {
            pqxx::connection c(url);
            // A nontransaction opens no transaction block, so the changes stay without a commit
            // call.
            pqxx::nontransaction t(c);
            t.exec(sql);
            return;
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
        char* message = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        // The text belongs to SQLite and is null when the statements succeeded, so it is copied
        // before sqlite3_free.
        std::string why = message != nullptr ? message : "";
        sqlite3_free(message);
        sqlite3_close(db);
        // Checked only after the handle is closed, so a failing statement does not leave the
        // database open. The fatal assertion ends this function alone; the calling test runs on,
        // marked as failed.
        ASSERT_EQ(SQLITE_OK, rc) << why << "\n" << sql;
    }

    // The first column of the first row a query gives, as text.
    std::string QueryText(const std::string& sql) {
        if (GetParam() == ENGINE_POSTGRES) {
            pqxx::connection c(url);
            pqxx::nontransaction t(c);
            // exec1 throws unless the query gives exactly one row.
            return t.exec1(sql)[0].as<std::string>();
        }
        sqlite3* db = nullptr;
        sqlite3_stmt* stmt = nullptr;
        std::string text;
        // EXPECT and not ASSERT, since this function returns a string.
        EXPECT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
        EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr)) << sqlite3_errmsg(db);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char* p = sqlite3_column_text(stmt, 0);
            // The column text is owned by the statement, so it is copied before the finalize. NULL
            // and a query without rows both come back as an empty string.
            text = p != nullptr ? reinterpret_cast<const char*>(p) : "";
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return text;
    }

    // What changes whenever the registrations table's columns change.
    std::string SchemaMark() {
        return QueryText(GetParam() == ENGINE_POSTGRES
                             ? "SELECT string_agg(attname || ' ' || xmin::text, ', ' ORDER BY attnum) "
                               "FROM pg_attribute WHERE attrelid = 'registrations'::regclass AND attnum > 0"
                             : "PRAGMA schema_version");
    }

    // A database left at version `version` by an older receiver, holding
    // one registration with the given answer (version 2 on).
    void MakeOldDatabase(int version) {
        // The script creates the first version's tables, inserts the row, and only then applies
        // the migrations one by one, so they run over a table that already holds data.
        std::string sql;
        for (int part = 0; part < STORE_CREATE_PARTS; ++part) {
            sql += CreateSchemaSql(Dialect(), part) + "; ";
        }
        // No comma stands between record and FieldColumns(), so that text has to bring its own
        // leading comma. The values below must follow the same column order.
        std::string insert = "INSERT INTO registrations (received, product, peer, record" + FieldColumns() +
                             ") VALUES ('2026-01-02T03:04:05Z', 'DMO', '127.0.0.1:1', 'old-line'";
        for (const std::string& v : SampleFields("-old")) {
            insert += ", '" + v + "'";  // the sample holds no quote
        }
        sql += insert + "); ";
        // Version 1 runs no step here; version 3 would run the steps from 1 and from 2.
        for (int from = 1; from < version; ++from) {
            sql += MigrationSql(Dialect(), from) + "; ";
        }
        // The disclose column can be filled from version 2 on. The 2 written here is what the
        // migration test expects to read back as DISCLOSURE_NO.
        if (version >= 2) {
            sql += "UPDATE registrations SET disclose = 2; ";
        }
        Exec(sql);
    }

    // The record is built from the line's data pointer and size, so callers keep each line in a
    // named string that outlives the store call, and never pass a temporary.
    static IncomingRecord Incoming(const std::string& line, const char* received, int disclosure) {
        IncomingRecord in{line.data(), line.size(), "DMO", "127.0.0.1:4000", received};
        in.disclosure = disclosure;
        return in;
    }

    // Gathers the listed rows into a vector; the callback returns true so that the listing goes
    // on. The bound is inclusive: with receipts 1 and 2 stored, a from of 2 gives one row.
    static std::vector<StoredRegistration> All(RegistrationStore& store, uint32_t from = 0) {
        std::vector<StoredRegistration> rows;
        std::string error;
        EXPECT_TRUE(store.List(
            from,
            [&rows](const StoredRegistration& r) {
                rows.push_back(r);
                return true;
            },
            &error))
            << error;
        return rows;
    }

    // Supplies the paths of the database files; only the SQLite runs ask it for one.
    Scratch scratch;
    // Filled for SQLite only. The migration test points it at a new file for each version.
    std::string path;
    // Filled for PostgreSQL only.
    std::string url;
};

TEST_P(StoreContract, KeepsEachRecordOnceAndReadsItBackExactly) {
    std::unique_ptr<RegistrationStore> store = Open();
    ASSERT_TRUE(store);
    std::string a = SampleRecord("-a");
    std::string b = SampleRecord("-b");
    StoreOutcome first = store->Store(Incoming(a, "2026-12-24T00:00:01Z", DISCLOSURE_YES));
    StoreOutcome second = store->Store(Incoming(b, "2026-12-24T00:00:02Z", DISCLOSURE_UNKNOWN));
    // The same line with a later time and another answer. The line alone decides what is a repeat,
    // so this returns receipt 1 again.
    StoreOutcome again = store->Store(Incoming(a, "2026-12-25T00:00:00Z", DISCLOSURE_NO));
    ASSERT_EQ(STORE_NEW, first.result) << first.error;
    ASSERT_EQ(STORE_NEW, second.result) << second.error;
    EXPECT_EQ(1u, first.receipt);
    EXPECT_EQ(2u, second.receipt);
    EXPECT_EQ(STORE_DUPLICATE, again.result) << again.error;
    EXPECT_EQ(first.receipt, again.receipt);

    // A refusal must name the expected number of fields, so the cause can be read from the error
    // text.
    std::string broken = "not a record\r\n";
    StoreOutcome refused = store->Store(Incoming(broken, "2026-12-24T00:00:03Z", DISCLOSURE_UNKNOWN));
    EXPECT_EQ(STORE_FAILED, refused.result);
    EXPECT_NE(std::string::npos, refused.error.find(std::to_string(RECORD_FIELD_COUNT) + " fields"))
        << refused.error;

    std::vector<StoredRegistration> rows = All(*store);
    // Three good calls and one refused leave two rows: neither the repeat nor the broken line
    // added one.
    ASSERT_EQ(2u, rows.size());
    const StoredRegistration& r = rows[0];
    EXPECT_EQ(a, r.record);
    EXPECT_EQ(SampleFields("-a"), r.fields);
    EXPECT_EQ("2026-12-24T00:00:01Z", r.received);
    EXPECT_EQ("DMO", r.product);
    EXPECT_EQ("127.0.0.1:4000", r.peer);
    // The repeat changed nothing, its answer included.
    EXPECT_EQ(DISCLOSURE_YES, r.disclosure);
    // An answer that arrives with the record is credited to the player and dated with the record's
    // received time. Without an answer the source stays empty, as the second row shows.
    EXPECT_EQ(DiscloseSourcePlayer, r.discloseSource);
    EXPECT_EQ("2026-12-24T00:00:01Z", r.discloseAt);
    EXPECT_EQ(DISCLOSURE_UNKNOWN, rows[1].disclosure);
    EXPECT_EQ("", rows[1].discloseSource);
    ASSERT_EQ(1u, All(*store, 2).size());
    EXPECT_EQ(b, All(*store, 2)[0].record);

    // Opened again, the store migrates nothing and keeps its rows and numbers.
    store.reset();
    store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(2u, All(*store).size());
    std::string c = SampleRecord("-c");
    // A new number above those given; PostgreSQL may skip the ones its
    // repeats drew, SQLite gives the next.
    StoreOutcome third = store->Store(Incoming(c, "2026-12-26T00:00:00Z", DISCLOSURE_UNKNOWN));
    EXPECT_EQ(STORE_NEW, third.result) << third.error;
    EXPECT_GT(third.receipt, second.receipt);
    if (GetParam() == ENGINE_SQLITE) {
        EXPECT_EQ(3u, third.receipt);
    }
}

TEST_P(StoreContract, ABatchStoresTheFirstCopyWithItsAnswerAndTheLaterOnesAsDuplicates) {
    std::unique_ptr<RegistrationStore> store = Open();
    ASSERT_TRUE(store);
    // Stored ahead of the batch as receipt 1, so the batch meets both kinds of repeat: one of a
    // row already in the table and one of a line earlier in the same batch.
    std::string held = SampleRecord("-held");
    ASSERT_EQ(STORE_NEW, store->Store(Incoming(held, "2026-12-23T00:00:00Z", DISCLOSURE_UNKNOWN)).result);
    std::string first = SampleRecord("-a");
    std::string other = SampleRecord("-b");
    std::vector<IncomingRecord> batch = {
        Incoming(first, "2026-12-24T00:00:01Z", DISCLOSURE_YES),
        Incoming(other, "2026-12-24T00:00:02Z", DISCLOSURE_UNKNOWN),
        Incoming(first, "2026-12-24T00:00:03Z", DISCLOSURE_NO),
        Incoming(held, "2026-12-24T00:00:04Z", DISCLOSURE_YES),
    };
    std::vector<StoreOutcome> outcomes;
    store->StoreBatch(batch, &outcomes);
    // One outcome for each record, in the order of the batch.
    ASSERT_EQ(4u, outcomes.size());
    EXPECT_EQ(STORE_NEW, outcomes[0].result) << outcomes[0].error;
    EXPECT_EQ(STORE_NEW, outcomes[1].result) << outcomes[1].error;
    EXPECT_EQ(STORE_DUPLICATE, outcomes[2].result) << outcomes[2].error;
    // The third entry repeats the first, so it must carry the receipt the first was given within
    // this same call.
    EXPECT_EQ(outcomes[0].receipt, outcomes[2].receipt);
    EXPECT_EQ(STORE_DUPLICATE, outcomes[3].result) << outcomes[3].error;
    EXPECT_EQ(1u, outcomes[3].receipt);
    StoredRegistration r;
    bool found = false;
    std::string error;
    ASSERT_TRUE(store->Get(outcomes[0].receipt, &r, &found, &error)) << error;
    ASSERT_TRUE(found);
    EXPECT_EQ(DISCLOSURE_YES, r.disclosure);
    // The time of the first copy, 00:00:01, and not the 00:00:03 of its repeat.
    EXPECT_EQ("2026-12-24T00:00:01Z", r.discloseAt);
    ASSERT_TRUE(store->Get(1, &r, &found, &error)) << error;
    // The batch offered a yes for the held record, but a duplicate does not fill in an answer,
    // even where none was known.
    EXPECT_EQ(DISCLOSURE_UNKNOWN, r.disclosure);
    // The held row plus two new ones; the two duplicates added nothing.
    EXPECT_EQ(3u, All(*store).size());
}

TEST_P(StoreContract, TheMakersChangesAreAuditedAndADeletedReceiptIsNeverUsedAgain) {
    std::unique_ptr<RegistrationStore> store = Open();
    ASSERT_TRUE(store);
    std::string a = SampleRecord("-a");
    std::string b = SampleRecord("-b");
    uint32_t ra = store->Store(Incoming(a, "2026-12-24T00:00:01Z", DISCLOSURE_UNKNOWN)).receipt;
    uint32_t rb = store->Store(Incoming(b, "2026-12-24T00:00:02Z", DISCLOSURE_UNKNOWN)).receipt;
    ASSERT_EQ(2u, rb);
    bool found = false;
    std::string error;
    ASSERT_TRUE(store->SetDisclosure(ra, DISCLOSURE_YES, "console:127.0.0.1", &found, &error)) << error;
    EXPECT_TRUE(found);
    // An unknown receipt is not an error: the call returns true and reports the miss through
    // found.
    ASSERT_TRUE(store->SetDisclosure(99, DISCLOSURE_YES, "cli", &found, &error)) << error;
    EXPECT_FALSE(found);
    StoredRegistration r;
    ASSERT_TRUE(store->Get(ra, &r, &found, &error)) << error;
    EXPECT_EQ(DISCLOSURE_YES, r.disclosure);
    EXPECT_EQ(DiscloseSourceMaker, r.discloseSource);

    ASSERT_TRUE(store->Delete(rb, "cli", "2026-12-30T00:00:00Z", &found, &error)) << error;
    EXPECT_TRUE(found);
    // The second delete finds nothing and must leave no audit entry; the trail read below still
    // has one, dated 00:00:00.
    ASSERT_TRUE(store->Delete(rb, "cli", "2026-12-30T00:00:01Z", &found, &error)) << error;
    EXPECT_FALSE(found);
    ASSERT_TRUE(store->Get(rb, &r, &found, &error)) << error;
    EXPECT_FALSE(found);

    std::vector<AuditEntry> trail;
    ASSERT_TRUE(store->AuditTrail(ra, &trail, &error)) << error;
    ASSERT_EQ(1u, trail.size());
    EXPECT_EQ("console:127.0.0.1", trail[0].actor);
    EXPECT_EQ("disclosure", trail[0].action);
    EXPECT_EQ("yes", trail[0].detail);
    ASSERT_TRUE(store->AuditTrail(rb, &trail, &error)) << error;
    // The trail outlives the row it describes, and a second call replaces the vector's contents:
    // ra's entry is not in it any more.
    ASSERT_EQ(1u, trail.size());
    EXPECT_EQ("delete", trail[0].action);
    // The row is gone by now, so the entry itself keeps the product and the received time.
    EXPECT_EQ("DMO received 2026-12-24T00:00:02Z", trail[0].detail);
    EXPECT_EQ("2026-12-30T00:00:00Z", trail[0].at);

    // The deleted one was the last; the next record still gets a new number.
    StoreOutcome next = store->Store(Incoming(b, "2026-12-31T00:00:00Z", DISCLOSURE_UNKNOWN));
    EXPECT_EQ(STORE_NEW, next.result) << next.error;
    // Line b counts as new again because its row was deleted. Receipt 2 was the highest and is
    // free, yet the number given is 3; numbering from the highest remaining row would hand out 2
    // again.
    EXPECT_EQ(3u, next.receipt);
}

TEST_P(StoreContract, FindsByFilterNewestFirstWithTheTotalOfAllPages) {
    std::unique_ptr<RegistrationStore> store = Open();
    ASSERT_TRUE(store);
    std::vector<std::string> lines;
    const char* products[] = {"DMO", "GLX", "DMO", "DMO"};
    for (int i = 0; i < 4; ++i) {
        lines.push_back(SampleRecord("-" + std::to_string(i)));
    }
    for (int i = 0; i < 4; ++i) {
        IncomingRecord in = Incoming(lines[static_cast<size_t>(i)], "", DISCLOSURE_UNKNOWN);
        // Receipts 1 to 4 get the days 20 to 23 in turn, so newest first means highest receipt
        // first here.
        in.received = "2026-12-2" + std::to_string(i) + "T10:00:00Z";
        in.product = products[i];
        ASSERT_EQ(STORE_NEW, store->Store(in).result);
    }
    RegistrationFilter f;
    // Lower case on purpose: the filter has to match the stored DMO whatever the case.
    f.product = "dmo";
    // The end date takes in its whole day, so the record received at 10:00 on the 22nd still
    // matches.
    f.toDate = "2026-12-22";
    f.limit = 1;
    std::vector<uint32_t> receipts;
    uint64_t total = 0;
    std::string error;
    ASSERT_TRUE(store->Find(
        f,
        [&receipts](const StoredRegistration& r) {
            receipts.push_back(r.receipt);
            return true;
        },
        &total, &error))
        << error;
    // Receipts 1 and 3 match: 2 is another product and 4 is a day too late. The total counts both,
    // although the limit lets only the newer one, 3, through.
    EXPECT_EQ(2u, total);
    EXPECT_EQ(std::vector<uint32_t>{3}, receipts);
}

TEST_P(StoreContract, AnOlderDatabaseIsMigratedAndKeepsItsRows) {
    // Covers each version before the current one, so a new schema version is tested without a
    // change here.
    for (int version = 1; version < STORE_SCHEMA_VERSION; ++version) {
        SCOPED_TRACE("from version " + std::to_string(version));
        if (GetParam() == ENGINE_POSTGRES) {
            // The versions share one PostgreSQL database, so the tables of the round before have
            // to go. SQLite takes a fresh file instead.
            Exec("DROP TABLE IF EXISTS audit, registrations, schema_version");
        } else {
            path = scratch.Path("old" + std::to_string(version) + ".db");
        }
        MakeOldDatabase(version);
        std::unique_ptr<RegistrationStore> store = Open();
        ASSERT_TRUE(store);
        std::vector<StoredRegistration> rows = All(*store);
        ASSERT_EQ(1u, rows.size());
        EXPECT_EQ("old-line", rows[0].record);
        // The stored line is no real record, so these values can only come from the columns; a
        // migration that parsed the line again would lose them.
        EXPECT_EQ(SampleFields("-old"), rows[0].fields);
        // Version 1 was given no answer, so its row reads as unknown; later versions keep the one
        // that was written.
        EXPECT_EQ(version >= 2 ? DISCLOSURE_NO : DISCLOSURE_UNKNOWN, rows[0].disclosure);
        // The old answer has no recorded source, and the migration must not invent one.
        EXPECT_EQ("", rows[0].discloseSource);
        std::string error;
        bool found = false;
        ASSERT_TRUE(store->SetDisclosure(1, DISCLOSURE_YES, "cli", &found, &error)) << error;
        std::vector<AuditEntry> trail;
        ASSERT_TRUE(store->AuditTrail(1, &trail, &error)) << error;
        // Shows that the migrated database can take audit entries.
        EXPECT_EQ(1u, trail.size());
        std::string line = SampleRecord("-new");
        StoreOutcome out = store->Store(Incoming(line, "2026-12-24T00:00:00Z", DISCLOSURE_UNKNOWN));
        EXPECT_EQ(STORE_NEW, out.result) << out.error;
        // The old row holds receipt 1, so numbering goes on from it.
        EXPECT_EQ(2u, out.receipt);
    }
}

TEST_P(StoreContract, AFieldColumnTheTableLacksIsAddedAndOlderRowsReadItEmpty) {
    std::unique_ptr<RegistrationStore> store = Open();
    ASSERT_TRUE(store);
    std::string before = SampleRecord("-before");
    ASSERT_EQ(STORE_NEW, store->Store(Incoming(before, "2026-12-24T00:00:01Z", DISCLOSURE_UNKNOWN)).result);
    store.reset();
    // A database with every column is opened without a change to its schema.
    std::string mark = SchemaMark();
    store = Open();
    ASSERT_TRUE(store);
    store.reset();
    EXPECT_EQ(mark, SchemaMark());

    // As a database made before the field was in the record.
    Exec("ALTER TABLE registrations DROP COLUMN mailing_list");
    store = Open();
    ASSERT_TRUE(store);
    // Field numbers start at 1, positions in the vector at 0.
    const size_t mailingList = RecordFieldNumber("mailing_list") - 1;
    std::vector<StoredRegistration> rows = All(*store);
    ASSERT_EQ(1u, rows.size());
    std::vector<std::string> expected = SampleFields("-before");
    // Guards the test itself: if the sample left this field empty, the comparison below would
    // prove nothing.
    ASSERT_NE("", expected[mailingList]);
    expected[mailingList] = "";
    EXPECT_EQ(before, rows[0].record);
    // The old line still holds the value, but the added column is not filled from it: the row
    // reads empty there and keeps its other fields.
    EXPECT_EQ(expected, rows[0].fields);

    std::string after = SampleRecord("-after");
    StoreOutcome stored = store->Store(Incoming(after, "2026-12-24T00:00:02Z", DISCLOSURE_UNKNOWN));
    ASSERT_EQ(STORE_NEW, stored.result) << stored.error;
    StoredRegistration r;
    bool found = false;
    std::string error;
    ASSERT_TRUE(store->Get(stored.receipt, &r, &found, &error)) << error;
    ASSERT_TRUE(found);
    EXPECT_EQ(after, r.record);
    // A record stored after the column came back has the field filled like the others.
    EXPECT_EQ(SampleFields("-after"), r.fields);
}

// GoogleTest allows only letters, digits and underscores in these names, which end the name of
// each test.
std::string EngineName(const ::testing::TestParamInfo<Engine>& engine) {
    return engine.param == ENGINE_POSTGRES ? "Postgres" : "Sqlite";
}

// The fixture treats whatever is not ENGINE_POSTGRES as SQLite, so another engine needs its own
// branches there as well as a value here.
INSTANTIATE_TEST_SUITE_P(Engines, StoreContract, ::testing::Values(ENGINE_SQLITE, ENGINE_POSTGRES),
                         EngineName);

}  // namespace
