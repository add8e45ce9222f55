// The console's queries against the stores: the filter's SQL binds every
// value, SQLite answers it as the in-memory rule does, the exports respect
// the disclosure answer, the overview counts what the survey included, and
// an older database is migrated when opened.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <iterator>
#include <sstream>

#include "console_reports.h"
#include "csv_text.h"
#include "postgres_store.h"
#include "protocol/record_fields_text.h"
#include "registration_query.h"
#include "sample_record.h"
#include "scratch.h"
#include "settings.h"
#include "sqlite_store.h"
#include "store_schema.h"

namespace {

// A store that only keeps and lists, so that the console's queries run
// through the in-memory defaults (the rule the SQL must follow).
class ListOnlyStore : public RegistrationStore {
public:
    explicit ListOnlyStore(RegistrationStore& wrapped) : inner(wrapped) {}
    StoreOutcome Store(const IncomingRecord& r) override { return inner.Store(r); }
    bool List(uint32_t from, const std::function<bool(const StoredRegistration&)>& each,
              std::string* error) override {
        return inner.List(from, each, error);
    }

private:
    RegistrationStore& inner;
};

// A store whose Find ignores the filter: the export must still keep out
// what may not go to third parties.
class CarelessStore : public ListOnlyStore {
public:
    using ListOnlyStore::ListOnlyStore;
    bool Find(const RegistrationFilter&, const std::function<bool(const StoredRegistration&)>& each,
              uint64_t* total, std::string* error) override {
        return ListOnlyStore::Find(RegistrationFilter(), each, total, error);
    }
};

struct Person {
    const char* first;
    const char* last;
    const char* product;
    const char* received;
    int disclosure;
    bool hardware;
};

const Person People[] = {
    {"Anna", "Lindqvist", "DMO", "2026-12-20T08:00:00Z", DISCLOSURE_YES, true},
    {"Bob", "Stone", "DMO", "2026-12-21T00:00:00Z", DISCLOSURE_NO, true},
    {"Cara", "100%_sure", "GLX", "2026-12-21T23:59:59Z", DISCLOSURE_UNKNOWN, false},
    {"dave", "O'Hara", "GLX", "2026-12-22T12:00:00Z", DISCLOSURE_YES, true},
    {"<script>", "alert(1)</script>", "DMO", "2026-12-23T10:00:00Z", DISCLOSURE_UNKNOWN, true},
    {"Erin", "100 percent", "DMO", "2026-12-24T03:00:00Z", DISCLOSURE_NO, false},
};

class ConsoleStore : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        store = SqliteStore::Open(scratch.Path("r.db"), true, &error);
        ASSERT_TRUE(store) << error;
        for (const Person& p : People) {
            std::vector<std::string> f = SampleFields();
            f[0] = std::string("TF1") + p.product;
            f[1] = p.first;
            f[2] = p.last;
            if (!p.hardware) {
                for (int i = 17; i < 24; ++i)
                    f[static_cast<size_t>(i)] = "";
                // Code positions 3 to 12, the hardware flag (11) among them.
                for (int i = RECORD_CODE_FIRST + 1; i < RECORD_FIELD_COUNT; ++i)
                    f[static_cast<size_t>(i)] = "X";
            }
            std::string line = JoinRecord(f);
            IncomingRecord in{line.data(), line.size(), p.product, "127.0.0.1:5000", p.received};
            StoreOutcome out = store->Store(in);
            ASSERT_EQ(out.result, STORE_NEW) << out.error;
            bool found = false;
            ASSERT_TRUE(store->SetDisclosure(out.receipt, p.disclosure, "cli", &found, &error)) << error;
            ASSERT_TRUE(found);
        }
    }

    // Last names of what the filter selects, in the order given.
    static std::string Names(RegistrationStore& store, const RegistrationFilter& f, uint64_t* total) {
        std::string names;
        std::string error;
        EXPECT_TRUE(store.Find(
            f,
            [&names](const StoredRegistration& r) {
                names += (names.empty() ? "" : ",") + r.fields[2];
                return true;
            },
            total, &error))
            << error;
        return names;
    }

    Scratch scratch;
    std::unique_ptr<SqliteStore> store;
};

TEST(RegistrationQuery, BindsEveryValueAndNumbersThePlaceholders) {
    RegistrationFilter f;
    f.name = "x'); DROP TABLE registrations; --";
    f.product = "DMO' OR '1'='1";
    f.fromDate = "2026-12-01";
    f.toDate = "2026-12-31";
    f.thirdPartyOnly = true;
    f.limit = 50;
    f.offset = 100;
    SqlQuery sqlite = BuildFindQuery(f, SqliteDialect);
    EXPECT_EQ(sqlite.text.find("DROP"), std::string::npos) << sqlite.text;
    EXPECT_EQ(sqlite.text.find("OR '1'"), std::string::npos) << sqlite.text;
    EXPECT_EQ(sqlite.text.find("2026"), std::string::npos) << sqlite.text;
    ASSERT_EQ(sqlite.params.size(), 9u);
    for (size_t i = 1; i <= sqlite.params.size(); ++i) {
        EXPECT_NE(sqlite.text.find("?" + std::to_string(i)), std::string::npos) << i;
    }
    EXPECT_EQ(sqlite.params[0].text, "%x'); drop table registrations; --%");
    EXPECT_EQ(sqlite.params[3].text, f.product);
    EXPECT_EQ(sqlite.params[4].text, "2026-12-01T00:00:00Z");
    EXPECT_EQ(sqlite.params[5].text, "2026-12-31T23:59:59Z");
    EXPECT_TRUE(sqlite.params[6].isInteger);
    EXPECT_EQ(sqlite.params[6].integer, DISCLOSURE_YES);
    EXPECT_EQ(sqlite.params[7].integer, 50);
    EXPECT_EQ(sqlite.params[8].integer, 100);

    SqlQuery pg = BuildFindQuery(f, PostgresDialect);
    EXPECT_NE(pg.text.find("$9"), std::string::npos) << pg.text;
    EXPECT_EQ(pg.text.find('?'), std::string::npos) << pg.text;
    SqlQuery count = BuildCountQuery(f, PostgresDialect);
    EXPECT_EQ(count.params.size(), 7u);  // no page
    EXPECT_EQ(count.text.find("LIMIT"), std::string::npos);

    RegistrationFilter none;
    EXPECT_EQ(BuildFindQuery(none, SqliteDialect).text.find("WHERE"), std::string::npos);
    EXPECT_TRUE(BuildFindQuery(none, SqliteDialect).params.empty());

    RegistrationFilter wild;
    wild.name = "50%_a\\b";
    EXPECT_EQ(BuildCountQuery(wild, SqliteDialect).params[0].text, "%50\\%\\_a\\\\b%");
}

TEST(RegistrationQuery, ReadsAFilterFromRequestParametersAndRefusesWhatIsOutOfForm) {
    RegistrationFilter f;
    std::string error;
    ASSERT_TRUE(ParseRegistrationFilter({{"name", "ann"},
                                         {"product", "DMO"},
                                         {"from", "2024-02-29"},
                                         {"to", ""},
                                         {"page", "3"},
                                         {"per-page", "20"},
                                         {"kind", "full"}},
                                        true, &f, &error))
        << error;
    EXPECT_EQ(f.name, "ann");
    EXPECT_EQ(f.fromDate, "2024-02-29");
    EXPECT_EQ(f.toDate, "");
    EXPECT_EQ(f.limit, 20u);
    EXPECT_EQ(f.offset, 40u);
    ASSERT_TRUE(ParseRegistrationFilter({{"page", "3"}}, false, &f, &error));
    EXPECT_EQ(f.limit, 0u);  // exports take every row
    ASSERT_TRUE(ParseRegistrationFilter({}, true, &f, &error));
    EXPECT_EQ(f.limit, static_cast<uint64_t>(FILTER_PAGE_SIZE_DEFAULT));

    const std::multimap<std::string, std::string> bad[] = {
        {{"from", "2023-02-29"}}, {{"to", "2026-13-01"}}, {{"from", "yesterday"}},
        {{"to", "2026-1-01"}},    {{"page", "0"}},        {{"page", "-1"}},
        {{"page", "1e3"}},        {{"per-page", "501"}},  {{"name", std::string(65, 'a')}},
    };
    for (const auto& params : bad) {
        EXPECT_FALSE(ParseRegistrationFilter(params, true, &f, &error)) << params.begin()->second;
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(ConsoleStore, SqliteAnswersEachFilterAsTheInMemoryRuleDoes) {
    ListOnlyStore memory(*store);
    struct Case {
        RegistrationFilter filter;
        const char* expected;  // last names, newest first
        uint64_t total;
    };
    auto filter = [](const char* name, const char* product, const char* from, const char* to, bool third,
                     uint64_t limit, uint64_t offset) {
        RegistrationFilter f;
        f.name = name;
        f.product = product;
        f.fromDate = from;
        f.toDate = to;
        f.thirdPartyOnly = third;
        f.limit = limit;
        f.offset = offset;
        return f;
    };
    const Case cases[] = {
        {filter("", "", "", "", false, 0, 0),
         "100 percent,alert(1)</script>,O'Hara,100%_sure,Stone,Lindqvist", 6},
        {filter("", "", "", "", false, 2, 0), "100 percent,alert(1)</script>", 6},
        {filter("", "", "", "", false, 2, 4), "Stone,Lindqvist", 6},
        {filter("", "", "", "", false, 2, 6), "", 6},
        {filter("ANNA", "", "", "", false, 0, 0), "Lindqvist", 1},
        {filter("dave o'h", "", "", "", false, 0, 0), "O'Hara", 1},  // first and last name together
        {filter("100%", "", "", "", false, 0, 0), "100%_sure", 1},   // % is literal
        {filter("0_p", "", "", "", false, 0, 0), "", 0},             // _ is literal too
        {filter("", "GLX", "", "", false, 0, 0), "O'Hara,100%_sure", 2},
        {filter("", "GL", "", "", false, 0, 0), "", 0},                                   // product exactly
        {filter("", "glx", "", "", false, 0, 0), "O'Hara,100%_sure", 2},                  // in any case
        {filter("", "", "2026-12-21", "2026-12-21", false, 0, 0), "100%_sure,Stone", 2},  // both ends in
        {filter("", "", "2026-12-22", "", false, 0, 0), "100 percent,alert(1)</script>,O'Hara", 3},
        {filter("", "", "", "2026-12-20", false, 0, 0), "Lindqvist", 1},
        {filter("", "", "", "", true, 0, 0), "O'Hara,Lindqvist", 2},
        {filter("", "DMO", "", "", true, 1, 0), "Lindqvist", 1},
        {filter("'; DROP TABLE registrations; --", "", "", "", false, 0, 0), "", 0},
    };
    for (const Case& c : cases) {
        uint64_t sqlTotal = 99;
        uint64_t memoryTotal = 98;
        EXPECT_EQ(Names(*store, c.filter, &sqlTotal), c.expected) << c.filter.name << "|" << c.filter.product;
        EXPECT_EQ(Names(memory, c.filter, &memoryTotal), c.expected) << c.filter.name;
        EXPECT_EQ(sqlTotal, c.total) << c.expected;
        EXPECT_EQ(memoryTotal, c.total) << c.expected;
    }
    uint64_t total = 0;
    Names(*store, RegistrationFilter(), &total);
    EXPECT_EQ(total, 6u);  // the hostile search dropped nothing
}

TEST_F(ConsoleStore, SqliteSortsAndPicksOneReceiptAsTheInMemoryRuleDoes) {
    ListOnlyStore memory(*store);
    struct Case {
        const char* sort;
        const char* order;
        const char* page;
        const char* perPage;
        const char* receipt;
        const char* expected;
    } cases[] = {
        {"last_name", "asc", "1", "50", "", "100 percent,100%_sure,alert(1)</script>,Lindqvist,O'Hara,Stone"},
        {"last_name", "desc", "1", "2", "", "Stone,O'Hara"},
        {"last_name", "desc", "2", "2", "", "Lindqvist,alert(1)</script>"},
        {"first_name", "asc", "1", "50", "",
         "alert(1)</script>,Lindqvist,Stone,100%_sure,O'Hara,100 percent"},  // any case
        {"product", "asc", "1", "50", "",
         "Lindqvist,Stone,alert(1)</script>,100 percent,100%_sure,O'Hara"},  // ties by receipt
        {"disclosure", "desc", "1", "50", "",
         "100 percent,Stone,O'Hara,Lindqvist,alert(1)</script>,100%_sure"},
        {"received", "asc", "1", "3", "", "Lindqvist,Stone,100%_sure"},
        {"receipt", "desc", "1", "50", "4", "O'Hara"},
    };
    for (const Case& c : cases) {
        std::multimap<std::string, std::string> params = {
            {"sort", c.sort}, {"order", c.order}, {"page", c.page}, {"per-page", c.perPage}};
        RegistrationFilter f;
        std::string error;
        ASSERT_TRUE(ParseRegistrationFilter(params, true, &f, &error)) << error;
        f.receipt = static_cast<uint32_t>(std::atoi(c.receipt));
        uint64_t sqlTotal = 0;
        uint64_t memoryTotal = 0;
        EXPECT_EQ(Names(*store, f, &sqlTotal), c.expected) << c.sort << " " << c.order << " " << c.page;
        EXPECT_EQ(Names(memory, f, &memoryTotal), c.expected) << c.sort << " " << c.order << " " << c.page;
        EXPECT_EQ(sqlTotal, memoryTotal);
    }
    RegistrationFilter f;
    std::string error;
    EXPECT_FALSE(ParseRegistrationFilter({{"sort", "record; DROP TABLE registrations"}}, true, &f, &error));
    EXPECT_NE(error.find("sort"), std::string::npos);
    EXPECT_FALSE(ParseRegistrationFilter({{"order", "sideways"}}, true, &f, &error));
    // The order's column comes from a fixed table, never from the request.
    ASSERT_TRUE(ParseRegistrationFilter({{"sort", "city"}, {"order", "asc"}}, true, &f, &error));
    EXPECT_NE(BuildFindQuery(f, SqliteDialect).text.find("ORDER BY lower(city) ASC, receipt ASC"),
              std::string::npos);
    EXPECT_NE(
        BuildFindQuery(f, PostgresDialect).text.find("ORDER BY lower(city) COLLATE \"C\" ASC, receipt ASC"),
        std::string::npos);
}

TEST_F(ConsoleStore, DeletingLeavesOnlyAnAuditRowAndNeverReusesTheReceipt) {
    bool found = false;
    std::string error;
    ASSERT_TRUE(store->Delete(4, "console:127.0.0.1", "2027-01-01T10:00:00Z", &found, &error)) << error;
    EXPECT_TRUE(found);
    StoredRegistration r;
    ASSERT_TRUE(store->Get(4, &r, &found, &error));
    EXPECT_FALSE(found);
    ASSERT_TRUE(store->Delete(4, "cli", "2027-01-01T10:00:01Z", &found, &error)) << error;
    EXPECT_FALSE(found);  // gone already: no second audit row
    ASSERT_TRUE(store->Delete(6, "console:::1", "2027-01-01T10:00:02Z", &found, &error)) << error;
    EXPECT_TRUE(found);

    // The same bytes sent again are a new registration under a new receipt.
    std::vector<std::string> f = SampleFields();
    f[0] = "TF1DMO";
    f[1] = "Erin";
    f[2] = "100 percent";
    for (int i = 17; i < 24; ++i)
        f[static_cast<size_t>(i)] = "";
    for (int i = 26; i < 36; ++i)
        f[static_cast<size_t>(i)] = "X";
    std::string line = JoinRecord(f);
    IncomingRecord in{line.data(), line.size(), "DMO", "127.0.0.1:5000", "2027-01-02T00:00:00Z"};
    StoreOutcome out = store->Store(in);
    EXPECT_EQ(out.result, STORE_NEW) << out.error;
    EXPECT_EQ(out.receipt, 7u);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(scratch.Path("r.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // The deletions' rows (the fixture's answers wrote rows of their own).
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT at, actor, action, receipt, detail FROM audit "
                                 "WHERE action = 'delete' ORDER BY id",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    std::vector<std::string> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < 5; ++i) {
            row += std::string(i ? "|" : "") + reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        }
        rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    std::vector<std::string> expected = {
        "2027-01-01T10:00:00Z|console:127.0.0.1|delete|4|GLX received 2026-12-22T12:00:00Z",
        "2027-01-01T10:00:02Z|console:::1|delete|6|DMO received 2026-12-24T03:00:00Z"};
    EXPECT_EQ(rows, expected);  // no name, no address of the player
}

TEST_F(ConsoleStore, TheExportsKeepSpreadsheetsFromRunningWhatAPlayerTypedAndTheStoreKeepsItRaw) {
    // The values of the trial: each would be a formula in a spreadsheet.
    const char* hostile[] = {"=HYPERLINK(\"//e.x\",\"go\")",
                             "-2+3+cmd|'/C x'!A0",
                             "@SUM(1+1)*cmd|'/C calc'!A0",
                             "+1 555 0100",
                             "\t=1+2",
                             "=1+1"};
    std::vector<std::string> f = SampleFields();
    f[0] = "TF1DMO";
    f[1] = hostile[0];
    f[2] = hostile[1];
    f[3] = hostile[2];
    f[4] = hostile[3];
    f[5] = std::string(hostile[4]).substr(1);  // the record line holds no tab inside a field
    f[9] = hostile[5];
    std::string line = JoinRecord(f);
    IncomingRecord in{line.data(), line.size(), "DMO", "127.0.0.1:5000", "2026-12-25T00:00:00Z"};
    StoreOutcome out = store->Store(in);
    ASSERT_EQ(out.result, STORE_NEW) << out.error;
    bool found = false;
    std::string error;
    ASSERT_TRUE(store->SetDisclosure(out.receipt, DISCLOSURE_YES, "cli", &found, &error));
    for (int kind : {EXPORT_FULL, EXPORT_THIRD_PARTY}) {
        RegistrationFilter one;
        one.receipt = out.receipt;
        std::ostringstream csv;
        ASSERT_TRUE(WriteConsoleCsv(*store, one, kind, csv, &error)) << error;
        std::string row = csv.str().substr(csv.str().find("\r\n") + 2);
        EXPECT_NE(row.find(",\"'=HYPERLINK(\"\"//e.x\"\",\"\"go\"\")\","), std::string::npos) << row;
        EXPECT_NE(row.find(",'-2+3+cmd|'/C x'!A0,"), std::string::npos) << row;
        EXPECT_NE(row.find(",'@SUM(1+1)*cmd|'/C calc'!A0,"), std::string::npos) << row;
        EXPECT_NE(row.find(",'+1 555 0100,"), std::string::npos) << row;
        EXPECT_NE(row.find(",'=1+2,"), std::string::npos) << row;
        EXPECT_NE(row.find(",'=1+1,"), std::string::npos) << row;
        // No cell starts with a formula character.
        for (const char* start : {",=", ",+", ",-", ",@", ",\"=", ",\"+", ",\"-", ",\"@"}) {
            EXPECT_EQ(row.find(start), std::string::npos) << start << " in " << row;
        }
    }
    StoredRegistration r;
    ASSERT_TRUE(store->Get(out.receipt, &r, &found, &error));
    EXPECT_EQ(r.fields[1], hostile[0]);  // kept as it came
    EXPECT_EQ(r.fields[2], hostile[1]);
}

TEST_F(ConsoleStore, GetsOneRegistrationAndRecordsTheDisclosureAnswer) {
    StoredRegistration r;
    bool found = false;
    std::string error;
    ASSERT_TRUE(store->Get(5, &r, &found, &error)) << error;
    ASSERT_TRUE(found);
    EXPECT_EQ(r.fields[1], "<script>");
    EXPECT_EQ(r.disclosure, DISCLOSURE_UNKNOWN);
    ASSERT_TRUE(store->SetDisclosure(5, DISCLOSURE_YES, "cli", &found, &error));
    ASSERT_TRUE(store->Get(5, &r, &found, &error));
    EXPECT_EQ(r.disclosure, DISCLOSURE_YES);
    ASSERT_TRUE(store->Get(77, &r, &found, &error));
    EXPECT_FALSE(found);
    ASSERT_TRUE(store->SetDisclosure(77, DISCLOSURE_YES, "cli", &found, &error));
    EXPECT_FALSE(found);
}

// Receipts of a CSV export's rows, in order.
std::string Receipts(const std::string& csv) {
    std::istringstream in(csv);
    std::string line;
    std::string receipts;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        receipts += (receipts.empty() ? "" : ",") + line.substr(0, line.find(','));
    }
    return receipts;
}

TEST_F(ConsoleStore, TheThirdPartyExportHoldsOnlyThoseAnsweredYesAndTheFullOneAll) {
    CarelessStore careless(*store);
    ListOnlyStore memory(*store);
    RegistrationStore* stores[] = {store.get(), &memory, &careless};
    for (RegistrationStore* source : stores) {
        std::ostringstream full;
        std::ostringstream third;
        std::string error;
        ASSERT_TRUE(WriteConsoleCsv(*source, RegistrationFilter(), EXPORT_FULL, full, &error)) << error;
        ASSERT_TRUE(WriteConsoleCsv(*source, RegistrationFilter(), EXPORT_THIRD_PARTY, third, &error))
            << error;
        EXPECT_EQ(Receipts(full.str()), "6,5,4,3,2,1");
        EXPECT_EQ(Receipts(third.str()), "4,1");
        EXPECT_EQ(third.str().find("Stone"), std::string::npos);
        EXPECT_EQ(third.str().find("<script>"), std::string::npos);  // unknown counts as No
    }
    std::ostringstream full;
    std::string error;
    RegistrationFilter f;
    f.product = "GLX";
    f.limit = 1;  // a page does not cut an export
    ASSERT_TRUE(WriteConsoleCsv(*store, f, EXPORT_FULL, full, &error));
    EXPECT_EQ(Receipts(full.str()), "4,3");
    std::string header = full.str().substr(0, full.str().find("\r\n"));
    EXPECT_EQ(
        header.rfind("receipt,received,product,peer,disclose to third parties,product code,first name,", 0),
        0u)
        << header;
    EXPECT_NE(full.str().find("\r\n4,2026-12-22T12:00:00Z,GLX,127.0.0.1:5000,yes,TF1GLX,dave,O'Hara,"),
              std::string::npos)
        << full.str();
}

TEST_F(ConsoleStore, TheOverviewCountsEveryRegistrationButTheSurveyOnlyWhereIncluded) {
    Overview o;
    std::string error;
    ASSERT_TRUE(BuildOverview(*store, &o, &error)) << error;
    EXPECT_EQ(o.registrations, 6u);
    EXPECT_EQ(o.withHardware, 4u);
    EXPECT_EQ(o.perDay["2026-12-21"], 2u);
    EXPECT_EQ(o.perDay.size(), 5u);
    EXPECT_EQ(o.perProduct["DMO"], 4u);
    EXPECT_EQ(o.perProduct["GLX"], 2u);
    for (int s = 0; s < SHARE_COUNT; ++s) {
        uint64_t sum = 0;
        for (const auto& c : o.shares[s])
            sum += c.second;
        EXPECT_EQ(sum, 4u) << SurveyShareTitle(s);
    }
    // The sample's code: 80586, display code '1', mouse '2'; 16384 KB; sound card 03.
    EXPECT_EQ(o.shares[SHARE_PROCESSOR]["80586"], 4u);
    EXPECT_EQ(o.shares[SHARE_DISPLAY]["Monochrome CGA"], 4u);
    EXPECT_EQ(o.shares[SHARE_MOUSE]["None"], 4u);
    EXPECT_EQ(o.shares[SHARE_MEMORY]["16 to 64 MB"], 4u);
    EXPECT_EQ(o.shares[SHARE_SOUND_CARD]["Roland"], 4u);
    EXPECT_EQ(o.shares[SHARE_WINDOWS]["3.11"], 4u);
}

// The SQL that makes a database as the first version of the receiver left
// it, with one registration (receipt 7) in it.
std::string VersionOneDatabaseSql() {
    std::string create =
        "CREATE TABLE schema_version (version INTEGER NOT NULL); "
        "INSERT INTO schema_version VALUES (1); "
        "CREATE TABLE registrations (receipt INTEGER PRIMARY KEY AUTOINCREMENT, "
        "received TEXT NOT NULL, product TEXT NOT NULL, peer TEXT NOT NULL, "
        "record BLOB NOT NULL UNIQUE";
    std::string insert =
        "INSERT INTO registrations VALUES (7, '2026-01-02T03:04:05Z', 'DMO', "
        "'127.0.0.1:1', x'00'";
    std::vector<std::string> f = SampleFields();
    const char* columns[] = {"product_code",
                             "first_name",
                             "last_name",
                             "address",
                             "city",
                             "state",
                             "zip",
                             "country",
                             "internet_address",
                             "phone",
                             "age",
                             "extra_answer",
                             "purchase_date",
                             "purchase_place",
                             "lan_services",
                             "online_services",
                             "mailing_list",
                             "memory",
                             "system_text",
                             "hard_disks",
                             "other_drives",
                             "sound_card",
                             "version_text",
                             "windows_version"};
    std::vector<std::string> all(std::begin(columns), std::end(columns));
    for (int i = 1; i <= 12; ++i) {
        all.push_back("code_" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    }
    // The sample's value of each of those columns: the line may since have
    // gained fields that version 1 did not have.
    for (const std::string& c : all) {
        create += ", " + c + " TEXT NOT NULL";
        insert += ", '" + f[RecordFieldNumber(c.c_str()) - 1] + "'";  // the sample holds no quote
    }
    return create + "); " + insert + ");";
}

// Runs sql on the database file at path.
void ExecOn(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(SqliteMigration, AVersionOneDatabaseGainsTheDisclosureColumnsAndTheAuditAndKeepsItsRows) {
    Scratch scratch;
    std::string path = scratch.Path("old.db");
    std::string record = SampleRecord();
    // A database as the first version of the receiver left it.
    ExecOn(path, VersionOneDatabaseSql());
    std::string error;
    std::unique_ptr<SqliteStore> store = SqliteStore::Open(path, false, &error);
    ASSERT_TRUE(store) << error;
    StoredRegistration r;
    bool found = false;
    ASSERT_TRUE(store->Get(7, &r, &found, &error)) << error;
    ASSERT_TRUE(found);
    EXPECT_EQ(r.fields[2], "Lindqvist");
    EXPECT_EQ(r.disclosure, DISCLOSURE_UNKNOWN);
    IncomingRecord in{record.data(), record.size(), "DMO", "127.0.0.1:2", "2026-12-24T00:00:00Z"};
    StoreOutcome out = store->Store(in);
    EXPECT_EQ(out.result, STORE_NEW) << out.error;
    EXPECT_EQ(out.receipt, 8u);
    store.reset();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT version FROM schema_version", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), STORE_SCHEMA_VERSION);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);  // one row
    sqlite3_finalize(stmt);
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT disclose_source, disclose_at FROM registrations WHERE receipt = 7 "
                                 "UNION ALL SELECT actor, detail FROM audit",
                                 -1, &stmt, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "");  // no answer's source yet
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);                                     // an empty audit
    sqlite3_finalize(stmt);
    sqlite3_close(db);

    // Opening again migrates nothing more and keeps both rows.
    store = SqliteStore::Open(path, false, &error);
    ASSERT_TRUE(store) << error;
    int rows = 0;
    ASSERT_TRUE(store->List(
        0, [&rows](const StoredRegistration&) { return ++rows, true; }, &error));
    EXPECT_EQ(rows, 2);
}

// The one value of a query on the database file at path, as text.
std::string QueryOn(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string value = "<error>";
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            value = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0) != nullptr
                        ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                        : "<none>";
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

// Copies of the same bytes in one group commit: the first is stored with
// its answer, the later ones are its duplicates and change nothing.
TEST(SqliteBatch, StoresTheFirstCopyWithItsAnswerAndTheLaterOnesAsDuplicates) {
    Scratch scratch;
    std::string error;
    std::unique_ptr<SqliteStore> store = SqliteStore::Open(scratch.Path("batch.db"), true, &error);
    ASSERT_TRUE(store) << error;
    std::string first = SampleRecord("-a");
    std::string other = SampleRecord("-b");
    std::vector<IncomingRecord> batch = {
        {first.data(), first.size(), "DMO", "127.0.0.1:2", "2026-12-24T00:00:01Z"},
        {other.data(), other.size(), "DMO", "127.0.0.1:3", "2026-12-24T00:00:02Z"},
        {first.data(), first.size(), "DMO", "127.0.0.1:4", "2026-12-24T00:00:03Z"},
    };
    batch[0].disclosure = DISCLOSURE_YES;
    batch[2].disclosure = DISCLOSURE_NO;
    std::vector<StoreOutcome> outcomes;
    store->StoreBatch(batch, &outcomes);
    ASSERT_EQ(3u, outcomes.size());
    EXPECT_EQ(STORE_NEW, outcomes[0].result) << outcomes[0].error;
    EXPECT_EQ(STORE_NEW, outcomes[1].result) << outcomes[1].error;
    EXPECT_EQ(STORE_DUPLICATE, outcomes[2].result) << outcomes[2].error;
    EXPECT_EQ(outcomes[0].receipt, outcomes[2].receipt);
    StoredRegistration r;
    bool found = false;
    ASSERT_TRUE(store->Get(outcomes[0].receipt, &r, &found, &error)) << error;
    ASSERT_TRUE(found);
    EXPECT_EQ(DISCLOSURE_YES, r.disclosure);
    EXPECT_EQ("player", r.discloseSource);
    EXPECT_EQ("2026-12-24T00:00:01Z", r.discloseAt);
    EXPECT_EQ("127.0.0.1:2", r.peer);
    ASSERT_TRUE(store->Get(outcomes[1].receipt, &r, &found, &error)) << error;
    EXPECT_EQ(DISCLOSURE_UNKNOWN, r.disclosure);
    EXPECT_EQ("", r.discloseSource);
}

// A database of the second version (an answer typed in then, without a
// source) gains the answer's source and time and the audit trail; the old
// answer stays as it was; a player's answer and the maker's are then kept
// with their source and time, the maker's with an audit row.
TEST(SqliteMigration, AVersionTwoDatabaseGainsTheAnswersSourceAndTimeAndTheAuditTrail) {
    Scratch scratch;
    std::string path = scratch.Path("second.db");
    ExecOn(path, VersionOneDatabaseSql() +
                     "ALTER TABLE registrations ADD COLUMN disclose INTEGER NOT NULL DEFAULT 0; "
                     "CREATE INDEX registrations_received ON registrations (received); "
                     "UPDATE schema_version SET version = 2; UPDATE registrations SET disclose = 2;");
    std::string error;
    std::unique_ptr<SqliteStore> store = SqliteStore::Open(path, false, &error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ("3", QueryOn(path, "SELECT group_concat(version) FROM schema_version"));
    EXPECT_EQ("id,at,actor,action,receipt,detail",
              QueryOn(path, "SELECT group_concat(name) FROM pragma_table_info('audit')"));
    StoredRegistration r;
    bool found = false;
    ASSERT_TRUE(store->Get(7, &r, &found, &error)) << error;
    ASSERT_TRUE(found);
    EXPECT_EQ(DISCLOSURE_NO, r.disclosure);
    EXPECT_EQ("", r.discloseSource);
    EXPECT_EQ("", r.discloseAt);

    // The player's answer with a new record, at the time received.
    std::string record = SampleRecord();
    IncomingRecord in{record.data(), record.size(), "DMO", "127.0.0.1:2", "2026-12-24T00:00:00Z"};
    in.disclosure = DISCLOSURE_YES;
    StoreOutcome out = store->Store(in);
    ASSERT_EQ(STORE_NEW, out.result) << out.error;
    ASSERT_TRUE(store->Get(out.receipt, &r, &found, &error));
    EXPECT_EQ(DISCLOSURE_YES, r.disclosure);
    EXPECT_EQ("player", r.discloseSource);
    EXPECT_EQ("2026-12-24T00:00:00Z", r.discloseAt);
    // A repeat with another answer changes nothing.
    in.received = "2026-12-25T00:00:00Z";
    in.disclosure = DISCLOSURE_NO;
    EXPECT_EQ(STORE_DUPLICATE, store->Store(in).result);
    ASSERT_TRUE(store->Get(out.receipt, &r, &found, &error));
    EXPECT_EQ(DISCLOSURE_YES, r.disclosure);
    EXPECT_EQ("2026-12-24T00:00:00Z", r.discloseAt);

    // The maker's answers, each with its audit row; unknown clears the answer.
    ASSERT_TRUE(store->SetDisclosure(7, DISCLOSURE_YES, "console:127.0.0.1", &found, &error)) << error;
    ASSERT_TRUE(found);
    ASSERT_TRUE(store->SetDisclosure(out.receipt, DISCLOSURE_UNKNOWN, "cli", &found, &error)) << error;
    ASSERT_TRUE(store->Get(7, &r, &found, &error));
    EXPECT_EQ(DISCLOSURE_YES, r.disclosure);
    EXPECT_EQ("maker", r.discloseSource);
    EXPECT_EQ(20u, r.discloseAt.size()) << r.discloseAt;
    ASSERT_TRUE(store->Get(out.receipt, &r, &found, &error));
    EXPECT_EQ(DISCLOSURE_UNKNOWN, r.disclosure);
    EXPECT_EQ("", r.discloseSource);
    EXPECT_EQ("", r.discloseAt);
    std::vector<AuditEntry> trail;
    ASSERT_TRUE(store->AuditTrail(7, &trail, &error)) << error;
    ASSERT_EQ(1u, trail.size());
    EXPECT_EQ("console:127.0.0.1", trail[0].actor);
    EXPECT_EQ("disclosure", trail[0].action);
    EXPECT_EQ(7u, trail[0].receipt);
    EXPECT_EQ("yes", trail[0].detail);
    EXPECT_EQ(r.received.size(), trail[0].at.size());
    ASSERT_TRUE(store->AuditTrail(out.receipt, &trail, &error));
    ASSERT_EQ(1u, trail.size());
    EXPECT_EQ("unknown", trail[0].detail);
    // No row, no audit.
    ASSERT_TRUE(store->SetDisclosure(99, DISCLOSURE_YES, "cli", &found, &error));
    EXPECT_FALSE(found);
    EXPECT_EQ("2", QueryOn(path, "SELECT count(*) FROM audit"));
}

}  // namespace

namespace {

TEST(DatabaseSetting, ChoosesTheEngineAndKeepsPasswordsOutOfTheLog) {
    EXPECT_TRUE(IsPostgresDatabase("postgresql://maker@127.0.0.1:5432/registrations"));
    EXPECT_TRUE(IsPostgresDatabase("postgres://db.example/registrations"));
    EXPECT_FALSE(IsPostgresDatabase("registrations.db"));
    EXPECT_FALSE(IsPostgresDatabase("./postgresql://x"));
    EXPECT_EQ(RedactedDatabase("postgresql://maker:s3cret@127.0.0.1:5432/registrations"),
              "postgresql://maker:***@127.0.0.1:5432/registrations");
    EXPECT_EQ(
        RedactedDatabase("postgresql://127.0.0.1/registrations?user=maker&password=s3cret&sslmode=require"),
        "postgresql://127.0.0.1/registrations?user=maker&password=***&sslmode=require");
    EXPECT_EQ(RedactedDatabase("postgresql://maker@127.0.0.1:5432/registrations"),
              "postgresql://maker@127.0.0.1:5432/registrations");
    EXPECT_EQ(RedactedDatabase("pass:word@file.db"), "pass:word@file.db");  // a SQLite file name
}

TEST(ConsoleSettings, AreOffUntilAnAddressIsGiven) {
    ReceiverSettings s;
    std::string error;
    EXPECT_FALSE(s.consoleEnabled);
    ASSERT_TRUE(ApplySetting(&s, "console", "127.0.0.1:7532", &error)) << error;
    EXPECT_TRUE(s.consoleEnabled);
    EXPECT_EQ(s.consoleHost, "127.0.0.1");
    EXPECT_EQ(s.consolePort, 7532);
    ASSERT_TRUE(ApplySetting(&s, "console", "[::1]:0", &error)) << error;
    EXPECT_EQ(s.consoleHost, "::1");
    ASSERT_TRUE(ApplySetting(&s, "console", "off", &error));
    EXPECT_FALSE(s.consoleEnabled);
    EXPECT_FALSE(ApplySetting(&s, "console", "7532", &error));
    EXPECT_NE(error.find("console"), std::string::npos) << error;
    EXPECT_FALSE(ApplySetting(&s, "console-password-file", "", &error));
    ASSERT_TRUE(ApplySetting(&s, "console-password-file", "/etc/tallyform/console.password", &error));
    EXPECT_EQ(s.consolePasswordFile, "/etc/tallyform/console.password");
}

}  // namespace
