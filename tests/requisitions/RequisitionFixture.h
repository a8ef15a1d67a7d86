#pragma once
// A suite database with the demo story, adopted as "Data_Base", with scripted dialogs; shared
// by the requisition tests. In memory on SQLite, or a database of its own on the PostgreSQL
// server of the test command (OnBothEngines runs a test on both).

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SqliteConnection.h"
#include "suite/Demo.h"
#include "suite/Suite.h"
#include "tests/support/PgSuiteDatabase.h"
#include "tests/support/UiTestSupport.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace reqtest {

inline std::unique_ptr<db::Connection> abreDemo(const QString& opcoes) {
    suite::install();
    auto connection = db::Connection::open(QStringLiteral("sqlite::memory:?") + opcoes);
    auto* sqlite = dynamic_cast<db::SqliteConnection*>(connection.get());
    if (!sqlite)
        throw std::logic_error("the demo database needs the SQLite driver");
    suite::createDatabase(sqlite->handle());
    suite::loadDemo(sqlite->handle(), QDate::currentDate());
    return connection;
}

enum class Motor { SQLite, PostgreSQL };

class DemoDatabase : public ::testing::Test {
protected:
    // `opcoes`: connection options, e.g. "user=ALMOX2" or "user=ALMOX1&clock_offset=-3600".
    // On PostgreSQL the demo is loaded once per test, at the first opening; the user named
    // is the one the test's session acts for.
    void abre(const QString& opcoes = QStringLiteral("user=ALMOX1")) {
        database.reset();
        if (motor == Motor::PostgreSQL) {
            if (!servidor) {
                servidor = std::make_unique<suite_test::PgSuiteDatabase>();
                auto carga = servidor->connect();
                suite::loadDemo(dynamic_cast<db::PgConnection&>(*carga), QDate::currentDate());
            }
            connection = servidor->connect(opcoesServidor(opcoes));
        } else {
            connection = abreDemo(opcoes);
        }
        database = std::make_unique<db::Database>();
        database->adopt(connection.get());
    }
    void SetUp() override { abre(); }

    // The options of the embedded engine as the server's database takes them: `user` is the
    // user the superuser's session acts for.
    static QString opcoesServidor(const QString& opcoes) {
        QStringList out;
        for (const QString& par : opcoes.split(QLatin1Char('&'), Qt::SkipEmptyParts))
            out << (par.startsWith(QStringLiteral("user=")) ? QStringLiteral("suite_") + par : par);
        return out.join(QLatin1Char('&'));
    }

    QVariant valor(const QString& sql) {
        auto cursor = connection->query(sql);
        std::vector<QVariant> row;
        return cursor->fetch(row) && !row.empty() ? row.front() : QVariant();
    }
    long long executa(const QString& sql) { return connection->execute(sql); }

    Motor motor = Motor::SQLite;
    std::unique_ptr<suite_test::PgSuiteDatabase> servidor;
    std::unique_ptr<db::Connection> connection;
    std::unique_ptr<db::Database> database;
    uitest::ScriptedDialogs dialogs;
};

// Runs the tests of `Base` (a fixture of this folder) on both engines: TEST_P on
// OnBothEngines<Base>, instantiated with ON_BOTH_ENGINES; the PostgreSQL case is skipped
// without a server.
template <typename Base>
class OnBothEngines : public Base, public ::testing::WithParamInterface<Motor> {
protected:
    void SetUp() override {
        this->motor = GetParam();
        if (this->motor == Motor::PostgreSQL)
            SKIP_WITHOUT_PG_SUITE();
        Base::SetUp();
    }
    void TearDown() override {
        if (!this->IsSkipped())
            Base::TearDown();
    }
};

inline std::string nomeDoMotor(const ::testing::TestParamInfo<Motor>& info) {
    return info.param == Motor::SQLite ? "SQLite" : "PostgreSQL";
}

} // namespace reqtest

#define ON_BOTH_ENGINES(Fixture)                                                                   \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Engines, Fixture, ::testing::Values(reqtest::Motor::SQLite, reqtest::Motor::PostgreSQL),   \
        reqtest::nomeDoMotor)
