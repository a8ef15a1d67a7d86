/*
 * Stores a query parameter's value as a QVariant beside its data type and converts it on reading.
 * The text, date and blob setters turn empty or invalid input into NULL, and setValue picks a
 * setter from the variant's own type. The getters test for NULL first, then convert by what the
 * variant holds, not by the declared type.
 */
#include "platform/db/Param.h"

#include "platform/db/DisplayFormat.h"

#include <cmath>

namespace db {

void Param::setAsFloat(double value) {
    type_ = DataType::Float;
    value_ = QVariant(value);
    bound_ = true;
}

void Param::setAsInteger(qlonglong value) {
    type_ = DataType::Integer;
    value_ = QVariant(value);
    bound_ = true;
}

void Param::setAsString(const QString& value) {
    type_ = DataType::String;
    value_ = value.isEmpty() ? QVariant() : QVariant(value);
    bound_ = true;
}

void Param::setAsDate(const QDate& value) {
    type_ = DataType::Date;
    // Kept as midnight of that day, so asDateTime and asString handle dates and date-times alike.
    value_ = value.isValid() ? QVariant(QDateTime(value, QTime(0, 0))) : QVariant();
    bound_ = true;
}

void Param::setAsDateTime(const QDateTime& value) {
    type_ = DataType::DateTime;
    value_ = value.isValid() ? QVariant(value) : QVariant();
    bound_ = true;
}

void Param::setAsBlob(const QByteArray& value) {
    type_ = DataType::Blob;
    value_ = value.isEmpty() ? QVariant() : QVariant(value);
    bound_ = true;
}

void Param::setValue(const QVariant& value) {
    bound_ = true;
    // NULL returns before a typed setter runs, so a type set earlier survives. An empty text
    // passes this test and becomes NULL in setAsString, with the type String.
    if (!value.isValid() || value.isNull()) {
        value_ = QVariant();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        setAsFloat(value.toDouble());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        setAsInteger(value.toLongLong());
        break;
    case QMetaType::Bool:
        setAsInteger(value.toBool() ? 1 : 0);
        break;
    case QMetaType::QDate:
        setAsDate(value.toDate());
        break;
    case QMetaType::QDateTime:
        setAsDateTime(value.toDateTime());
        break;
    case QMetaType::QByteArray:
        setAsBlob(value.toByteArray());
        break;
    // Types without a case of their own are bound as text, or as NULL when toString gives an empty
    // one.
    default:
        setAsString(value.toString());
        break;
    }
}

// The type stays as it was; marking the parameter bound is what separates a deliberate NULL from a
// value never given.
void Param::clear() {
    value_ = QVariant();
    bound_ = true;
}

QString Param::asString() const {
    if (isNull())
        return {};
    switch (value_.typeId()) {
    case QMetaType::Double:
        return formatNumber(value_.toDouble(), QString());
    case QMetaType::QDateTime:
        return formatDateTime(value_.toDateTime());
    default:
        return value_.toString();
    }
}

double Param::asFloat() const {
    if (isNull())
        return 0.0;
    // Text that parseNumber rejects reads as 0, the same as NULL; isNull tells the two apart.
    if (value_.typeId() == QMetaType::QString) {
        double v = 0;
        return parseNumber(value_.toString(), v) ? v : 0.0;
    }
    return value_.toDouble();
}

qlonglong Param::asInteger() const {
    if (isNull())
        return 0;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (value_.typeId() == QMetaType::Double)
        return std::llround(value_.toDouble());
    return value_.toLongLong();
}

QDateTime Param::asDateTime() const {
    return isNull() ? QDateTime() : value_.toDateTime();
}

} // namespace db
