#pragma once
// Number and date texts as the forms show them. Numbers use the legacy mask language:
//   0  a digit always shown          #  a digit shown when significant
//   .  the decimal separator         ,  anywhere before the decimal point: group thousands
//   ;  separates sections: positive;negative;zero ("" or '' quote literal text)
// e.g. "###,##0.00000", ",0.000", "0.00", "0". Separators come from the locale
// (Portuguese: 1234.5 with ",0.000" reads "1.234,500"). An empty mask gives the shortest
// text that reads back to the same value (up to 15 significant digits).

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace db {

QString formatNumber(double value, const QString& mask, const QLocale& locale = QLocale());

// Reads a number typed by the user: locale decimal separator, optional group separators,
// optional sign. Returns false for anything else (empty text included).
bool parseNumber(const QString& text, double& value, const QLocale& locale = QLocale());

// The short date format used for date texts (Qt format letters); "dd/MM/yyyy" unless set.
QString shortDateFormat();
void setShortDateFormat(const QString& format);

// A date as text: the short date format, followed by " hh:mm:ss" when the time is not
// midnight. Invalid gives the empty text.
QString formatDateTime(const QDateTime& value);
// Reads a date typed in the short date format, optionally with " hh:mm" or " hh:mm:ss".
bool parseDateTime(const QString& text, QDateTime& value);

} // namespace db
