#include "suite/PgDdl.h"

#include "suite/Sqlite.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>

namespace suite::pg {

namespace {

// Words of the definitions that are SQL, not names.
const std::set<std::string>& keywords() {
    static const std::set<std::string> words = {
        "AND",    "AS",     "CASCADE", "CHECK",   "CONSTRAINT", "CREATE", "DEFAULT",
        "DELETE", "EXISTS", "FOREIGN", "FROM",    "IF",         "IN",     "INDEX",
        "INSERT", "INTO",   "IS",      "JOIN",    "KEY",        "LEFT",   "NOT",
        "NULL",   "ON",     "OR",      "PRIMARY", "REFERENCES", "SELECT", "TABLE",
        "TEMP",   "UNIQUE", "UPDATE",  "SET",     "VALUES",     "VIEW",   "WHERE"};
    return words;
}

std::string quote(const std::string& name) {
    return "\"" + name + "\"";
}

// One statement of the definitions, split into tokens: what it creates and what it needs.
struct Piece {
    std::string text;
    std::string creates;         // the table a CREATE TABLE makes
    std::set<std::string> needs; // tables it references
};

bool isWordStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Spells one statement for PostgreSQL; fills what it creates and references (Oracle names).
Piece translateStatement(const std::string& in, Names names) {
    Piece piece;
    std::string& out = piece.text;
    std::string previous; // the last word or quoted name, upper case
    std::size_t i = 0;
    while (i < in.size()) {
        const char c = in[i];
        if (c == '-' && i + 1 < in.size() && in[i + 1] == '-') {
            while (i < in.size() && in[i] != '\n')
                ++i;
            continue;
        }
        if (c == '\'') {
            std::size_t j = i + 1;
            while (j < in.size()) {
                if (in[j] == '\'' && (j + 1 >= in.size() || in[j + 1] != '\''))
                    break;
                j += in[j] == '\'' ? 2 : 1;
            }
            out.append(in, i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (c == '"') {
            const std::size_t close = in.find('"', i + 1);
            if (close == std::string::npos)
                throw SuiteError("unterminated name in the suite's definitions");
            const std::string name = in.substr(i + 1, close - i - 1);
            i = close + 1;
            const std::size_t dot = name.find('.');
            if (previous == "CONSTRAINT") {
                out += quote(name); // a constraint's name names its column: kept whole
            } else if (previous == "INDEX") {
                // An index lives in its table's schema: its own name is unqualified.
                out += quote(dot == std::string::npos ? name : name.substr(dot + 1));
            } else {
                const std::string oracle = dot == std::string::npos ? "SYS." + name : name;
                if (previous == "TABLE" || previous == "VIEW" || previous == "EXISTS")
                    piece.creates = oracle;
                else if (previous == "REFERENCES")
                    piece.needs.insert(oracle);
                out += names == Names::Temporary && dot != std::string::npos
                           ? "pg_temp." + quote(name.substr(dot + 1))
                           : engineName(oracle);
            }
            previous = name;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t j = i;
            while (j < in.size() &&
                   (std::isalnum(static_cast<unsigned char>(in[j])) || in[j] == '.'))
                ++j;
            out.append(in, i, j - i);
            i = j;
            continue;
        }
        if (isWordStart(c)) {
            std::size_t j = i;
            while (j < in.size() && isWordChar(in[j]))
                ++j;
            const std::string word = in.substr(i, j - i);
            i = j;
            // An engine function (abs, round) and an SQL word are written as they are.
            const bool asIs =
                std::islower(static_cast<unsigned char>(word[0])) || keywords().count(word) > 0;
            if (asIs) {
                out += word;
            } else if (word == "NUMBER" || word == "VARCHAR2" || word == "DATE" || word == "BLOB" ||
                       word == "INTEGER") {
                if (word == "NUMBER") {
                    std::size_t k = i;
                    while (k < in.size() && in[k] == ' ')
                        ++k;
                    std::string precision;
                    if (k < in.size() && in[k] == '(') {
                        const std::size_t close = in.find(')', k);
                        precision = in.substr(k + 1, close - k - 1);
                        i = close + 1;
                    }
                    out += numberType(precision);
                } else if (word == "VARCHAR2") {
                    out += "varchar";
                } else if (word == "DATE") {
                    out += "timestamp(0)";
                } else if (word == "BLOB") {
                    out += "bytea";
                } else {
                    out += "bigint GENERATED BY DEFAULT AS IDENTITY";
                }
            } else {
                out += quote(word);
            }
            previous = word;
            continue;
        }
        out += c;
        ++i;
    }
    return piece;
}

// The statements of a text of definitions, split at the semicolons outside quotes.
std::vector<std::string> statements(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    char inside = 0;
    bool comment = false;
    for (char c : text) {
        if (comment) {
            current += c;
            comment = c != '\n';
            continue;
        }
        if (inside) {
            current += c;
            if (c == inside)
                inside = 0;
            continue;
        }
        if (c == '\'' || c == '"')
            inside = c;
        if (c == '-' && !current.empty() && current.back() == '-')
            comment = true;
        if (c == ';') {
            if (current.find_first_not_of(" \n\t") != std::string::npos)
                out.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    if (current.find_first_not_of(" \n\t") != std::string::npos)
        out.push_back(current);
    return out;
}

} // namespace

// The server's type of an Oracle NUMBER given what its parentheses hold ("" when it has none).
// A whole number of at most 18 digits (NUMBER(p), NUMBER(p,0)) is a bigint: its comparisons are
// leakproof, so a condition on it may be an index condition beneath a row-level policy, which
// a numeric comparison may not. Any other NUMBER is numeric, which keeps every digit it is
// given as the embedded engine does; the range check named after the column says its p and s.
std::string numberType(const std::string& precision) {
    if (precision.empty())
        return "numeric";
    const std::size_t comma = precision.find(',');
    const auto digits = [](const std::string& t) {
        const std::size_t b = t.find_first_not_of(' ');
        const std::size_t e = t.find_last_not_of(' ');
        return b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
    };
    const std::string p = digits(precision.substr(0, comma));
    const std::string s = comma == std::string::npos ? "0" : digits(precision.substr(comma + 1));
    const bool whole = !p.empty() && p.size() <= 2 && std::all_of(p.begin(), p.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
    if (whole && s == "0" && std::stoi(p) >= 1 && std::stoi(p) <= 18)
        return "bigint";
    return "numeric";
}

std::string engineName(const std::string& oracleName) {
    const std::size_t dot = oracleName.find('.');
    const std::string schema = oracleName.substr(0, dot);
    const std::string name = oracleName.substr(dot + 1);
    // DUAL is the suite's own one-row table, in its main schema.
    if (schema == "SYS")
        return quote("TAVRO") + "." + quote(name);
    return quote(schema) + "." + quote(name);
}

std::vector<std::string> translateDdl(const std::string& sqliteDdl, Names names) {
    // The embedded engine tests the stored type in the range checks; here the column's type
    // does.
    static const std::regex typeTest(R"(typeof\(\w+\) IN \('integer', 'real'\) AND )");
    const std::string ddl = std::regex_replace(sqliteDdl, typeTest, "");
    std::vector<Piece> tables, rest;
    for (const std::string& st : statements(ddl)) {
        Piece p = translateStatement(st, names);
        if (p.text.find_first_not_of(" \n\t") == std::string::npos)
            continue; // a comment alone
        const bool table = p.text.find("CREATE TABLE") != std::string::npos ||
                           p.text.find("CREATE TEMP TABLE") != std::string::npos;
        (table ? tables : rest).push_back(std::move(p));
    }
    // The server wants a referenced table to exist: each table after those it references
    // (a table may reference itself).
    std::vector<std::string> out;
    std::set<std::string> made;
    while (!tables.empty()) {
        const auto ready = std::find_if(tables.begin(), tables.end(), [&](const Piece& p) {
            return std::all_of(p.needs.begin(), p.needs.end(), [&](const std::string& n) {
                return n == p.creates || made.count(n) ||
                       std::none_of(tables.begin(), tables.end(),
                                    [&](const Piece& q) { return q.creates == n; });
            });
        });
        if (ready == tables.end())
            throw SuiteError("the suite's tables reference each other in a cycle");
        made.insert(ready->creates);
        out.push_back(ready->text);
        tables.erase(ready);
    }
    for (Piece& p : rest)
        out.push_back(std::move(p.text));
    return out;
}

} // namespace suite::pg
