#pragma once
// Texts of the suite's server objects on PostgreSQL, run once when the database is created.
// Internal to the suite.

namespace suite::pg {

// The server functions of routineNames(), each in the schema of its Oracle name, and their
// helpers.
const char* serverFunctionsSql();
// The stock-ledger functions and triggers.
const char* ledgerSql();
// Empties the ledger's balances and sums them again from the whole ledger (after rows were
// written with the triggers off).
const char* balanceRebuildSql();
// The module's rules for every storekeeper's login: row-level security, the rules' triggers, the
// requisition's lock taken by every item write.
const char* rulesSql();

} // namespace suite::pg
