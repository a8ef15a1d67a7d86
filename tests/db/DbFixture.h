/*
 * Each test gets a fresh connection and database object, filled through the engine's own SQL and
 * then described to the translator, so that tests can query the table through either object.
 */
#pragma once
// An in-memory SQLite database adopted as "Data_Base", with a small table to read and edit.

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteConnection.h"
#include "tests/db/Catalogue.h"

#include <gtest/gtest.h>

#include <memory>

namespace dbtest {

// Throws std::bad_cast when the connection is not an SQLite one.
inline db::SqliteConnection& sqlite(db::Connection& c) {
    return dynamic_cast<db::SqliteConnection&>(c);
}

// Fetches a single value, for checking what the engine holds.
inline QVariant scalar(db::Connection& c, const QString& sql, const db::BoundParams& p = {}) {
    auto cursor = c.query(sql, p);
    std::vector<QVariant> row;
    // No row gives an invalid QVariant; rows after the first are ignored.
    if (!cursor->fetch(row))
        return {};
    return row.at(0);
}

class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn = db::Connection::open(QStringLiteral("sqlite::memory:?user=ALMOX"));
        database = std::make_unique<db::Database>();
        database->adopt(conn.get());
        sqlite(*conn).executeNative(
            "CREATE TABLE material (codigo NUMBER PRIMARY KEY, nome VARCHAR2(40), "
            "preco NUMBER, cadastro DATE, foto BLOB);"
            "INSERT INTO material VALUES (1, 'PARAFUSO', 1.5, '2024-01-31 08:30:00', NULL);"
            "INSERT INTO material VALUES (2, 'PORCA', 0.25, NULL, NULL);"
            "INSERT INTO material VALUES (3, 'ARRUELA', 1234.5, '2023-12-01 00:00:00', NULL);");
        // Must follow the CREATE TABLE, since it records only tables that exist now, with
        // VARCHAR2(40) kept as VARCHAR2.
        describeSchema(*conn);
    }
    void TearDown() override {
        // The database was handed a raw pointer to the connection, so it goes first.
        database.reset();
        conn.reset();
    }

    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Database> database;
};

} // namespace dbtest
