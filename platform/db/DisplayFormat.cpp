/*
 * Turns numbers into text under a mask and typed text back into numbers, and does the same for
 * dates under one process-wide format. formatNumber looks up the parsed mask in a shared cache,
 * picks one of its sections by the sign and rounded size of the value, and applySection builds the
 * text from strings of decimal digits. parseNumber uses no mask: it matches the locale's
 * separators and hands a plain form to Qt. The date format and the mask cache are shared between
 * threads, under one mutex each.
 */
#include "platform/db/DisplayFormat.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace db {

namespace {

// One section after parsing. decMax is the place to round at, and trailing zeros are then cut down
// to decMin digits. "0.0##" gives intMin 1, decMin 1 and decMax 3, so 2.5 keeps one decimal and 2
// still shows one zero after the separator.
struct Section {
    QString prefix;
    QString suffix;
    int intMin = 0;
    int decMin = 0;
    int decMax = 0;
    bool thousands = false;
    // A decimal point alone sets this too. While it is false the section is literal text and the
    // number itself is not shown.
    bool hasDigits = false;
};

// Quote marks stay in the pieces because parseSection still needs them to tell literal text from
// placeholders. Even an empty mask yields one entry, which readMask relies on.
QStringList splitSections(const QString& mask) {
    QStringList out;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        // Only the mark that opened the quote closes it, so an apostrophe within double quotes is
        // text. An unclosed quote runs to the end of the mask.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}

Section parseSection(const QString& text) {
    Section s;
    bool inFraction = false;
    bool seenZero = false;
    int intPlaceholders = 0;  // from the first '0' on
    int fracPlaceholders = 0; // all
    int fracZeros = 0;        // up to the last '0'
    QString literal;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!s.hasDigits) {
                s.prefix = literal;
                s.hasDigits = true;
            }
            // Text between two placeholders is dropped here, so what `literal` holds after the
            // loop is the text behind the last one, the suffix.
            literal.clear();
            if (inFraction) {
                ++fracPlaceholders;
                // Stores a position, not a count of zeros: "0.#0" gives 2, since a forced second
                // decimal forces the first as well.
                if (c == QLatin1Char('0'))
                    fracZeros = fracPlaceholders;
            } else {
                if (c == QLatin1Char('0'))
                    seenZero = true;
                // A '#' behind the first '0' counts as forced: "#,##0" gives 1, "0,000" gives 4
                // and "0##" gives 3.
                if (seenZero)
                    ++intPlaceholders;
            }
        } else if (c == QLatin1Char('.') && !inFraction) {
            if (!s.hasDigits) {
                s.prefix = literal;
                s.hasDigits = true;
            }
            literal.clear();
            // From here on a second point or a comma fails the tests above and is taken as literal
            // text.
            inFraction = true;
        } else if (c == QLatin1Char(',') && !inFraction) {
            s.thousands = true;
        } else {
            literal += c;
        }
    }
    if (s.hasDigits)
        s.suffix = literal;
    else
        s.prefix = literal;
    s.intMin = intPlaceholders;
    s.decMin = fracZeros;
    s.decMax = fracPlaceholders;
    return s;
}

// Decimal digits of |value| rounded half away from zero at `decimals` places, from its
// 15-significant-digit form (what the user sees is the decimal number, not the binary one).
void roundedDigits(double value, int decimals, QString& intPart, QString& fracPart) {
    // 1.005 is stored slightly below its decimal value, yet prints here as 1.00500000000000e+00,
    // so two decimals give 1.01.
    const QString e = QString::number(std::fabs(value), 'e', 14); // d.dddddddddddddde+XX
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    QString digits = e.left(ePos);
    digits.remove(QLatin1Char('.'));
    int exponent = e.mid(ePos + 1).toInt();
    // Position of the decimal point within `digits`.
    int point = exponent + 1;
    // For 0.005 the exponent is -3 and point is -2: two zeros go in front of the digits, and the
    // decimal point then stands before all of them.
    if (point < 0) {
        digits = QString(-point, QLatin1Char('0')) + digits;
        point = 0;
    }
    // 1e20 has point 21 but only 15 digits, so six zeros are added.
    if (digits.size() < point)
        digits += QString(point - digits.size(), QLatin1Char('0'));
    const int keep = point + decimals;
    if (digits.size() > keep) {
        const bool up = digits.at(keep) >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            // Carries through nines: 9.995 at two decimals keeps "999", which becomes "000" with
            // the carry still pending.
            while (i >= 0) {
                if (digits[i] == QLatin1Char('9')) {
                    digits[i] = QLatin1Char('0');
                    --i;
                } else {
                    digits[i] = QChar(digits[i].unicode() + 1);
                    break;
                }
            }
            // The carry left the front, so "000" becomes "1000" with point 2, read as 10.00. This
            // also covers keep == 0, where 0.5 without decimals becomes 1.
            if (i < 0) {
                digits.prepend(QLatin1Char('1'));
                ++point;
            }
        }
    } else {
        digits += QString(keep - digits.size(), QLatin1Char('0'));
    }
    intPart = digits.left(point);
    fracPart = digits.mid(point);
    while (intPart.size() > 1 && intPart.at(0) == QLatin1Char('0'))
        intPart.remove(0, 1);
    // Values below 1 can have no integer digits at all. Callers compare with "0" to detect zero,
    // so the part must not stay empty.
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
}

// `digits` holds ASCII digits only.
bool hasNonZeroDigit(const QString& digits) {
    return std::any_of(digits.cbegin(), digits.cend(),
                       [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
}

// roundedDigits works on the absolute value, so a minus sign appears only through withSign or as
// literal text of the section.
QString applySection(const Section& s, double value, bool withSign, const QLocale& locale) {
    if (!s.hasDigits)
        return s.prefix;
    QString intPart;
    QString fracPart;
    roundedDigits(value, s.decMax, intPart, fracPart);
    while (fracPart.size() > s.decMin && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    // Judged after rounding and before a lone "0" may be cleared: -0.001 under "0.00" then shows
    // no minus sign.
    const bool zero = intPart == QLatin1String("0") && !hasNonZeroDigit(fracPart);
    // Under "#.00" the value 0.5 starts with the separator, and under "#" zero shows no digit.
    if (intPart == QLatin1String("0") && s.intMin == 0)
        intPart.clear();
    while (intPart.size() < s.intMin)
        intPart.prepend(QLatin1Char('0'));
    // Runs after the padding so that padded zeros are grouped too: 5 under "0,000" is first
    // "0005", then gets a separator before index 1, where three digits remain.
    if (s.thousands && intPart.size() > 3) {
        const QString group = locale.groupSeparator();
        QString grouped;
        const qsizetype n = intPart.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                grouped += group;
            grouped += intPart[i];
        }
        intPart = grouped;
    }
    QString out = intPart;
    if (!fracPart.isEmpty())
        out += locale.decimalPoint() + fracPart;
    if (withSign && value < 0 && !zero)
        out.prepend(locale.negativeSign());
    return s.prefix + out + s.suffix;
}

// A mask as formatNumber applies it: the negative and zero sections only when given.
struct Mask {
    Section positive;
    Section negative;
    Section zero;
    bool hasNegative = false;
    bool hasZero = false;
};

Mask readMask(const QString& text) {
    const QStringList sections = splitSections(text);
    Mask m;
    m.positive = parseSection(sections.at(0));
    // An empty section counts as not given: with "0.00;;'-'" negative numbers fall back to the
    // first section and get a minus sign.
    if (sections.size() >= 2 && !sections.at(1).isEmpty()) {
        m.negative = parseSection(sections.at(1));
        m.hasNegative = true;
    }
    if (sections.size() >= 3 && !sections.at(2).isEmpty()) {
        m.zero = parseSection(sections.at(2));
        m.hasZero = true;
    }
    return m;
}

// Every mask read lately, by its text. A form reshows each number of its record on every
// change, always with the same few masks, and reading the mask cost more than applying it.
// What a mask reads to does not depend on the locale, so the text alone is the key. Shared
// by the threads of the process; emptied when full, since a caller may build masks at run
// time.
class SharedMasks {
public:
    // Returns a copy, so another thread may clear the table while the caller uses its mask. The
    // lock is not held during readMask; two threads missing the same text both read it, and the
    // later insert replaces an equal entry.
    Mask find(const QString& text) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            const auto it = masks_.constFind(text);
            if (it != masks_.constEnd())
                return *it;
        }
        Mask m = readMask(text);
        const std::lock_guard<std::mutex> lock(mutex_);
        if (masks_.size() >= kMasks)
            masks_.clear();
        masks_.insert(text, m);
        return m;
    }

private:
    static constexpr qsizetype kMasks = 256;
    std::mutex mutex_;
    QHash<QString, Mask> masks_;
};

SharedMasks& sharedMasks() {
    // A local static is built once, on first use, even when threads arrive together.
    static SharedMasks masks;
    return masks;
}

std::mutex& dateMutex() {
    static std::mutex m;
    return m;
}

// Hands out a reference to the shared string, so callers must hold dateMutex() as long as they use
// it.
QString& dateFormat() {
    static QString f = QStringLiteral("dd/MM/yyyy");
    return f;
}

} // namespace

QString formatNumber(double value, const QString& mask, const QLocale& locale) {
    // Must come first: roundedDigits expects a mantissa and an exponent, which the texts for these
    // values lack.
    if (std::isnan(value) || std::isinf(value))
        return QString::number(value);
    if (mask.isEmpty()) {
        // Up to 15 significant digits, never in exponent form: a long code is shown whole.
        QString s = QString::number(value, 'g', 15);
        // The 'g' form switches to an exponent from 1e15 upwards and below 0.0001. Zero prints as
        // "0", so it does not reach log10 below.
        if (s.contains(QLatin1Char('e'))) {
            if (std::fabs(value) >= 1) {
                s = QString::number(value, 'f', 0);
            } else {
                // Leaves 15 significant digits: 0.00001234 has exponent -5, hence 19 decimals, and
                // the loop below trims the zeros.
                const int decimals =
                    14 - static_cast<int>(std::floor(std::log10(std::fabs(value))));
                s = QString::number(value, 'f', std::min(decimals, 340));
                while (s.endsWith(QLatin1Char('0')))
                    s.chop(1);
                if (s.endsWith(QLatin1Char('.')))
                    s.chop(1);
            }
        }
        s.replace(QLatin1Char('.'), locale.decimalPoint());
        if (s.startsWith(QLatin1Char('-')))
            s.replace(0, 1, locale.negativeSign());
        return s;
    }
    const Mask m = sharedMasks().find(mask);
    // The negative section carries its own sign: -5 under "0.00;(0.00)" shows as 5.00 in
    // parentheses.
    if (value < 0 && m.hasNegative)
        return applySection(m.negative, -value, false, locale);
    if (m.hasZero) {
        // Zero means zero as the first section shows it.
        QString i;
        QString f;
        // With "0.00;;'-'" the value 0.004 rounds to zero and shows the dash, while 0.005 rounds
        // to 0.01 and keeps the first section.
        roundedDigits(value, m.positive.decMax, i, f);
        if (i == QLatin1String("0") && !hasNonZeroDigit(f))
            return applySection(m.zero, 0.0, false, locale);
    }
    return applySection(m.positive, value, true, locale);
}

bool parseNumber(const QString& text, double& value, const QLocale& locale) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Escaped because a separator such as "." would otherwise match any character in the patterns.
    const QString decimal = QRegularExpression::escape(locale.decimalPoint());
    const QString group = QRegularExpression::escape(locale.groupSeparator());
    const QString negative = QRegularExpression::escape(locale.negativeSign());
    // Group separators are accepted only where they belong, so "1.2.3" is not 123.
    const QRegularExpression plain(
        QStringLiteral("^([+-]|%1)?(\\d*)(%2(\\d*))?$").arg(negative, decimal));
    // Group 3 is the repeated tail of the integer, which moves the fraction to group 5, against 4
    // in `plain`.
    const QRegularExpression grouped(QStringLiteral("^([+-]|%1)?(\\d{1,3}(%3\\d{3})+)(%2(\\d*))?$")
                                         .arg(negative, decimal, group));
    QString sign;
    QString integer;
    QString fraction;
    auto m = plain.match(t);
    if (m.hasMatch()) {
        sign = m.captured(1);
        integer = m.captured(2);
        fraction = m.captured(4);
    } else {
        m = grouped.match(t);
        if (!m.hasMatch())
            return false;
        sign = m.captured(1);
        integer = m.captured(2).remove(locale.groupSeparator());
        fraction = m.captured(5);
    }
    // A lone sign or decimal separator matches `plain` with both parts empty.
    if (integer.isEmpty() && fraction.isEmpty())
        return false;
    // With Portuguese separators "-1.234,5" becomes "-1234.5" and ",5" becomes "0.5".
    const QString canonical =
        (sign.isEmpty() || sign == QLatin1String("+") ? QString() : QStringLiteral("-")) +
        (integer.isEmpty() ? QStringLiteral("0") : integer) +
        (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
    bool ok = false;
    value = canonical.toDouble(&ok);
    return ok;
}

QString shortDateFormat() {
    std::lock_guard lock(dateMutex());
    return dateFormat();
}

void setShortDateFormat(const QString& format) {
    std::lock_guard lock(dateMutex());
    dateFormat() = format;
}

QString formatDateTime(const QDateTime& value) {
    if (!value.isValid())
        return {};
    QString out = value.date().toString(shortDateFormat());
    if (value.time() != QTime(0, 0))
        out += value.time().toString(QStringLiteral(" HH:mm:ss"));
    return out;
}

// `value` is written only on success, so a failed read leaves the caller's date as it was.
bool parseDateTime(const QString& text, QDateTime& value) {
    const QString t = text.trimmed().simplified();
    if (t.isEmpty())
        return false;
    const QString format = shortDateFormat();
    // Turns "dd/MM/yyyy" into "d/M/yyyy", for days and months typed without a leading zero.
    QString lenient = format;
    lenient.replace(QStringLiteral("dd"), QStringLiteral("d"))
        .replace(QStringLiteral("MM"), QStringLiteral("M"));
    for (const QString& f : {format, lenient}) {
        for (const QString& time : {QStringLiteral(" HH:mm:ss"), QStringLiteral(" HH:mm"),
                                    QStringLiteral(" H:mm:ss"), QStringLiteral(" H:mm")}) {
            const QDateTime dt = QDateTime::fromString(t, f + time);
            if (dt.isValid()) {
                value = dt;
                return true;
            }
        }
        const QDate d = QDate::fromString(t, f);
        if (d.isValid()) {
            // A date alone means midnight, which formatDateTime in turn shows without a time.
            value = QDateTime(d, QTime(0, 0));
            return true;
        }
    }
    return false;
}

} // namespace db
