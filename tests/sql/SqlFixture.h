#pragma once
// A small SQLite database and the catalogue that describes it, for running translations for
// real. Tables live in one file under their Oracle names ("SCHEMA.NAME"), as the suite keeps
// them; the session functions are fixed so results are predictable.

#include "tests/sql/EngineFixture.h"

#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace sqltest {

class SqlFixture : public EngineFixture {
public:
    explicit SqlFixture(const std::vector<Table>& tables);
    ~SqlFixture() override;
    SqlFixture(const SqlFixture&) = delete;
    SqlFixture& operator=(const SqlFixture&) = delete;

    sql::Catalogue& catalogue() override { return *catalogue_; }
    sqlite3* db() { return db_; }

    // Translates (through a translator made on first use) and runs every engine statement;
    // returns the rows of the last one as "a|b|c" texts, NULL written as "~".
    std::vector<std::string> run(const std::string& statement,
                                 const std::map<std::string, Value>& binds = {}) override;
    // The engine statements of a translation.
    std::shared_ptr<const sql::Translation> translate(const std::string& statement) override;
    // Column names the engine reported for the last statement run.
    const std::vector<std::string>& lastColumns() const override { return lastColumns_; }
    // Arguments each call of the routine `set_role_fn` received.
    std::vector<std::string> roleCalls() override { return roleCalls_; }
    long long lastChanges() const override { return lastChanges_; }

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
