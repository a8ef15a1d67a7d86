#pragma once
// Value rules shared by the parts of Query: names compared without case, a value brought to
// its field's type, the type a value of an undeclared field gives it, and the equality
// `locate` matches with. Internal to the data layer.

#include "platform/db/Types.h"

#include <QString>
#include <QVariant>

namespace db {

bool sameName(const QString& a, const QString& b);
QVariant coerce(DataType type, const QVariant& value);
DataType typeOfValue(const QVariant& v);
bool valuesEqual(const QVariant& a, const QVariant& b);

} // namespace db
