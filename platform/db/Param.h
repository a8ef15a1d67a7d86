#pragma once
// A parameter of a query: a `:name` mark of its text, with a data type and a value.

#include "platform/db/Types.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

class Param {
public:
    explicit Param(QString name) : name_(std::move(name)) {}

    // Upper case, without the colon ("EMPRESA", "1").
    const QString& name() const { return name_; }
    DataType dataType() const { return type_; }
    void setDataType(DataType type) { type_ = type; }

    // Each setter sets the type and the value. An empty text binds NULL (the database treats
    // '' as NULL). A parameter that was never given a value makes open()/execSql() fail
    // naming it; clear() gives it the value NULL.
    void setAsFloat(double value);
    void setAsInteger(qlonglong value);
    void setAsString(const QString& value);
    void setAsDate(const QDate& value);
    void setAsDateTime(const QDateTime& value);
    void setAsBlob(const QByteArray& value);
    // Type from the variant (invalid: NULL, type kept).
    void setValue(const QVariant& value);
    void clear();

    bool bound() const { return bound_; }
    bool isNull() const { return !value_.isValid() || value_.isNull(); }
    const QVariant& value() const { return value_; }
    QString asString() const;
    double asFloat() const;
    qlonglong asInteger() const;
    QDateTime asDateTime() const;

    BoundParam toBound() const { return BoundParam{name_, type_, value_}; }

private:
    QString name_;
    DataType type_ = DataType::Unknown;
    QVariant value_;
    bool bound_ = false;
};

} // namespace db
