#pragma once
// A suite database for tests: schema created through the data-access layer's SQLite driver,
// with the suite's server objects on every connection, and helpers to run Oracle-dialect
// statements through the real translator.

#include "tests/support/PgSuiteDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/SqliteConnection.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>
#include <string>
#include <vector>

namespace suite_test {

// Opens a connection (suite installed) on `target`: "sqlite::memory:" or a file path,
// with extra options such as "user=ALMOX1&clock_offset=60".
std::unique_ptr<db::Connection> connect(const QString& target, const QString& options = {});

sqlite3* handle(db::Connection& c);

// Runs native SQL (fixture rows) on a connection. The rows are written as for the embedded
// engine ("TAVRO_MAT.MATERIAL", bare upper-case columns); on PostgreSQL they are spelled for
// the server the way the suite's definitions are.
void native(db::Connection& c, const std::string& sql);

// The engines a test runs on.
enum class Engine { SQLite, PostgreSQL };
std::string engineLabel(const ::testing::TestParamInfo<Engine>& info);
#define SUITE_ON_BOTH_ENGINES(Fixture)                                                             \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Engines, Fixture,                                                                          \
        ::testing::Values(suite_test::Engine::SQLite, suite_test::Engine::PostgreSQL),             \
        suite_test::engineLabel)

// A suite database for one test on one engine: a file in a temporary folder on SQLite (so
// that several connections share it), a database of its own on PostgreSQL. connect() takes
// the embedded engine's options; on PostgreSQL `user=NAME` becomes the user the test's
// superuser session acts for (suite_user), unless `login=NAME` asks for that login itself.
class SuiteDb {
public:
    explicit SuiteDb(Engine engine);
    Engine engine() const { return engine_; }
    std::unique_ptr<db::Connection> connect(const QString& options = {}) const;
    // The database as another process opens it, without options: "sqlite:PATH" or the
    // PostgreSQL connection string.
    QString connectionString() const;

private:
    Engine engine_;
    QTemporaryDir dir_;
    std::unique_ptr<PgSuiteDatabase> pg_;
};

// A test fixture on both engines: skips the PostgreSQL case without a server.
class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::PostgreSQL)
            SKIP_WITHOUT_PG_SUITE();
        db = std::make_unique<SuiteDb>(GetParam());
    }
    bool onPg() const { return GetParam() == Engine::PostgreSQL; }
    std::unique_ptr<SuiteDb> db;
};

// First column of the first row of an Oracle-dialect statement (invalid QVariant for NULL or
// no row).
QVariant scalar(db::Connection& c, const QString& sql, const db::BoundParams& params = {});

// All rows of an Oracle-dialect statement.
std::vector<std::vector<QVariant>> rows(db::Connection& c, const QString& sql,
                                        const db::BoundParams& params = {});

// The text of the error a statement raises, or empty when it succeeds.
std::string errorOf(db::Connection& c, const QString& sql, const db::BoundParams& params = {});
// The same error as the module hands it to mensagem_erro (db::codedMessage: the server's code
// and names in front of its text).
std::string codedErrorOf(db::Connection& c, const QString& sql, const db::BoundParams& params = {});

db::BoundParam num(const char* name, double v);
db::BoundParam txt(const char* name, const QString& v);
db::BoundParam when(const char* name, const QDateTime& v);

// "YYYY-MM-DD 08:00:00" of today plus `days`.
std::string day(int days);

// The small fixture with known answers: companies 1 and 2 (2 a branch of 1), units, a
// material per unit source, warehouses, receipts at different prices, reservations, block
// history, users and accounts. Documented where used. On SQLite the schema is created first
// when the database has none.
void loadFixture(db::Connection& c);

// Rows of the ledger's balances (TAVRO_MAT.SALDO_ESTOQUE) that are not the sum of the ledger
// per material, warehouse and company, counting ledger sums without a balance row too:
// quantities compared exactly in thousandths, receipt values to a billionth of their size.
long long balanceMismatches(db::Connection& c);

// A requisition header of company 1, served or not.
void header(db::Connection& c, int numero, bool atendida);

// What a run of tavro-db gave: exit code, standard output and standard error.
struct ToolRun {
    int code;
    QString out;
    QString err;
};

// Runs tavro-db as a user does, with `input` on its standard input and `environment`.
ToolRun tool(const QStringList& args, const QByteArray& input = {},
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace suite_test
