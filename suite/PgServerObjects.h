#pragma once
// Texts of the suite's server objects on PostgreSQL, run once when the database is created.
// Internal to the suite.

#include <string>

namespace db {
class PgConnection;
}

namespace suite::pg {

// The schemas of the suite.
inline constexpr const char* kSuiteSchemas[] = {"TAVRO",     "TAVRO_MAT", "TAVRO_FIS",
                                                "TAVRO_GER", "TAVRO_RH",  "TAVRO_FRO",
                                                "TAVRO_MAN", "TAVRO_PCP", "TAVRO_VEN"};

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
// The grants of the suite's role and of PUBLIC on what exists of the suite (run again after
// objects are made again).
std::string grantsSql();
// The server functions, the ledger's and the rules' functions and triggers, the row-level
// policies and the views: everything of the suite that holds no data, in the current
// role (the owner's).
void createProgramObjects(db::PgConnection& c);
// Drops what createProgramObjects makes (in the owner's role): the server refuses to change the
// type of a column that a policy, a trigger's column list or a view names.
void dropProgramObjects(db::PgConnection& c);

} // namespace suite::pg
