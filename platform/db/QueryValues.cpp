/*
 * Converts values to a field's type, derives a type from a value, and compares values and names.
 * Fetched values of declared fields and values written to fields pass through the same `coerce`,
 * which hands back unchanged what it cannot convert to a number. Name hashing and name equality
 * fold case alike, which a hash container keyed by name depends on.
 */
#include "platform/db/QueryValues.h"

#include "platform/db/Query.h"

#include <QDateTime>

#include <cmath>

namespace db {

bool sameName(const QString& a, const QString& b) {
    // Names are ASCII almost always: compared here with ASCII case folding, and by Qt's
    // full folding from the first other character on. Folding is per character, so names
    // of different lengths never match.
    if (a.size() != b.size())
        return false;
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t u = x[i].unicode();
        char16_t v = y[i].unicode();
        // Either side can trigger the full comparison, because a character outside ASCII can fold
        // to an ASCII letter. Everything before `i` has already matched.
        if (u >= 0x80 || v >= 0x80)
            return QStringView(x + i, a.size() - i)
                       .compare(QStringView(y + i, b.size() - i), Qt::CaseInsensitive) == 0;
        if (u >= u'a' && u <= u'z')
            u = static_cast<char16_t>(u - (u'a' - u'A'));
        if (v >= u'a' && v <= u'z')
            v = static_cast<char16_t>(v - (u'a' - u'A'));
        if (u != v)
            return false;
    }
    return true;
}

QVariant coerce(DataType type, const QVariant& value) {
    // Null in any form becomes an invalid QVariant, so rows hold a single kind of empty value.
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case DataType::Float:
        if (value.typeId() == QMetaType::Double)
            return value;
        if (value.canConvert<double>()) {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (ok)
                return QVariant(d);
        }
        return value;
    case DataType::Integer:
        if (value.typeId() == QMetaType::LongLong)
            return value;
        if (value.typeId() == QMetaType::Double) {
            const double d = value.toDouble();
            // 3.0 goes on to become the integer 3, while 2.5 is kept as a double rather than cut
            // to 2.
            if (d != std::trunc(d))
                return value;
            return QVariant(static_cast<qlonglong>(d));
        }
        if (value.canConvert<qlonglong>()) {
            bool ok = false;
            const qlonglong v = value.toLongLong(&ok);
            if (ok)
                return QVariant(v);
        }
        return value;
    case DataType::String:
        // Empty text counts as null here and for Unknown, but for Blob it becomes an empty byte
        // array.
        if (value.typeId() == QMetaType::QString)
            return value.toString().isEmpty() ? QVariant() : value;
        if (value.typeId() == QMetaType::QDateTime)
            return value;
        return QVariant(value.toString());
    case DataType::Date:
    case DataType::DateTime:
        // A bare date becomes midnight of that day, so it is stored as a QDateTime like a full
        // date and time.
        if (value.typeId() == QMetaType::QDate)
            return QVariant(QDateTime(value.toDate(), QTime(0, 0)));
        return value;
    case DataType::Blob:
        if (value.typeId() == QMetaType::QString)
            return QVariant(value.toString().toUtf8());
        return value;
    case DataType::Unknown:
        break;
    }
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return {};
    return value;
}

DataType typeOfValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
        return DataType::Float;
    case QMetaType::LongLong:
    case QMetaType::Int:
        return DataType::Integer;
    case QMetaType::QString:
        return DataType::String;
    case QMetaType::QDateTime:
        return DataType::DateTime;
    case QMetaType::QByteArray:
        return DataType::Blob;
    // An unlisted type leaves the field Unknown, so `fetchOne` tries again with the next valid
    // value.
    default:
        return DataType::Unknown;
    }
}

bool valuesEqual(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    // Unlike in SQL, null equals null here, so `locate` can search for an empty value.
    if (an || bn)
        return an && bn;
    const auto numeric = [](const QVariant& v) {
        const int t = v.typeId();
        return t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int ||
               t == QMetaType::Float || t == QMetaType::ULongLong || t == QMetaType::UInt;
    };
    if (numeric(a) && numeric(b))
        return a.toDouble() == b.toDouble();
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    // Exactly one side is numeric at this point: the text "007" equals the number 7, whereas two
    // texts "007" and "7" go on to the string comparison and differ.
    if (numeric(a) != numeric(b)) {
        bool ok1 = false;
        bool ok2 = false;
        const double x = a.toDouble(&ok1);
        const double y = b.toDouble(&ok2);
        if (ok1 && ok2)
            return x == y;
    }
    return a.toString() == b.toString();
}
std::size_t NameHash::operator()(const QString& name) const noexcept {
    // FNV-1a over the case-folded text; names are ASCII almost always, folded here in place.
    std::size_t h = 14695981039346656037ULL;
    const auto mix = [&h](char16_t u) {
        h ^= u;
        h *= 1099511628211ULL;
    };
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            // The hash starts over on the whole folded name, so it depends only on the folded
            // text. Names that `sameName` treats as equal have to get equal hashes, even if one is
            // pure ASCII and the other is not.
            std::size_t folded = 14695981039346656037ULL;
            for (const QChar f : name.toCaseFolded()) {
                folded ^= f.unicode();
                folded *= 1099511628211ULL;
            }
            return folded;
        }
        mix(u >= 'A' && u <= 'Z' ? static_cast<char16_t>(u + ('a' - 'A')) : u);
    }
    return h;
}

bool NameEqual::operator()(const QString& a, const QString& b) const noexcept {
    return sameName(a, b);
}

} // namespace db
