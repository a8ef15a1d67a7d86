/*
 * Converts a query column's value between the variant in the row buffer and the types callers ask
 * for. Reads start at value(), which takes slot column_ of the query's current row; the typed
 * getters then go by the type found in the variant, not by the declared type_. The setters end in
 * write(), which hands the value to the query, so the field keeps no copy of its own. Reading NULL
 * gives a neutral result, such as 0 or the empty text, while a value that cannot be converted
 * raises a DatabaseError with the field's label.
 */
#include "platform/db/Field.h"

#include "platform/db/DisplayFormat.h"
#include "platform/db/Query.h"

#include <QCoreApplication>

#include <cmath>

namespace db {

namespace {

bool isNullValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// Booleans are not counted as numbers; asBoolean recognises them by their text instead.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
        return true;
    default:
        return false;
    }
}

// Legacy date masks (d dd m mm yy yyyy h hh n nn s ss) to Qt's letters: "m" after an hour
// means minutes, like "n".
QString qtDateMask(const QString& mask) {
    QString out;
    bool afterHour = false;
    // Takes one run of equal letters at a time, ignoring case. Separators are copied and leave
    // afterHour as it is, so the colon in "hh:mm" does not break the link to the hour.
    for (qsizetype i = 0; i < mask.size();) {
        const QChar c = mask.at(i).toLower();
        qsizetype run = 1;
        while (i + run < mask.size() && mask.at(i + run).toLower() == c)
            ++run;
        if (c == QLatin1Char('m')) {
            // "dd/mm/yyyy hh:mm" becomes "dd/MM/yyyy HH:mm": the first run is a month, the second
            // follows an hour. The flag is then used up.
            out += QString(run, afterHour ? QLatin1Char('m') : QLatin1Char('M'));
            afterHour = false;
        } else if (c == QLatin1Char('n')) {
            out += QString(run, QLatin1Char('m'));
        } else if (c == QLatin1Char('h')) {
            out += QString(run, QLatin1Char('H'));
            afterHour = true;
        } else if (c == QLatin1Char('d') || c == QLatin1Char('y') || c == QLatin1Char('s')) {
            out += QString(run, c);
            if (c != QLatin1Char('s'))
                afterHour = false;
        } else {
            out += mask.mid(i, run);
        }
        i += run;
    }
    return out;
}

// A value the field cannot take, said in the user's language (Portuguese is the source
// text) and naming the field by its label.
QString conversionMessage(const char* text, const QString& value, const QString& label) {
    // Both arguments go into one arg() call, so a "%2" within the user's text is not taken for a
    // placeholder.
    return QCoreApplication::translate("db::Field", text).arg(value, label);
}

} // namespace

// The query is held by plain pointer and not owned, so it must outlive any use of the field.
// column_ starts at -1, which makes value() give NULL until a slot is assigned.
Field::Field(Query* query, QString name, DataType type, int size, bool calculated)
    : query_(query), name_(std::move(name)), type_(type), size_(size), calculated_(calculated) {}

QVariant Field::value() const {
    if (column_ < 0)
        return {};
    const std::vector<QVariant>* values = query_->currentValues();
    // No current record, or a row shorter than the slot, reads as NULL.
    if (values == nullptr || static_cast<std::size_t>(column_) >= values->size())
        return {};
    return (*values)[static_cast<std::size_t>(column_)];
}

bool Field::isNull() const {
    return isNullValue(value());
}

QString Field::asString() const {
    const QVariant v = value();
    if (isNullValue(v))
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // The empty mask gives the locale's decimal separator without grouping, a form that
        // parseNumber reads back.
        return formatNumber(v.toDouble(), QString());
    case QMetaType::QDateTime:
        return formatDateTime(v.toDateTime());
    case QMetaType::QDate:
        return formatDateTime(QDateTime(v.toDate(), QTime(0, 0)));
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

double Field::asFloat() const {
    const QVariant v = value();
    if (isNullValue(v))
        return 0.0;
    if (isNumber(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QString) {
        double d = 0;
        // The locale's reading wins, so where "." groups thousands "1.234" is 1234. Text such as
        // "1.5" fails there and is read with a plain decimal point below.
        if (parseNumber(v.toString(), d))
            return d;
        bool ok = false;
        d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    throw DatabaseError(conversionMessage("'%1' não é um número válido para o campo %2.",
                                          v.toString(), displayLabel()));
}

qlonglong Field::asInteger() const {
    const QVariant v = value();
    if (isNullValue(v))
        return 0;
    // Integers skip the detour through double, which would lose digits beyond 2^53.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    const double d = asFloat();
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::llround(d);
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    if (isNullValue(v))
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QString) {
        QDateTime dt;
        if (parseDateTime(v.toString(), dt))
            return dt;
        // Second try, for text in ISO order. The pattern is 19 characters long, so the cut drops
        // fractions of a second.
        dt = QDateTime::fromString(v.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (dt.isValid())
            return dt;
    }
    throw DatabaseError(conversionMessage("'%1' não é uma data válida para o campo %2.",
                                          v.toString(), displayLabel()));
}

QByteArray Field::asBytes() const {
    const QVariant v = value();
    if (isNullValue(v))
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    // Other types are encoded as the text asString gives, so a number follows the locale here too.
    return asString().toUtf8();
}

bool Field::asBoolean() const {
    const QVariant v = value();
    if (isNullValue(v))
        return false;
    if (isNumber(v))
        return v.toDouble() != 0;
    // A boolean variant arrives here as "true" and matches once in upper case. Text not listed is
    // false, not an error.
    const QString s = v.toString().trimmed().toUpper();
    return s == QLatin1String("1") || s == QLatin1String("S") || s == QLatin1String("T") ||
           s == QLatin1String("TRUE") || s == QLatin1String("Y");
}

void Field::write(const QVariant& value) {
    query_->writeField(*this, value);
}

// Passes the variant on as given; conversion to type_ happens only in setAsString.
void Field::setValue(const QVariant& value) {
    write(value);
}

void Field::setAsString(const QString& text) {
    // Tested without trimming: blanks alone are stored in a text field but raise an error in a
    // number or date field.
    if (text.isEmpty()) {
        write(QVariant());
        return;
    }
    switch (type_) {
    case DataType::Float:
    case DataType::Integer: {
        double d = 0;
        if (!parseNumber(text, d))
            throw DatabaseError(conversionMessage("'%1' não é um número válido para o campo %2.",
                                                  text, displayLabel()));
        // Typed fractions are refused, not rounded as asInteger does: 12.5 raises, while 12.0 is
        // written as 12.
        if (type_ == DataType::Integer && d != std::trunc(d))
            throw DatabaseError(conversionMessage(
                "'%1' não é um número inteiro válido para o campo %2.", text, displayLabel()));
        write(type_ == DataType::Integer ? QVariant(static_cast<qlonglong>(d)) : QVariant(d));
        return;
    }
    case DataType::Date:
    case DataType::DateTime: {
        QDateTime dt;
        if (!parseDateTime(text, dt))
            throw DatabaseError(conversionMessage("'%1' não é uma data válida para o campo %2.",
                                                  text, displayLabel()));
        write(QVariant(dt));
        return;
    }
    case DataType::Blob:
        // UTF-8 matches what asString decodes from a byte array.
        write(QVariant(text.toUtf8()));
        return;
    case DataType::String:
    case DataType::Unknown:
        break;
    }
    write(QVariant(text));
}

// Written as a double whatever type_ says; the whole-number check is made only for text.
void Field::setAsFloat(double value) {
    write(QVariant(value));
}

void Field::setAsInteger(qlonglong value) {
    write(QVariant(value));
}

// An invalid date is written as NULL, the counterpart of asDateTime, which returns an invalid date
// for NULL.
void Field::setAsDateTime(const QDateTime& value) {
    write(value.isValid() ? QVariant(value) : QVariant());
}

// Only a null array means NULL; an empty but non-null one is written as an empty value.
void Field::setAsBytes(const QByteArray& value) {
    write(value.isNull() ? QVariant() : QVariant(value));
}

void Field::clear() {
    write(QVariant());
}

bool Field::blobModified() const {
    // An empty list means no blob is marked. When it is filled it must reach column_, as the
    // access below is unchecked.
    if (column_ < 0 || query_->blobModified_.empty())
        return false;
    return query_->blobModified_[static_cast<std::size_t>(column_)];
}

QString Field::displayText() const {
    const QVariant v = value();
    if (isNullValue(v))
        return {};
    // The mask applies to numbers and date-times by the variant's type; other values, plain dates
    // and numeric text among them, fall through to asString.
    if (!displayFormat_.isEmpty()) {
        if (isNumber(v))
            return formatNumber(v.toDouble(), displayFormat_);
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(qtDateMask(displayFormat_));
    }
    return asString();
}

// An explicit width wins, then the type, then the column size. The default date format takes 10
// characters, and 19 with the time.
int Field::displayWidth() const {
    if (displayWidth_ > 0)
        return displayWidth_;
    switch (type_) {
    case DataType::Date:
        return 10;
    case DataType::DateTime:
        return 19;
    case DataType::Float:
    case DataType::Integer:
        return 12;
    default:
        break;
    }
    return size_ > 0 ? size_ : 20;
}

} // namespace db
