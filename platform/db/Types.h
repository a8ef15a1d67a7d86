#pragma once
// Basic vocabulary of the data-access layer: value kinds, the error type, bound parameter
// values and result column descriptions shared by the drivers and the datasets.

#include <QString>
#include <QVariant>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace db {

// Kind of a field or parameter value. Values travel as QVariant:
//   String -> QString, Integer -> qlonglong, Float -> double, Date/DateTime -> QDateTime
//   (a Date parameter also accepts QDate), Blob -> QByteArray. SQL NULL is an invalid
//   QVariant() whatever the kind. Unknown: the driver decides from the stored value.
enum class DataType { Unknown, String, Integer, Float, Date, DateTime, Blob };

// What kind of failure an error is, whatever language the server speaks: code branches on
// this, never on the text. Filled from the SQLSTATE on PostgreSQL and from the extended
// result code on SQLite (errorClassOf below).
enum class ErrorClass {
    Other,           // anything else, and misuses of the layer (engineCode() 0)
    UniqueViolation, // a unique or primary key refused a duplicate (23505)
    ForeignKey,      // a reference to a missing row, or a row still referenced (23503)
    NotNull,         // a required column left empty (23502)
    CheckViolation,  // a check constraint refused the value (23514)
    StockRefused,    // the suite's stock guard refused an issue (its own code, see below)
    ConnectionLost,  // the session with the server is gone (class 08)
    Busy,            // a lock not granted in time, a deadlock, a cancelled wait, a busy file
    ReadOnly,        // the database (a standby, a read-only file) accepts no writes
    DiskFull,        // no room left to write
    Corrupt,         // the stored data is damaged
    // The session was lost while its COMMIT was on the way and whether it committed could not
    // be confirmed (the layer's own; no engine code gives it)
    CommitUnconfirmed,
};

// The suite's stock guard refuses with a code of its own on each engine, so that the refusal
// is told apart from every other error of a function or trigger: the SQLSTATE "TV001" on
// PostgreSQL, and on SQLite a constraint code of its own (SQLITE_CONSTRAINT with an extended
// part no SQLite release uses).
inline constexpr const char* kStockRefusedSqlState = "TV001";
inline constexpr int kStockRefusedSqliteCode = 19 | (0x54 << 8);

// The class of an engine's error: `sqlState` when the server gave one, else `engineCode` as
// SQLite's extended result code; Other for 0 (a misuse).
ErrorClass errorClassOf(int engineCode, const std::string& sqlState);

// Every failure of the data-access layer. For a statement the engine (or the SQL front end)
// rejects, what() is the engine's text, whole, and engineCode() its primary error code; for
// a misuse of the layer (unknown field or parameter, wrong state, bad connection string)
// engineCode() is 0 and the text names what was wrong. A server that classifies its errors
// by SQLSTATE (PostgreSQL) gives it in sqlState() ("23505"); empty otherwise. errorClass()
// says what kind of failure it is on either engine; constraintName() names the constraint a
// refused write broke and tableName() its table as "SCHEMA.TABLE" (columnName() the column
// of a not-null refusal), when the engine says so.
class DatabaseError : public std::runtime_error {
public:
    struct Details {
        std::string constraintName;
        std::string tableName;
        std::string columnName;
    };

    explicit DatabaseError(const std::string& message, int engineCode = 0,
                           std::string sqlState = {}, Details details = {})
        : std::runtime_error(message), engineCode_(engineCode), sqlState_(std::move(sqlState)),
          class_(errorClassOf(engineCode, sqlState_)), details_(std::move(details)) {}
    explicit DatabaseError(const QString& message, int engineCode = 0)
        : DatabaseError(message.toStdString(), engineCode) {}
    // A failure the layer itself classifies (no engine code says it).
    DatabaseError(const std::string& message, ErrorClass errorClass)
        : std::runtime_error(message), engineCode_(0), class_(errorClass) {}
    int engineCode() const { return engineCode_; }
    const std::string& sqlState() const { return sqlState_; }
    ErrorClass errorClass() const { return class_; }
    const std::string& constraintName() const { return details_.constraintName; }
    const std::string& tableName() const { return details_.tableName; }
    const std::string& columnName() const { return details_.columnName; }

private:
    int engineCode_;
    std::string sqlState_;
    ErrorClass class_;
    Details details_;
};

// The text a routine that turns errors into sentences reads (the suite's `mensagem_erro`):
// on a server that gives a SQLSTATE, the code and the names the server gave in front of its
// text, `SQLSTATE 23505 constraint "K" table "S.T" column "C": text`, so the routine keys on
// them in any language of the server; otherwise (SQLite, whose texts are never translated)
// the text as it is.
std::string codedMessage(const DatabaseError& error);

// A parameter value handed to a connection. `name` is the upper-cased bind name as the
// statement writes it without the colon ("EMPRESA", "1"). An invalid `value` binds NULL.
struct BoundParam {
    QString name;
    DataType type = DataType::Unknown;
    QVariant value;
};
using BoundParams = std::vector<BoundParam>;

// A result column as the driver describes it: the name the module addresses it by (unquoted
// names upper case, quoted aliases exact), its kind, and a size for texts (0 when unknown).
struct ColumnInfo {
    QString name;
    DataType type = DataType::Unknown;
    int size = 0;
};

} // namespace db
