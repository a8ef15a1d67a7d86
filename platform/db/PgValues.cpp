/*
 * Parameter values go out and result cells come back as text here. For a statement, bindAll walks
 * the placeholders in order, valueText turns each value into text plus a type identifier, and the
 * pointers libpq takes are collected once the list is complete. For a result, describeColumns
 * first settles a kind for each column, and readValue converts a cell by that kind, asking for the
 * server's type again where the kind alone is not enough. Numbers and dates that do not parse are
 * kept as strings instead of raising an error.
 */
#include "platform/db/PgValues.h"

#include "platform/db/LocalDateTime.h"
#include "platform/db/ParamLookup.h"
#include "platform/db/TextValue.h"
#include "platform/db/TranslatedColumns.h"
#include "platform/sql/Translator.h"

#include <algorithm>
#include <cmath>

namespace db::pg {

namespace {

// Booleans count as integers, which readValue then gives as 1 or 0. Identifiers not listed, the
// text types among them, become String.
DataType typeOfOid(Oid oid) {
    switch (oid) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kBool:
        return DataType::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return DataType::Float;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return DataType::DateTime;
    case kBytea:
        return DataType::Blob;
    default:
        return DataType::String;
    }
}

} // namespace

namespace {

// The `n` digits of `text` from `at` as a number; -1 when one of them is not a digit.
int digitsAt(const QByteArray& text, qsizetype at, int n) {
    // No bound is tested here: the caller must know that the text reaches at least to `at + n`.
    int v = 0;
    for (qsizetype i = at; i < at + n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// A number in the server's plain decimal form ("-12", "30.75") with at most 15 digits, as
// the nearest double: such a mantissa and the power of ten it is divided by are exact
// doubles, so the one division rounds correctly and gives what a full conversion gives, at
// a fraction of its cost. Anything else (more digits, an exponent, NaN) is left to that.
bool plainDecimal(const char* text, int length, double& out) {
    // At most 15 digits pass the loop below, so the number of decimals cannot exceed 15, the last
    // index of this table.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    int i = 0;
    const bool negative = length > 0 && text[0] == '-';
    if (negative)
        ++i;
    long long mantissa = 0;
    int digits = 0;
    int decimals = -1; // digits after the point, once there is one
    for (; i < length; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            // Leading zeros count too, which at worst sends a short number to the slower
            // conversion.
            if (++digits > 15)
                return false;
            mantissa = mantissa * 10 + (c - '0');
            if (decimals >= 0)
                ++decimals;
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    // Refuses empty text, a lone "-" and a lone ".", none of which has a digit.
    if (digits == 0)
        return false;
    // "30.75" arrives with mantissa 3075 and decimals 2, giving 3075 / 100. Without a point
    // decimals is still -1, so the divisor is kPowers[0], which is 1.
    const double value = static_cast<double>(mantissa) / kPowers[decimals > 0 ? decimals : 0];
    out = negative ? -value : value;
    return true;
}

} // namespace

// Read in place, for every date of every row: no part of the text copied, and the local
// time built from the instant (LocalDateTime.h).
QDateTime parseTimestamp(const QByteArray& text) {
    // The length is tested first because the fixed positions are read without a check. "infinity"
    // is too short and a five-digit year has no '-' at position 4, so both come back invalid and
    // readValue keeps their text.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return {};
    const QDate date(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
    if (!date.isValid())
        return {};
    if (text.size() == 10)
        return localDateTime(date.toJulianDay(), 0);
    if (text.size() < 19 || text[13] != ':' || text[16] != ':')
        return {};
    int ms = 0;
    qsizetype pos = 19;
    if (pos < text.size() && text[pos] == '.') {
        qsizetype end = pos + 1;
        // The whole fraction is passed over so that `pos` ends on the offset. ".5" gives 500 ms,
        // and ".123456" gives 123, cut and not rounded.
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        // Milliseconds: the first three digits of the fraction, the missing ones zeros.
        for (qsizetype i = pos + 1; i < pos + 4; ++i)
            ms = ms * 10 + (i < end ? text[i] - '0' : 0);
        pos = end;
    }
    // A part that is not a number arrives as -1, which QTime refuses.
    const QTime time(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2), ms);
    if (!time.isValid())
        return {};
    if (pos >= text.size())
        return localDateTime(date, time);
    // timestamptz: an offset from UTC follows; the value is shown in local time.
    const char sign = text[pos];
    if (sign != '+' && sign != '-')
        return {};
    // A part that is missing is an empty array, which toInt reads as 0. "+05:30" becomes 5 * 3600
    // + 30 * 60 = 19800 seconds.
    const QList<QByteArray> parts = text.mid(pos + 1).split(':');
    int offset =
        parts.value(0).toInt() * 3600 + parts.value(1).toInt() * 60 + parts.value(2).toInt();
    // The sign belongs to the whole offset: "-03:30" is -12600 seconds, not three hours back and
    // thirty minutes forward.
    if (sign == '-')
        offset = -offset;
    return QDateTime(date, time, Qt::OffsetFromUTC, offset).toLocalTime();
}

void readValue(const PGresult* r, int row, int col, DataType type, QVariant& v) {
    // Must come first: for NULL, PQgetvalue returns an empty string, which could not be told from
    // empty text.
    if (PQgetisnull(r, row, col)) {
        v = QVariant();
        return;
    }
    const char* text = PQgetvalue(r, row, col);
    const int length = PQgetlength(r, row, col);
    const Oid oid = PQftype(r, col);
    switch (type) {
    case DataType::Integer:
    case DataType::Float: {
        // The server writes booleans as "t" and "f", which the conversions below would not read as
        // numbers.
        if (oid == kBool) {
            v.setValue(static_cast<qlonglong>(text[0] == 't' ? 1 : 0));
            return;
        }
        // Wraps libpq's memory without copying it, so `bytes` must not outlive the result; it is
        // used only within this call.
        const QByteArray bytes = QByteArray::fromRawData(text, length);
        bool ok = false;
        // Whole numbers are tried first to keep each digit of a bigint, where a double is exact
        // only up to 2^53. Text that is not a whole number goes on to the double conversions.
        if (type == DataType::Integer) {
            const qlonglong n = bytes.toLongLong(&ok);
            if (ok) {
                v.setValue(n);
                return;
            }
        }
        double plain = 0;
        if (plainDecimal(text, length, plain)) {
            v.setValue(plain);
            return;
        }
        // Reached by what plainDecimal refuses, such as long numerics and exponents. If this fails
        // as well, the value stays text.
        const double d = bytes.toDouble(&ok);
        if (ok)
            v.setValue(d);
        else
            v.setValue(QString::fromUtf8(text, length));
        return;
    }
    case DataType::Date:
    case DataType::DateTime: {
        QDateTime dt = parseTimestamp(QByteArray::fromRawData(text, length));
        if (dt.isValid())
            v.setValue(std::move(dt));
        else
            v.setValue(QString::fromUtf8(text, length));
        return;
    }
    case DataType::Blob:
        // A Blob column that the server does not hold as bytea has nothing to unescape and is
        // handed to putText.
        if (oid == kBytea) {
            std::size_t size = 0;
            // The size is taken from libpq because the bytes may contain zeros. The buffer is
            // libpq's own, so it is copied into the QByteArray before PQfreemem releases it.
            unsigned char* bytes =
                PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
            v.setValue(
                QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size)));
            PQfreemem(bytes);
            return;
        }
        break;
    case DataType::String:
    case DataType::Unknown:
        break;
    }
    putText(v, text, length);
}

namespace {

QByteArray numberText(double d) {
    // Whole values are written without point or exponent, 3.0 as "3". Below 2^53 the cast to
    // qlonglong is exact and cannot overflow.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
        return QByteArray::number(static_cast<qlonglong>(d));
    if (std::isnan(d))
        return QByteArrayLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    // Seventeen significant digits bring any double back unchanged; 0.1 is written as
    // 0.10000000000000001.
    return QByteArray::number(d, 'g', 17);
}

QByteArray dateText(const QDateTime& dt) {
    // Writes the clock fields as the QDateTime holds them; milliseconds and the zone are dropped.
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
}

// The type a NULL of the given kind has where the statement does not say.
Oid nullType(DataType type) {
    switch (type) {
    case DataType::Float:
    case DataType::Integer:
        return kNumeric;
    case DataType::Date:
    case DataType::DateTime:
        return kTimestamp;
    case DataType::Blob:
        return kBytea;
    case DataType::String:
    case DataType::Unknown:
        break;
    }
    return kText;
}

} // namespace

// The parameter's declared type decides first. Unknown, and a date type holding something other
// than a date, go on to the second switch, which follows the QVariant's own type.
TextValue valueText(DataType type, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {QByteArray(), nullType(type)};
    const int id = value.typeId();
    // TextValue{} has null text and type 0: a NULL that names no type, unlike the one above, which
    // carries nullType.
    auto text = [](const QString& s) {
        return s.isEmpty() ? TextValue{} : TextValue{s.toUtf8(), kText};
    };
    auto date = [](const QDateTime& dt) {
        return dt.isValid() ? TextValue{dateText(dt), kTimestamp} : TextValue{};
    };
    // The server's hex form: the bytes 0A FF become "\x0aff".
    auto blob = [](const QByteArray& b) {
        return b.isEmpty() ? TextValue{} : TextValue{"\\x" + b.toHex(), kBytea};
    };
    switch (type) {
    case DataType::Float:
        if (id == QMetaType::QString) {
            bool ok = false;
            const double d = value.toString().toDouble(&ok);
            return ok ? TextValue{numberText(d), kNumeric} : text(value.toString());
        }
        return {numberText(value.toDouble()), kNumeric};
    case DataType::Integer:
        // Keeps the fraction: 2.5 goes out as 2.5, where toLongLong would make it a whole number.
        if (id == QMetaType::Double)
            return {numberText(value.toDouble()), kNumeric};
        return {QByteArray::number(value.toLongLong()), kInt8};
    case DataType::String:
        // Fifteen digits, unlike numberText, so that 0.1 reads "0.1" as text and not
        // "0.10000000000000001".
        if (id == QMetaType::Double)
            return text(QString::number(value.toDouble(), 'g', 15));
        return text(value.toString());
    case DataType::Date:
    case DataType::DateTime:
        if (id == QMetaType::QDate)
            return date(QDateTime(value.toDate(), QTime(0, 0)));
        if (id == QMetaType::QDateTime)
            return date(value.toDateTime());
        break;
    case DataType::Blob:
        return blob(value.toByteArray());
    case DataType::Unknown:
        break;
    }
    switch (id) {
    case QMetaType::Double:
    case QMetaType::Float:
        return {numberText(value.toDouble()), kNumeric};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return {QByteArray::number(value.toLongLong()), kInt8};
    case QMetaType::Bool:
        return {value.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0"), kInt8};
    case QMetaType::QDate:
        return date(QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::QDateTime:
        return date(value.toDateTime());
    case QMetaType::QByteArray:
        return blob(value.toByteArray());
    default:
        return text(value.toString());
    }
}

BoundValues bindAll(const sql::EngineStatement& es, const BoundParams& params) {
    BoundValues b;
    b.values.reserve(es.parameters.size());
    for (const std::string& name : es.parameters) {
        // The translation's own values win over a caller's parameter of the same name.
        const auto hidden =
            es.hiddenValues.empty() ? es.hiddenValues.end() : es.hiddenValues.find(name);
        if (hidden != es.hiddenValues.end()) {
            b.values.push_back({QByteArray::fromStdString(hidden->second), kText});
            continue;
        }
        const BoundParam* p = findBoundParam(params, name);
        if (p == nullptr)
            throw DatabaseError("No value for parameter '" + name + "'");
        b.values.push_back(valueText(p->type, p->value));
    }
    // The pointers lead into the texts of `values`, so both lists must stay together and the texts
    // unchanged. Null text, not merely empty text, stands for NULL.
    for (const TextValue& v : b.values)
        b.pointers.push_back(v.text.isNull() ? nullptr : v.text.constData());
    return b;
}

std::vector<ColumnInfo> describeColumns(const PGresult* r, const sql::EngineStatement& es) {
    const int count = PQnfields(r);
    std::vector<ColumnInfo> columns(static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c) {
        ColumnInfo& info = columns[static_cast<std::size_t>(c)];
        info.type = typeOfOid(PQftype(r, c));
        // An integer the statement computes (COUNT) reads as a number like any other; a
        // column declared integer keeps its integers, as on the embedded engine.
        if (info.type == DataType::Integer && PQftable(r, c) == InvalidOid)
            info.type = DataType::Unknown;
        // The modifier is -1 when the type has no length; varchar(20) reports 24, giving a size of
        // 20.
        const int modifier = PQfmod(r, c);
        if (info.type == DataType::String && modifier > 4)
            info.size = modifier - 4; // varchar(n), char(n): n + the header's 4 bytes
        // Called last, on an entry already filled from what the server reports.
        applyTranslatedColumn(info, es, static_cast<std::size_t>(c), columns.size(), PQfname(r, c));
    }
    return columns;
}

} // namespace db::pg
