#pragma once
// An in-memory suite database with the demo story, adopted as "Data_Base", with scripted
// dialogs; shared by the requisition tests.

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/SqliteConnection.h"
#include "suite/Demo.h"
#include "suite/Suite.h"
#include "tests/support/UiTestSupport.h"

#include <QDate>
#include <QString>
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

class DemoDatabase : public ::testing::Test {
protected:
    // `opcoes`: connection options, e.g. "user=ALMOX2" or "user=ALMOX1&clock_offset=-3600".
    void abre(const QString& opcoes = QStringLiteral("user=ALMOX1")) {
        database.reset();
        connection = abreDemo(opcoes);
        database = std::make_unique<db::Database>();
        database->adopt(connection.get());
    }
    void SetUp() override { abre(); }

    QVariant valor(const QString& sql) {
        auto cursor = connection->query(sql);
        std::vector<QVariant> row;
        return cursor->fetch(row) && !row.empty() ? row.front() : QVariant();
    }
    long long executa(const QString& sql) { return connection->execute(sql); }

    std::unique_ptr<db::Connection> connection;
    std::unique_ptr<db::Database> database;
    uitest::ScriptedDialogs dialogs;
};

} // namespace reqtest
