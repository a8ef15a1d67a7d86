#pragma once
// Functions the SQLite translation calls where Oracle's built-ins need a value more than once
// or answer unlike the engine's own (DECODE's operand, TO_CHAR of a number, MOD, SIGN, SUBSTR,
// TO_DATE, TRUNC of an unknown kind or of a date to a unit, ROUND, UPPER and LOWER of any
// letter, INSTR, LPAD, ADD_MONTHS, ... : README.md lists them). Written in SQL, each use
// would copy the operand into the text: nested calls grow exponentially and a volatile operand
// (`seq.NEXTVAL`) would be drawn once per copy. As functions, SQLite evaluates every argument
// once. Every connection that runs translated
// statements installs them.

#include <optional>
#include <string_view>

struct sqlite3;
struct sqlite3_value;

namespace sql {

// Installs the functions on one connection. Returns the SQLite result code (SQLITE_OK).
int installSqliteFunctions(sqlite3* db);

// The error Oracle raises when a text that is not a number is used as one.
inline constexpr const char* kInvalidNumber = "TAVRO-01722: número inválido";

// A text read as a number the way Oracle reads it: optional blanks, a sign, digits with an
// optional '.' and an optional exponent, and nothing else. Nothing for anything else.
std::optional<double> parseNumber(std::string_view text);

// The number an engine value holds: nothing for NULL; a text must be a number as a whole
// (parseNumber) or the invalid-number error (kInvalidNumber) is thrown as std::runtime_error.
std::optional<double> numberOf(sqlite3_value* value);

} // namespace sql
