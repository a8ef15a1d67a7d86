#pragma once
// The golden fixture on the PostgreSQL server of the test command (TAVRO_TEST_PG): the same
// tables in a schema of its own, the same session functions with the same fixed answers,
// written in SQL. Statements go through the PostgreSQL translation.

#include "tests/sql/EngineFixture.h"

#include <cstdlib>

struct pg_conn;

namespace sqltest {

// The server to test on, or empty when the tests run without one.
inline std::string pgTestServer() {
    const char* s = std::getenv("TAVRO_TEST_PG");
    return s != nullptr ? s : "";
}

class PgSqlFixture : public EngineFixture {
public:
    explicit PgSqlFixture(const std::vector<Table>& tables);
    ~PgSqlFixture() override;
    PgSqlFixture(const PgSqlFixture&) = delete;
    PgSqlFixture& operator=(const PgSqlFixture&) = delete;

    sql::Catalogue& catalogue() override { return *catalogue_; }
    std::vector<std::string> run(const std::string& statement,
                                 const std::map<std::string, Value>& binds = {}) override;
    std::shared_ptr<const sql::Translation> translate(const std::string& statement) override;
    const std::vector<std::string>& lastColumns() const override { return lastColumns_; }
    std::vector<std::string> roleCalls() override;
    long long lastChanges() const override { return lastChanges_; }

    // Runs the server's own SQL; throws with the server's text.
    void exec(const std::string& text);
    // A function of the fixture's schema, `name(args) RETURNS type AS $$ body $$` (SQL);
    // returns its engine name.
    std::string function(const std::string& name, const std::string& args,
                         const std::string& returns, const std::string& body);

private:
    pg_conn* conn_ = nullptr;
    std::string schema_;
    std::shared_ptr<sql::Catalogue> catalogue_;
    std::unique_ptr<sql::Translator> translator_;
    std::vector<std::string> lastColumns_;
    long long lastChanges_ = 0;
};

} // namespace sqltest
