#pragma once
// Dates and times read from an engine are local times. Both drivers build them here, with
// the UTC offset in force at that local hour, looked up once per hour in a small cache:
// building them in local time or in the system QTimeZone costs the C library's or the zone's
// look-up for every value (several microseconds each), which made dates dominate the reading
// of rows. They compare equal, as instants, to QDateTime(date, time) in local time. Internal
// to the data layer.

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace db {

// `msOfDay` milliseconds into the local day `julianDay`.
QDateTime localDateTime(qint64 julianDay, int msOfDay);
QDateTime localDateTime(const QDate& date, const QTime& time);

} // namespace db
