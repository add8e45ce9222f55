// The registration database's schema, its migrations and its version: one
// definition that every engine builds its statements from. The engines
// differ only in a few type words, kept in a StoreDialect each.
#ifndef TALLYFORM_RECEIVER_STORE_SCHEMA_H
#define TALLYFORM_RECEIVER_STORE_SCHEMA_H

#include <string>
#include <vector>

struct IncomingRecord;

// The version a database is migrated to when it is opened.
enum { STORE_SCHEMA_VERSION = 3 };

// The words in which one engine spells the schema's types.
struct StoreDialect {
    const char* serialKey;    // an integer key the database numbers itself
    const char* bytes;        // a column of raw bytes
    const char* bigInteger;   // an integer column wide enough for a receipt
    const char* placeholder;  // a bound value's mark, before its number from 1: ?1 or $1
    const char* byteOrder;    // after a text in ORDER BY: compare its bytes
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
