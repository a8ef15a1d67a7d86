#pragma once
// The one writer of values into a statement's text. A statement takes its values as
// parameters wherever it can; these are for the few places where a value is written into
// the text itself (a lookup whose statement is handed over as text, a condition added to a
// generic helper's query). Only numbers and quoted texts are written: never text the user
// typed as it stands.

#include <QString>
#include <QVariant>

namespace db {

// The value holds something: neither invalid nor null.
bool hasValue(const QVariant& value);

// A number's digits as a statement or a message writes a code: its shortest decimal digits
// that read back as the same number, never with an exponent (a whole code has no decimals).
// Empty text for an empty value, one that is not a number, and infinity or NaN.
QString numberText(const QVariant& value);
QString numberText(double value);

// A number as a literal: its numberText, or NULL where that is empty, so that a condition
// on it matches nothing instead of failing or matching by accident.
QString sqlNumber(const QVariant& value);
QString sqlNumber(double value);

// A text between single quotes, quotes inside doubled.
QString sqlText(const QString& text);

} // namespace db
