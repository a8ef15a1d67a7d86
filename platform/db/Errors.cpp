// The class of an engine's error, from the SQLSTATE a server gives or from SQLite's extended
// result code. The texts are for people and change with the server's language; these codes
// do not.

#include "platform/db/Types.h"

#include <sqlite3.h>

#include <utility>

namespace db {

namespace {

ErrorClass fromSqlState(const std::string& s) {
    if (s == kStockRefusedSqlState)
        return ErrorClass::StockRefused;
    if (s == "23505")
        return ErrorClass::UniqueViolation;
    if (s == "23503")
        return ErrorClass::ForeignKey;
    if (s == "23502")
        return ErrorClass::NotNull;
    if (s == "23514")
        return ErrorClass::CheckViolation;
    if (s.rfind("08", 0) == 0 || s == "57P01" || s == "57P02" || s == "57P03")
        return ErrorClass::ConnectionLost; // class 08, and the server shutting down
    // lock_not_available (lock_timeout), query_canceled (statement_timeout), deadlock and
    // serialization failures: the rows were held by someone else.
    if (s == "55P03" || s == "57014" || s == "40P01" || s == "40001")
        return ErrorClass::Busy;
    if (s == "25006")
        return ErrorClass::ReadOnly; // read_only_sql_transaction: a standby, or read-only
    if (s == "53100")
        return ErrorClass::DiskFull;
    if (s == "XX001" || s == "XX002")
        return ErrorClass::Corrupt;
    return ErrorClass::Other;
}

ErrorClass fromSqliteCode(int code) {
    if (code == kStockRefusedSqliteCode)
        return ErrorClass::StockRefused;
    switch (code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return ErrorClass::UniqueViolation;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return ErrorClass::ForeignKey;
    case SQLITE_CONSTRAINT_NOTNULL:
        return ErrorClass::NotNull;
    case SQLITE_CONSTRAINT_CHECK:
        return ErrorClass::CheckViolation;
    default:
        break;
    }
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErrorClass::Busy;
    case SQLITE_READONLY:
        return ErrorClass::ReadOnly;
    case SQLITE_FULL:
        return ErrorClass::DiskFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ErrorClass::Corrupt;
    default:
        return ErrorClass::Other;
    }
}

} // namespace

ErrorClass errorClassOf(int engineCode, const std::string& sqlState) {
    if (!sqlState.empty())
        return fromSqlState(sqlState);
    if (engineCode == 0)
        return ErrorClass::Other;
    return fromSqliteCode(engineCode);
}

std::string codedMessage(const DatabaseError& error) {
    if (error.sqlState().empty())
        return error.what();
    std::string coded = "SQLSTATE " + error.sqlState();
    const std::pair<const char*, const std::string*> names[] = {
        {" constraint \"", &error.constraintName()},
        {" table \"", &error.tableName()},
        {" column \"", &error.columnName()},
    };
    for (const auto& [label, name] : names) {
        if (!name->empty())
            coded += label + *name + "\"";
    }
    return coded + ": " + error.what();
}

} // namespace db
