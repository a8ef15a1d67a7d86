#pragma once
// Functions the PostgreSQL translation calls where an Oracle built-in needs its operand more
// than once or behaves unlike the engine's (DECODE's NULL match, SUBSTR's positions, MOD by
// zero, GREATEST with a NULL, the text of a number, INSTR, LPAD, ADD_MONTHS and the other
// built-ins README.md marks as session functions). They live in the session's temporary
// schema (`pg_temp.ora_*`, always called qualified), so a translation runs on any database
// without installing anything; every connection that runs translations creates them once.

namespace sql {

// The statements that create the functions; one text, run as is.
const char* pgSessionFunctionsSql();

} // namespace sql
