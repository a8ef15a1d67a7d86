#pragma once
// Entry points of the suite database: the catalogue the SQL translator resolves names with,
// the hook that equips every SQLite connection of the data-access layer with the suite's
// server objects, and the set-up of a new database.

#include <memory>
#include <string>

#include <sqlite3.h>

namespace sql {
struct Catalogue;
}
namespace db {
class Connection;
}

namespace suite {

struct Session;

// Every table, view, routine and sequence of the suite, with column types read from the schema.
std::shared_ptr<const sql::Catalogue> catalogue();

// Equips a raw SQLite connection: session state for `user` (upper-cased) with the server clock
// shifted by `clockOffsetSeconds`, server functions and session tables.
std::shared_ptr<Session> attach(sqlite3* db, const std::string& user,
                                long long clockOffsetSeconds = 0);

// Makes every SQLite connection the data-access layer opens from now on a suite session:
// connection option `user` (default: the operating-system login in upper case),
// `clock_offset` (seconds added to the system clock for SYSDATE) and `empresa` (the initial
// current company). A database file that is not a suite database of this version or an
// older one is refused before anything changes it; an older one is brought up to date.
// Idempotent.
void install();

// The session state of a connection opened through the data-access layer, or null.
std::shared_ptr<Session> sessionOf(db::Connection& connection);

// Creates the suite's schema, stamped with its identity and version, in an empty database.
void createDatabase(sqlite3* db);

} // namespace suite
