#pragma once
// A suite database for tests: schema created through the data-access layer's SQLite driver,
// with the suite's server objects on every connection, and helpers to run Oracle-dialect
// statements through the real translator.

#include "platform/db/Connection.h"
#include "platform/db/SqliteConnection.h"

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

// Runs native SQL (fixture rows) on a connection.
void native(db::Connection& c, const std::string& sql);

// First column of the first row of an Oracle-dialect statement (invalid QVariant for NULL or
// no row).
QVariant scalar(db::Connection& c, const QString& sql, const db::BoundParams& params = {});

// All rows of an Oracle-dialect statement.
std::vector<std::vector<QVariant>> rows(db::Connection& c, const QString& sql,
                                        const db::BoundParams& params = {});

// The text of the error a statement raises, or empty when it succeeds.
std::string errorOf(db::Connection& c, const QString& sql, const db::BoundParams& params = {});

db::BoundParam num(const char* name, double v);
db::BoundParam txt(const char* name, const QString& v);
db::BoundParam when(const char* name, const QDateTime& v);

// "YYYY-MM-DD 08:00:00" of today plus `days`.
std::string day(int days);

// The small fixture with known answers: companies 1 and 2 (2 a branch of 1), units, a
// material per unit source, warehouses, receipts at different prices, reservations, block
// history, users and accounts. Documented where used.
void loadFixture(db::Connection& c);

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
