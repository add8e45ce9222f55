// The registration database's schema, its migrations and its version: one
// definition that every engine builds its statements from. The engines
// differ only in a few words, kept in a StoreDialect each. The record's
// field columns follow the field table by themselves: a store adds any
// missing one when it opens, so a new field needs no schema version.
#ifndef TALLYFORM_RECEIVER_STORE_SCHEMA_H
#define TALLYFORM_RECEIVER_STORE_SCHEMA_H

#include <string>
#include <vector>

struct IncomingRecord;

// The version a database is migrated to when it is opened. A new version is
// for a change other than a field column (those follow RecordFields).
enum { STORE_SCHEMA_VERSION = 3 };

// The words in which one engine spells the schema's types.
struct StoreDialect {
    const char* serialKey;    // an integer key the database numbers itself
    const char* bytes;        // a column of raw bytes
    const char* bigInteger;   // an integer column wide enough for a receipt
    const char* placeholder;  // a bound value's mark, before its number from 1: ?1 or $1
    const char* byteOrder;    // after a text in ORDER BY: compare its bytes
    const char* columnNames;  // a query whose rows name the registrations table's columns
};

// Each engine's row is kept with that engine (SqliteDialect in
// sqlite_store.h, PostgresDialect in postgres_store.h).

// The statements that create a database at version 1 (the version table,
// the registrations table and its version row), one per element.
std::string CreateSchemaSql(const StoreDialect& dialect, int part);
enum { STORE_CREATE_PARTS = 3 };

// The statements that take a database from version `from` to from + 1
// (1 <= from < STORE_SCHEMA_VERSION), the version row's update included.
std::string MigrationSql(const StoreDialect& dialect, int from);

// The statements that add each field column of RecordFields that is not
// among present (the registrations table's column names, as the dialect's
// columnNames query gives them), one per element; none when all are there.
// A column added so reads '' in the rows stored before it. Run after the
// migrations, in the same transaction.
std::vector<std::string> MissingFieldColumnsSql(const std::vector<std::string>& present);

// ", col1, col2, ..." for the record's field columns, in field order.
std::string FieldColumns();

// The columns an INSERT of a new registration names, in the order its
// values go: the arrival, the player's answer, then the record's fields.
std::string InsertColumns();
enum { STORE_INSERT_VALUES_BEFORE_FIELDS = 7 };

// The record's fields as UTF-8 text, field 1 first, as the field columns
// keep them. False with error when the line does not split into them.
bool RecordFieldTexts(const IncomingRecord& record, std::vector<std::string>* fields, std::string* error);

#endif
