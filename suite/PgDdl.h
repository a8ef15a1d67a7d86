#pragma once
// The PostgreSQL spelling of the suite's table and view definitions, generated from the
// embedded database's: one source of truth for tables, columns, keys, checks, indexes and
// views. Internal to the suite.

#include <string>
#include <vector>

namespace suite::pg {

// Where the quoted qualified names of the embedded definitions go.
enum class Names {
    Schemas,   // "TAVRO_MAT.MATERIAL" -> "TAVRO_MAT"."MATERIAL"
    Temporary, // "TAVRO.TAVRO_SESSION" -> pg_temp."TAVRO_SESSION" (the session's own tables)
};

// The server's type of an Oracle NUMBER given what its parentheses hold ("4", "15,3"; empty when
// it has none): "bigint" for a whole number of at most 18 digits, else "numeric".
std::string numberType(const std::string& precision);

// The engine name of a table or view given its Oracle name "SCHEMA.NAME".
std::string engineName(const std::string& oracleName);

// Statements of `sqliteDdl` (tables, indexes, inserts, views) spelled for PostgreSQL: names
// split into schema and name and quoted upper case, NUMBER(p) and NUMBER(p,0) with p up to 18
// as bigint and any other NUMBER as numeric, VARCHAR2(n) as
// varchar(n), DATE as timestamp(0), BLOB as bytea, an INTEGER PRIMARY KEY as an identity,
// the range checks of numbers without the embedded engine's type test. Tables come in an order
// where each one follows those it references.
std::vector<std::string> translateDdl(const std::string& sqliteDdl, Names names);

} // namespace suite::pg
