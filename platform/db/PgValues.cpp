#include "platform/db/PgValues.h"

#include "platform/db/TranslatedColumns.h"
#include "platform/sql/Translator.h"

#include <algorithm>
#include <cmath>

namespace db::pg {

namespace {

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

QDateTime parseTimestamp(const QByteArray& text) {
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return {};
    const QDate date(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    if (!date.isValid())
        return {};
    if (text.size() == 10)
        return QDateTime(date, QTime(0, 0));
    if (text.size() < 19 || text[13] != ':' || text[16] != ':')
        return {};
    int ms = 0;
    qsizetype pos = 19;
    if (pos < text.size() && text[pos] == '.') {
        qsizetype end = pos + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        QByteArray fraction = text.mid(pos + 1, std::min<qsizetype>(3, end - pos - 1));
        while (fraction.size() < 3)
            fraction += '0';
        ms = fraction.toInt();
        pos = end;
    }
    const QTime time(text.mid(11, 2).toInt(), text.mid(14, 2).toInt(), text.mid(17, 2).toInt(), ms);
    if (!time.isValid())
        return {};
    if (pos >= text.size())
        return QDateTime(date, time);
    // timestamptz: an offset from UTC follows; the value is shown in local time.
    const char sign = text[pos];
    if (sign != '+' && sign != '-')
        return {};
    const QList<QByteArray> parts = text.mid(pos + 1).split(':');
    int offset =
        parts.value(0).toInt() * 3600 + parts.value(1).toInt() * 60 + parts.value(2).toInt();
    if (sign == '-')
        offset = -offset;
    return QDateTime(date, time, Qt::OffsetFromUTC, offset).toLocalTime();
}

void readValue(const PGresult* r, int row, int col, DataType type, QVariant& v) {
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
        if (oid == kBool) {
            v.setValue(static_cast<qlonglong>(text[0] == 't' ? 1 : 0));
            return;
        }
        const QByteArray bytes = QByteArray::fromRawData(text, length);
        bool ok = false;
        if (type == DataType::Integer) {
            const qlonglong n = bytes.toLongLong(&ok);
            if (ok) {
                v.setValue(n);
                return;
            }
        }
        const double d = bytes.toDouble(&ok);
        if (ok)
            v.setValue(d);
        else
            v.setValue(QString::fromUtf8(text, length));
        return;
    }
    case DataType::Date:
    case DataType::DateTime: {
        QDateTime dt = parseTimestamp(QByteArray(text, length));
        if (dt.isValid())
            v.setValue(std::move(dt));
        else
            v.setValue(QString::fromUtf8(text, length));
        return;
    }
    case DataType::Blob:
        if (oid == kBytea) {
            std::size_t size = 0;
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
    v.setValue(QString::fromUtf8(text, length));
}

namespace {

QByteArray numberText(double d) {
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
        return QByteArray::number(static_cast<qlonglong>(d));
    if (std::isnan(d))
        return QByteArrayLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    return QByteArray::number(d, 'g', 17);
}

QByteArray dateText(const QDateTime& dt) {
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

TextValue valueText(DataType type, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {QByteArray(), nullType(type)};
    const int id = value.typeId();
    auto text = [](const QString& s) {
        return s.isEmpty() ? TextValue{} : TextValue{s.toUtf8(), kText};
    };
    auto date = [](const QDateTime& dt) {
        return dt.isValid() ? TextValue{dateText(dt), kTimestamp} : TextValue{};
    };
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
        if (id == QMetaType::Double)
            return {numberText(value.toDouble()), kNumeric};
        return {QByteArray::number(value.toLongLong()), kInt8};
    case DataType::String:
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

namespace {

const BoundParam* findParam(const BoundParams& params, const std::string& name) {
    const QString wanted = QString::fromStdString(name);
    for (const BoundParam& p : params) {
        if (p.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

} // namespace

BoundValues bindAll(const sql::EngineStatement& es, const BoundParams& params) {
    BoundValues b;
    b.values.reserve(es.parameters.size());
    for (const std::string& name : es.parameters) {
        auto hidden = es.hiddenValues.find(name);
        if (hidden != es.hiddenValues.end()) {
            b.values.push_back({QByteArray::fromStdString(hidden->second), kText});
            continue;
        }
        const BoundParam* p = findParam(params, name);
        if (p == nullptr)
            throw DatabaseError("No value for parameter '" + name + "'");
        b.values.push_back(valueText(p->type, p->value));
    }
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
        const int modifier = PQfmod(r, c);
        if (info.type == DataType::String && modifier > 4)
            info.size = modifier - 4; // varchar(n), char(n): n + the header's 4 bytes
        applyTranslatedColumn(info, es, static_cast<std::size_t>(c), columns.size(), PQfname(r, c));
    }
    return columns;
}

} // namespace db::pg
