/*
 * Turns numbers and texts into SQL literals; the variant overloads convert to double and share its
 * formatting, and empty digits are the sign to write NULL.
 */
#include "platform/db/SqlLiteral.h"

#include <QLocale>

#include <cmath>

namespace db {

bool hasValue(const QVariant& value) {
    return value.isValid() && !value.isNull();
}

QString numberText(double value) {
    if (!std::isfinite(value))
        return {};
    // Negative zero would read "-0".
    if (value == 0)
        return QStringLiteral("0");
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString numberText(const QVariant& value) {
    if (!hasValue(value))
        return {};
    bool ok = false;
    // Text that reads as a number is accepted too: "12.50" gives 12.5.
    const double n = value.toDouble(&ok);
    return ok ? numberText(n) : QString();
}

QString sqlNumber(double value) {
    const QString digits = numberText(value);
    return digits.isEmpty() ? QStringLiteral("NULL") : digits;
}

QString sqlNumber(const QVariant& value) {
    const QString digits = numberText(value);
    return digits.isEmpty() ? QStringLiteral("NULL") : digits;
}

QString sqlText(const QString& text) {
    QString inner = text;
    // The text it's becomes 'it''s', so a quote inside cannot end the literal.
    inner.replace(u'\'', QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

} // namespace db
