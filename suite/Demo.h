#pragma once
// Demo data of the suite database and the bulk generator for scale tests.

#include <sqlite3.h>

#include <QDate>

#include <string>

namespace db {
class PgConnection;
}

namespace suite {

// Fills an empty suite database (schema created, server objects attached) with the demo story:
// three companies, warehouses with central ones, a few hundred materials in families and
// groups with units and equivalences, employees with logins, movement types of every kind,
// commitments, accounts, cost objects, fleet and industrial assets, service and production
// orders, stock with its ledger, blocked materials, permission rows and requisitions.
// Dates are laid out around `today` (production orders of the day, recent consumption).
void loadDemo(sqlite3* db, const QDate& today);

// The same story on a PostgreSQL suite database (schema created, no rows yet), row for row as
// loadDemo writes it on SQLite for the session user `user` (empty: ALMOX1), with a login role
// for each of its storekeepers. One transaction (a savepoint inside the caller's).
void loadDemo(db::PgConnection& c, const QDate& today, const std::string& user = {});

// Copies every row of a scratch SQLite suite database onto a PostgreSQL suite database: the
// server's triggers off while the rows arrive (they are the outcome of the triggers already),
// then its sequences set past the copied keys. Tables are taken in the order their references
// need; a table or column with rows the server lacks is an error.
void copyToServer(sqlite3* scratch, db::PgConnection& c);

// Sizes of a bulk data set.
struct BulkSizes {
    long long materials = 100000;
    long long stockRecords = 200000; // spread over the materials and the warehouses
    long long requisitions = 100000;
    long long items = 300000; // spread over the requisitions
};

// What the generator wrote.
struct BulkResult {
    long long rows = 0;
    double seconds = 0;
};

// Adds generated rows to a suite database: materials, stock records with their opening
// receipt in the ledger, served requisitions and their items with the matching issues, so
// that every balance equals its ledger. Uses the demo's companies, units, groups and
// warehouses when present and creates a minimal frame otherwise.
// `use` says whether other connections may read the file while the rows go in.
enum class BulkFileUse {
    // They may: the rows go in as any writer's, readers keep what they saw before.
    Shared,
    // Nobody opens the file until this returns (a file being built): the rows are written into
    // it once, not into its WAL first.
    Exclusive,
};
BulkResult generateBulk(sqlite3* db, const BulkSizes& sizes, BulkFileUse use = BulkFileUse::Shared);
// The same rows on a PostgreSQL suite database, streamed with COPY in one transaction.
BulkResult generateBulk(db::PgConnection& c, const BulkSizes& sizes);

} // namespace suite
