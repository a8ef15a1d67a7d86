#pragma once
// Values between the data layer and the PostgreSQL server, both ways: a parameter's QVariant
// as the server's text form with the type it has where the statement does not say, and a
// result's cells and columns read back as the SQLite driver gives them (numbers as double,
// integer columns as qlonglong, dates as local QDateTime, bytea as QByteArray, NULL invalid).
// Internal to the PostgreSQL driver.

#include "platform/db/Types.h"

#include <QByteArray>
#include <QDateTime>

#include <libpq-fe.h>

#include <vector>

namespace sql {
struct EngineStatement;
} // namespace sql

namespace db::pg {

// Type identifiers of the built-in types (pg_type.oid; fixed by the server's catalogue).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

// The server's text form of a date or timestamp ("YYYY-MM-DD[ HH:MM:SS[.ffffff]][+HH[:MM]]",
// DateStyle ISO) as a local date and time; invalid when the text is not one.
QDateTime parseTimestamp(const QByteArray& text);

// A parameter's value as the server's text form, and the type it has when the statement
// does not say (a bare `$1 IS NULL`). A null QByteArray binds NULL; empty text binds NULL as
// the suite database treats '' (and as the SQLite driver binds it).
struct TextValue {
    QByteArray text;
    Oid type = 0;
};
TextValue valueText(DataType type, const QVariant& value);

// The values of one execution, in placeholder order, and pointers to them as libpq takes
// them (nullptr for NULL).
struct BoundValues {
    std::vector<TextValue> values;
    std::vector<const char*> pointers;
};
// The values of the statement's placeholders: hidden values of the translation (SET ROLE's)
// or the caller's parameters by name; a parameter not given raises DatabaseError naming it.
BoundValues bindAll(const sql::EngineStatement& es, const BoundParams& params);

// The columns of a result: kinds from the server's types and what the translator knows of
// the statement, names as the module addresses them, sizes of varchar(n).
std::vector<ColumnInfo> describeColumns(const PGresult* r, const sql::EngineStatement& es);
// One cell of a result as a value of the column's kind.
void readValue(const PGresult* r, int row, int col, DataType type, QVariant& v);

} // namespace db::pg
