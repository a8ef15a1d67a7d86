#pragma once
// A small SQLite database and the catalogue that describes it, for running translations for
// real. Tables live in one file under their Oracle names ("SCHEMA.NAME"), as the suite keeps
// them; the session functions are fixed so results are predictable.

#include "platform/sql/Translator.h"

#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace sqltest {

// A bound value: NULL, a number or a text.
using Value = std::variant<std::monostate, double, std::string>;

struct Table {
    std::string name;                                         // "SCHEMA.NAME"
    std::vector<std::pair<std::string, std::string>> columns; // name, Oracle type
    std::vector<std::vector<Value>> rows;
};

class SqlFixture {
public:
    explicit SqlFixture(const std::vector<Table>& tables);
    ~SqlFixture();
    SqlFixture(const SqlFixture&) = delete;
    SqlFixture& operator=(const SqlFixture&) = delete;

    sql::Catalogue& catalogue() { return *catalogue_; }
    sqlite3* db() { return db_; }

    // Translates (through a translator made on first use) and runs every engine statement;
    // returns the rows of the last one as "a|b|c" texts, NULL written as "~".
    std::vector<std::string> run(const std::string& statement,
                                 const std::map<std::string, Value>& binds = {});
    // The engine statements of a translation.
    std::shared_ptr<const sql::Translation> translate(const std::string& statement);
    // Column names the engine reported for the last statement run.
    const std::vector<std::string>& lastColumns() const { return lastColumns_; }
    // Arguments each call of the routine `set_role_fn` received.
    const std::vector<std::string>& roleCalls() const { return roleCalls_; }
    long long lastChanges() const { return lastChanges_; }

private:
    sqlite3* db_ = nullptr;
    std::shared_ptr<sql::Catalogue> catalogue_;
    std::unique_ptr<sql::Translator> translator_;
    std::vector<std::string> lastColumns_;
    std::vector<std::string> roleCalls_;
    long long lastChanges_ = 0;
    long long sequence_ = 100;
};

} // namespace sqltest
