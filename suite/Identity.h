#pragma once
// What a suite database file is: the SQLite header carries the suite's application id and,
// as user_version, the version of the schema the file holds. Opening a file checks them
// before anything changes the file.

#include <sqlite3.h>

#include <QString>

#include <cstdint>

namespace suite {

// "TAVR": the suite's mark in the header of its database files.
constexpr std::int32_t kApplicationId = 0x54415652;
// The version of the schema this program creates. 1: the first file with an identity (files
// without one are version 0). 2: the stock ledger's covering indexes. 3: the requisition
// list's index with the served flag. 4: the ledger's balances per material, warehouse and
// company. 5: the substring indexes of the searched names. 6: the ledger's requisition
// index restricted to the rows that name a requisition. 7: the requisitions' year and number,
// the material and warehouse codes declared whole numbers (bigint on a server).
constexpr int kSchemaVersion = 7;

// Writes the suite's identity and the current schema version (inside the caller's
// transaction).
void stampIdentity(sqlite3* db);

// Checks the database file `path` just opened on `db`, before anything has changed it. A file
// this connection created (`created`, still empty) passes. A suite database of the current
// version passes; an older one is brought up to date in one transaction. Anything else is
// refused with a SuiteError that says what the file is, and the file is left as it was: an
// empty file, a file that is no SQLite database, an SQLite database of another application,
// or a suite database of a newer version.
void guardFile(sqlite3* db, const QString& path, bool created);

} // namespace suite
