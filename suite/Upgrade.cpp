// Bringing a suite database of an older schema version up to the current one.
//
// The current declarations are the reference: a table missing from the file is created, a
// table whose stored declaration differs (a range check or a column added since) is rebuilt
// with its rows, a missing index is created, and views and triggers, which hold no data, are
// made again. What each version added:
//   0 -> 1  files without an identity: the requisition list's index, the served-requisition
//           triggers, the column-size guards (refused while a row holds a longer text), the
//           quantity and value range checks of the stock tables, and balances moved in exact
//           thousandths by the stock triggers.
//   1 -> 2  the stock ledger's covering indexes for the balance (widened), the average cost
//           and the weekly consumption.
//   2 -> 3  the requisition list's index carries the served flag.
//   3 -> 4  the ledger's balances per material, warehouse and company, which the server
//           functions read instead of summing the ledger: summed from the file's ledger.
//   4 -> 5  the substring (trigram) indexes of the names the lookups search, filled from
//           their tables. Every upgrade fills them again: a rebuilt table's rows get new
//           row ids.
//   5 -> 6  the ledger's requisition index holds only the rows that name a requisition.
//   6 -> 7  the requisitions' year and number, the material and the warehouse codes declared
//           NUMBER(4) and NUMBER(10) (whole numbers, bigint on a server): the tables that hold
//           them are rebuilt with their rows; the engine stores and compares them as before.
// A suite on a PostgreSQL server has its own upgrade (PgUpgrade.cpp) over the same versions.

#include "suite/Identity.h"
#include "suite/Schema.h"
#include "suite/Sqlite.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace suite {

namespace {

struct Declared {
    std::string type; // "table" or "index"
    std::string name;
    std::string sql;
};

// Tables and indexes as the current schema declares them, in their order, read back from a
// scratch database so that their text is exactly what the engine stores.
std::vector<Declared> currentDeclarations() {
    sqlite3* scratch = nullptr;
    if (sqlite3_open(":memory:", &scratch) != SQLITE_OK) {
        sqlite3_close(scratch);
        throw SuiteError("out of memory");
    }
    std::vector<Declared> out;
    try {
        exec(scratch, tableDefinitions());
        Statement st(scratch, "SELECT type, name, sql FROM sqlite_schema WHERE type IN "
                              "('table', 'index') AND sql IS NOT NULL ORDER BY rowid");
        while (st.step())
            out.push_back({st.text(0), st.text(1), st.text(2)});
    } catch (...) {
        sqlite3_close(scratch);
        throw;
    }
    sqlite3_close(scratch);
    return out;
}

std::map<std::string, std::string> storedDeclarations(sqlite3* db) {
    std::map<std::string, std::string> out;
    Statement st(db, "SELECT name, sql FROM sqlite_schema WHERE type IN ('table', 'index') "
                     "AND sql IS NOT NULL");
    while (st.step())
        out[st.text(0)] = st.text(1);
    return out;
}

std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::vector<std::string> columnsOf(sqlite3* db, const std::string& table) {
    std::vector<std::string> out;
    Statement st(db, "SELECT name FROM pragma_table_info(?1)");
    st.bind(1, table);
    while (st.step())
        out.push_back(st.text(0));
    return out;
}

// Rebuilds `table` to its current declaration, keeping its rows: a new table beside it, the
// rows copied, the old one dropped and the new one renamed (the engine's own way to change a
// table's constraints).
void rebuild(sqlite3* db, const Declared& table) {
    const std::string head = "CREATE TABLE " + quoted(table.name);
    if (table.sql.compare(0, head.size(), head) != 0)
        throw SuiteError("unexpected declaration of " + table.name);
    const std::string scratchName = table.name + "__NOVO";
    std::string sql = "CREATE TABLE ";
    sql += quoted(scratchName);
    sql += table.sql.substr(head.size());
    exec(db, sql.c_str());

    const std::vector<std::string> fresh = columnsOf(db, scratchName);
    const std::set<std::string> wanted(fresh.begin(), fresh.end());
    std::string columns;
    for (const std::string& column : columnsOf(db, table.name)) {
        if (!wanted.count(column))
            throw SuiteError("column " + column + " of " + table.name + " would be lost");
        if (!columns.empty())
            columns += ", ";
        columns += quoted(column);
    }
    std::string copy = "INSERT INTO ";
    copy += quoted(scratchName);
    copy += " (" + columns + ") SELECT " + columns + " FROM ";
    copy += quoted(table.name);
    exec(db, copy.c_str());
    std::string swap = "DROP TABLE ";
    swap += quoted(table.name);
    swap += "; ALTER TABLE ";
    swap += quoted(scratchName);
    swap += " RENAME TO ";
    swap += quoted(table.name);
    exec(db, swap.c_str());
}

void dropAll(sqlite3* db, const char* type) {
    std::vector<std::string> names;
    {
        Statement st(db, "SELECT name FROM sqlite_schema WHERE type = ?1");
        st.bind(1, type);
        while (st.step())
            names.push_back(st.text(0));
    }
    for (const std::string& name : names) {
        std::string sql = "DROP ";
        sql += type;
        sql += " IF EXISTS ";
        sql += quoted(name);
        exec(db, sql.c_str());
    }
}

void bringUpToDate(sqlite3* db) {
    // Views and triggers name the tables about to be rebuilt; they are made again at the end.
    dropAll(db, "trigger");
    dropAll(db, "view");
    const std::vector<Declared> declared = currentDeclarations();
    std::map<std::string, std::string> stored = storedDeclarations(db);
    for (const Declared& d : declared) {
        if (d.type != "table")
            continue;
        const auto found = stored.find(d.name);
        if (found == stored.end())
            exec(db, d.sql.c_str());
        else if (found->second != d.sql)
            rebuild(db, d);
    }
    stored = storedDeclarations(db); // a rebuilt table lost its indexes
    for (const Declared& d : declared) {
        if (d.type != "index")
            continue;
        const auto found = stored.find(d.name);
        if (found != stored.end() && found->second == d.sql)
            continue;
        if (found != stored.end()) {
            std::string drop = "DROP INDEX ";
            drop += quoted(d.name);
            exec(db, drop.c_str());
        }
        exec(db, d.sql.c_str());
    }
    // A file made before the column-size guards may hold texts longer than their columns:
    // the guards would refuse every later change of those rows (ORA-12899 on a save that
    // never touched the text), so such a file is left as it was, saying which.
    requireTextsFit(db);
    // The balances are the ledger's sums; the ledger's triggers were off while tables were
    // rebuilt, and a file of an earlier version has no balances at all.
    exec(db, balanceRebuildDefinitions());
    createWordIndexes(db, true);
    createProgramObjects(db);
    stampIdentity(db);
}

} // namespace

void upgradeSchema(sqlite3* db, const std::string& path) {
    // Rebuilding a table must not set off the references to it: they are switched off around
    // the transaction (the switch does nothing inside one) and put back as they were.
    Statement keys(db, "PRAGMA foreign_keys");
    const bool foreignKeys = keys.step() && keys.integer(0) != 0;
    keys.reset();
    exec(db, "PRAGMA foreign_keys = OFF");
    try {
        exec(db, "BEGIN IMMEDIATE");
        try {
            // Another process may have brought the file up to date while this one waited.
            Statement version(db, "PRAGMA user_version");
            Statement application(db, "PRAGMA application_id");
            const bool current = version.step() && application.step() &&
                                 application.integer(0) == kApplicationId &&
                                 version.integer(0) >= kSchemaVersion;
            version.reset();
            application.reset();
            if (!current)
                bringUpToDate(db);
            exec(db, "COMMIT");
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (const SuiteError& e) {
        if (foreignKeys)
            sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        throw SuiteError("the suite database \"" + path +
                         "\" of an earlier version could not be brought up to date (" + e.what() +
                         "); the file was left unchanged");
    }
    if (foreignKeys)
        exec(db, "PRAGMA foreign_keys = ON");
}

} // namespace suite
