// One schema for every engine; see store_schema.h.
#include "store_schema.h"

#include <algorithm>

#include "cp1252_text.h"
#include "protocol/record_fields_text.h"
#include "registration_store.h"

namespace {

// Builds, as text, the SQL that creates the registration database, migrates it and names its
// columns; running it is left to the caller. A new database starts at version 1 with the parts of
// CreateSchemaSql in order, then takes the same MigrationSql steps as an old one, and last the
// columns from MissingFieldColumnsSql. Field columns come from RecordFields in its order, and
// RecordFieldTexts returns the values in that order too, so the columns and values of an insert
// line up. The words that differ between engines come from the StoreDialect.
std::string RegistrationsTableSql(const StoreDialect& d) {
    std::string s = std::string("CREATE TABLE registrations (") + "receipt " + d.serialKey +
                    ", "
                    "received TEXT NOT NULL, "
                    "product TEXT NOT NULL, "
                    "peer TEXT NOT NULL, "
                    "record " +
                    d.bytes + " NOT NULL";
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        s += ", ";
        s += RecordFields[i].column;
        // No default here, unlike in a column added later: the table is new, so no stored row
        // needs filling, and an insert must give each field a value.
        s += " TEXT NOT NULL";
    }
    // The once-only rule: one row per record's bytes, whichever receiver
    // stores it.
    return s + ", CONSTRAINT registrations_record_once UNIQUE (record))";
}

}  // namespace

std::string CreateSchemaSql(const StoreDialect& dialect, int part) {
    switch (part) {
        case 0:
            return "CREATE TABLE schema_version (version INTEGER NOT NULL)";
        case 1:
            return RegistrationsTableSql(dialect);
        // The version row goes in last, as it needs the table that part 0 makes.
        default:
            return "INSERT INTO schema_version (version) VALUES (1)";
    }
}

std::string MigrationSql(const StoreDialect& d, int from) {
    switch (from) {
        // A step is several statements in one string, so it must be run by a call that executes
        // them all. The DEFAULT gives rows already stored a value, which NOT NULL demands.
        case 1:
            // 2: the answer to the disclosure question (unknown until the maker
            // records it), and the time received indexed for the console's ranges.
            return "ALTER TABLE registrations ADD COLUMN disclose INTEGER NOT NULL DEFAULT 0; "
                   "CREATE INDEX registrations_received ON registrations (received); "
                   "UPDATE schema_version SET version = 2";
        case 2:
            // 3: where the disclosure answer came from and when, and the audit
            // trail of the maker's changes to stored data.
            return std::string(
                       "ALTER TABLE registrations ADD COLUMN disclose_source TEXT NOT NULL DEFAULT ''; "
                       "ALTER TABLE registrations ADD COLUMN disclose_at TEXT NOT NULL DEFAULT ''; "
                       "CREATE TABLE audit (id ") +
                   d.serialKey +
                   ", at TEXT NOT NULL, actor TEXT NOT NULL, "
                   "action TEXT NOT NULL, receipt " +
                   d.bigInteger +
                   " NOT NULL, detail TEXT NOT NULL); "
                   "UPDATE schema_version SET version = 3";
        // There is no step from the newest version, 3, or from an unknown one; the result is then
        // empty.
        default:
            return std::string();
    }
}
static_assert(STORE_SCHEMA_VERSION == 3, "a new version needs its step in MigrationSql");

std::vector<std::string> MissingFieldColumnsSql(const std::vector<std::string>& present) {
    std::vector<std::string> statements;
    for (const RecordField& field : RecordFields) {
        // The names must match exactly, case included. Columns in present that RecordFields does
        // not know are left alone.
        if (std::find(present.begin(), present.end(), field.column) == present.end()) {
            // An added column lands at the end of the table, so the table's own column order may
            // differ from field order. Statements should name their columns, not count on
            // positions.
            statements.push_back(std::string("ALTER TABLE registrations ADD COLUMN ") + field.column +
                                 " TEXT NOT NULL DEFAULT ''");
        }
    }
    return statements;
}

std::string FieldColumns() {
    std::string s;
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        s += ", ";
        s += RecordFields[i].column;
    }
    return s;
}

std::string InsertColumns() {
    // Seven names stand before the fields, as STORE_INSERT_VALUES_BEFORE_FIELDS says, so field 1
    // is value 8. The receipt is left out because the database numbers it.
    return "received, product, peer, record, disclose, disclose_source, disclose_at" + FieldColumns();
}

bool RecordFieldTexts(const IncomingRecord& record, std::vector<std::string>* fields, std::string* error) {
    RecordFieldSpan spans[RECORD_FIELD_COUNT];
    // Checked before fields is touched, so a record that fails leaves the caller's list as it was.
    if (SplitRecordLine(record.bytes, record.length, spans) != RECORD_FIELD_COUNT) {
        *error = "the record does not have " + std::to_string(RECORD_FIELD_COUNT) + " fields";
        return false;
    }
    fields->clear();
    for (int i = 0; i < RECORD_FIELD_COUNT; ++i) {
        // Converts after the split, because the spans count raw bytes: the single byte E9 becomes
        // two bytes in UTF-8 and would shift each later offset.
        fields->push_back(Cp1252ToUtf8(record.bytes + spans[i].offset, spans[i].length));
    }
    return true;
}
