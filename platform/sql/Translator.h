#pragma once
// Public face of the Oracle-dialect front end. The data-access layer depends on this header
// only: it asks for the parameter names of a statement and for its translation to the engine
// underneath. Everything else in platform/sql is internal to the translator.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sql {

// Raised for text the front end cannot lex, parse or translate. `what()` is worded like a
// server's rejection and names the position (1-based offset in the statement) and the token.
class SqlError : public std::runtime_error {
public:
    SqlError(const std::string& message, std::size_t position, std::string token)
        : std::runtime_error(message), position_(position), token_(std::move(token)) {}
    std::size_t position() const { return position_; }
    const std::string& token() const { return token_; }

private:
    std::size_t position_;
    std::string token_;
};

enum class Dialect { Oracle, SQLite, PostgreSQL };

// The distinct bind names of a statement in order of first appearance, upper-cased
// (`:empresa` and `:EMPRESA` are one parameter; `:1` is named "1"). Colons inside string
// literals, quoted identifiers and comments are not parameters.
std::vector<std::string> parameterNames(std::string_view statement);

// The result column (its name as the translation gives it: an alias as written, quoted exact
// or upper case, else the column's name) that shows the column a query compares by LIKE with
// the bind `bindName` (any letter case), where that comparison is an AND term of the WHERE of
// the statement's outermost query and the column is one of that query's results, by itself
// or through a `*`. nullopt when there is no such column or the text does not parse.
std::optional<std::string> likeResultColumn(std::string_view statement, std::string_view bindName);

// Server objects of the database the statements run against. The suite fills it; the
// translator resolves names through it (a parameterless package function looks like
// `alias.column`; only the catalogue tells them apart).
struct Catalogue {
    // A table or view: Oracle name "SCHEMA.NAME" (upper case) -> the engine's name for it.
    std::map<std::string, std::string> tables;
    // A function or procedure callable from SQL: Oracle name, fully qualified and upper case
    // ("TAVRO.PKG_TAVRO.GET_EMPRESA", "TAVRO_MAT.CUSTO_MEDIO") -> engine name per argument
    // count (overloads by argument count). Session values are routines too: "SYSDATE" and
    // "USER" with 0 arguments; SET ROLE calls the routine SET_ROLE (role, password) found
    // through the search path.
    std::map<std::string, std::map<int, std::string>> routines;
    // Sequences: Oracle name "SCHEMA.NAME" -> engine expression prefix; NEXTVAL becomes a
    // call of `nextvalFunction` with the sequence's Oracle name as a text argument.
    std::map<std::string, std::string> sequences;
    std::string nextvalFunction;
    // Schemas searched, in order, for an unqualified name (the session's synonyms).
    std::vector<std::string> searchPath;
    // Column types per table (Oracle table name -> upper-case column name -> "DATE",
    // "NUMBER", "VARCHAR2", "BLOB", ...): a text compared with a DATE column is read as a
    // date, and result columns get their kind.
    std::map<std::string, std::map<std::string, std::string>> columns;
    // Columns that can never hold NULL (Oracle table or view name -> upper-case column names).
    // Oracle sorts NULL as the greatest value and the engine as the least, so an ORDER BY
    // term says where NULLs go; on a column listed here it says nothing, which lets the
    // engine walk an index in order. A view lists the columns that come from NOT NULL
    // columns of its driving table. Leaving a column out is always safe.
    std::map<std::string, std::set<std::string>> notNull;
    // Substring indexes (SQLite): Oracle table name -> upper-case column -> the engine's FTS5
    // trigram table over that table's rows. A query comparing such a column by LIKE with a
    // bound value or literal looks the pattern up there when the pattern holds three
    // characters in a row that are no wildcards (the rows are then those the index names,
    // checked by the LIKE as written); any other pattern reads the table as without the index.
    std::map<std::string, std::map<std::string, std::string>> wordIndexes;
};

// What the translator knows of a result column's kind; Unknown leaves it to the engine.
enum class ColumnKind { Unknown, Number, Text, Date, Blob };

// One statement for the engine: text with numbered placeholders (`?1`, `?2`, ...; a name used
// twice keeps its number) and, for each number N, parameters[N-1]: the upper-cased name of the
// module's parameter that binds it.
struct EngineStatement {
    std::string text;
    std::vector<std::string> parameters;
    bool returnsRows = false;
    // Result column names as Oracle would give them (unquoted upper case, quoted exact) and
    // their kinds, where known; empty for statements without rows.
    std::vector<std::string> resultNames;
    std::vector<ColumnKind> resultKinds;
    // Where resultNames is empty because a `*` hides the order: kinds by result name (upper
    // case as above) for every column the translator can tell, those behind the `*` included.
    std::map<std::string, ColumnKind> kindsByName;
    // Set when the engine's own count of changed rows is not Oracle's: an update of DUAL
    // touches its one row although the engine changes nothing.
    std::optional<long long> rowsAffected;
    // A value the engine must receive bound although the module wrote it as text (the role
    // password of SET ROLE): placeholders named here take these values, never logged. Their
    // names start with '#', which no bind name of the module can.
    std::map<std::string, std::string> hiddenValues;
};

// A module statement becomes one engine statement, or several for an anonymous block (run
// in order, atomically).
struct Translation {
    std::vector<EngineStatement> statements;
};

class Translator {
public:
    Translator(Dialect target, std::shared_ptr<const Catalogue> catalogue);
    ~Translator();
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    // Translates one module statement; results are cached by the statement text.
    // Throws SqlError for anything it cannot parse or translate.
    std::shared_ptr<const Translation> translate(std::string_view statement);

    Dialect target() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace sql
