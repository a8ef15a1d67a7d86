#pragma once
// Describes the tables of a test database to the SQL translator: every table of the SQLite
// schema becomes visible, unqualified, under the schema APP, with its declared column types.

#include "platform/db/SqliteConnection.h"
#include "platform/sql/Translator.h"

#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>

namespace dbtest {

// Extra routines: Oracle name (unqualified) -> argument count -> engine function.
using Routines = std::map<std::string, std::map<int, std::string>>;

inline std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

inline void describeSchema(db::Connection& connection, const Routines& routines = {}) {
    auto& c = dynamic_cast<db::SqliteConnection&>(connection);
    auto cat = std::make_shared<sql::Catalogue>();
    cat->searchPath = {"APP"};
    sqlite3_stmt* tables = nullptr;
    sqlite3_prepare_v2(c.handle(),
                       "select name from sqlite_schema where type in ('table', 'view') and "
                       "name not like 'sqlite%'",
                       -1, &tables, nullptr);
    while (sqlite3_step(tables) == SQLITE_ROW) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
        const std::string oracle = "APP." + upper(name);
        cat->tables[oracle] = name;
        sqlite3_stmt* cols = nullptr;
        sqlite3_prepare_v2(c.handle(), ("pragma table_info(\"" + name + "\")").c_str(), -1, &cols,
                           nullptr);
        while (sqlite3_step(cols) == SQLITE_ROW) {
            const std::string col = reinterpret_cast<const char*>(sqlite3_column_text(cols, 1));
            const unsigned char* type = sqlite3_column_text(cols, 2);
            std::string t = upper(type != nullptr ? reinterpret_cast<const char*>(type) : "");
            t = t.substr(0, t.find('('));
            cat->columns[oracle][upper(col)] = t;
        }
        sqlite3_finalize(cols);
    }
    sqlite3_finalize(tables);
    for (const auto& [name, overloads] : routines)
        cat->routines["APP." + upper(name)] = overloads;
    c.setCatalogue(cat);
}

// One value read with the engine's own SQL (pragmas and the like).
inline std::string nativeScalar(db::Connection& connection, const char* sqlText) {
    auto& c = dynamic_cast<db::SqliteConnection&>(connection);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(c.handle(), sqlText, -1, &s, nullptr);
    std::string out;
    if (s != nullptr && sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0) != nullptr)
        out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return out;
}

} // namespace dbtest
