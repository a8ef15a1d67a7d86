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

// Every failure of the data-access layer. For a statement the engine (or the SQL front end)
// rejects, what() is the engine's text, whole, and engineCode() its primary error code; for
// a misuse of the layer (unknown field or parameter, wrong state, bad connection string)
// engineCode() is 0 and the text names what was wrong. A server that classifies its errors
// by SQLSTATE (PostgreSQL) gives it in sqlState() ("23505"); empty otherwise.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const std::string& message, int engineCode = 0,
                           std::string sqlState = {})
        : std::runtime_error(message), engineCode_(engineCode), sqlState_(std::move(sqlState)) {}
    explicit DatabaseError(const QString& message, int engineCode = 0)
        : DatabaseError(message.toStdString(), engineCode) {}
    int engineCode() const { return engineCode_; }
    const std::string& sqlState() const { return sqlState_; }

private:
    int engineCode_;
    std::string sqlState_;
};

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
