#pragma once
// Small helpers over a PostgreSQL connection used by the suite's set-up: statements run as
// they are (several at once), one statement with bound text parameters, and quoting.
// Failures raise SuiteError with the server's text. Internal to the suite.

#include <optional>
#include <string>
#include <vector>

namespace db {
class PgConnection;
}

namespace suite::pg {

// Runs engine SQL (several statements allowed).
void run(db::PgConnection& c, const std::string& sql);
// Runs engine SQL and ignores a failure (the clean-up after a failure).
void runQuietly(db::PgConnection& c, const std::string& sql);
// Runs one statement with text parameters $1, $2, ...; the first column of its first row, or
// nothing (no row, or NULL).
std::optional<std::string> query(db::PgConnection& c, const std::string& sql,
                                 const std::vector<std::optional<std::string>>& params);
// A text as an SQL literal.
std::string literal(const std::string& text);
// What the schema TAVRO's comment says of the database: the suite's mark and its version.
std::string identityComment(int version);

} // namespace suite::pg
