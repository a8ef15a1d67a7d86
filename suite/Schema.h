#pragma once
// The suite database's schema on SQLite: every table and view of the schemas TAVRO, TAVRO_MAT,
// TAVRO_FIS, TAVRO_GER, TAVRO_RH, TAVRO_FRO, TAVRO_MAN, TAVRO_PCP and TAVRO_VEN in one file,
// each under its quoted qualified name ("TAVRO_MAT.MATERIAL"), plus the stock-ledger triggers
// and the per-connection session tables.

#include <sqlite3.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace suite {

const char* tableDefinitions();
const char* viewDefinitions();
// Columns of the views that can never be NULL (view name -> column names): the engine cannot
// tell them from a view's declaration, the translator needs them to let ordered reads use an
// index.
const std::map<std::string, std::set<std::string>>& viewNotNullColumns();
const char* triggerDefinitions();
const char* sessionTableDefinitions();
// Empties the ledger's balances (TAVRO_MAT.SALDO_ESTOQUE) and sums them again from the whole
// ledger: for a ledger written while its triggers were off.
const char* balanceRebuildDefinitions();

// The name columns the lookups search for a word anywhere (`NOME LIKE :WordSearch`). Each has
// a substring index: on SQLite an external-content FTS5 table with the trigram tokenizer over
// the table's rows (the translator looks a pattern up there), on a server a `pg_trgm` GIN index.
struct SearchedColumn {
    const char* table;  // Oracle name, "TAVRO_MAT.MATERIAL"
    const char* column; // "NOME"
};
const std::vector<SearchedColumn>& searchedColumns();
// The SQLite index table of a searched column, "palavras_material_nome": no dot and no schema
// prefix, so the lists of the suite's own tables leave it (and the engine's tables behind it)
// out.
std::string wordIndexTable(const SearchedColumn& column);
// Creates the substring indexes that are missing, filled from their tables, and the triggers
// that keep them; with `rebuild` every index is filled again from its table (the rows of a
// rebuilt table have new row ids).
void createWordIndexes(sqlite3* db, bool rebuild);

// True when the database already holds the suite's tables.
bool hasSchema(sqlite3* db);
// Creates tables, views and triggers in one transaction. Raises SuiteError when the database
// is not empty of them or the engine refuses.
void createSchema(sqlite3* db);
// Creates the connection's own session tables (idempotent).
void createSessionTables(sqlite3* db);
// Creates the views, the stock-ledger triggers and the column-size guards over the tables
// already there (which carry no data of their own and can always be made again).
void createProgramObjects(sqlite3* db);
// Raises SuiteError naming the first text column of the suite's tables that holds a text
// longer than its declared size, and how many rows do: the column-size guards would refuse
// every later change of such a row.
void requireTextsFit(sqlite3* db);
// Brings a suite database of an older schema version (`path` names it in messages) up to the
// current one in one transaction: tables created or rebuilt to their current declaration with
// their rows, missing indexes, views and triggers made again, the identity stamped. On
// failure nothing changes and a SuiteError says why.
void upgradeSchema(sqlite3* db, const std::string& path);

} // namespace suite
