/*
 * Turns a local day and time into a QDateTime with a fixed UTC offset. The offset comes from a
 * per-thread table keyed by local hour; a miss asks the system zone, and the instant is then plain
 * integer arithmetic.
 */
#include "platform/db/LocalDateTime.h"

#include <QTimeZone>

#include <cstddef>

namespace db {

namespace {

const QTimeZone& localZone() {
    // Read once per process, so a later change of the system zone is not seen here.
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone;
}

constexpr qint64 kJulianDayOfEpoch = 2440588; // 1970-01-01
constexpr qint64 kMsPerDay = 86400000;

} // namespace

// Built from the instant rather than from a QDate and a QTime: that way costs several
// calendar conversions per value.
QDateTime localDateTime(qint64 julianDay, int msOfDay) {
    struct Slot {
        qint64 hour = -1;
        int offset = 0;
    };
    thread_local Slot cache[64];
    if (!localZone().isValid())
        return QDateTime(QDate::fromJulianDay(julianDay), QTime::fromMSecsSinceStartOfDay(msOfDay));
    const int hourOfDay = msOfDay / 3600000;
    const qint64 hour = julianDay * 24 + hourOfDay;
    // Hours 64 apart share a slot, and the stored hour tells them apart: midnight of 1970-01-01 is
    // hour 58574112, slot 32.
    Slot& slot = cache[static_cast<std::size_t>(hour) & 63];
    if (slot.hour != hour) {
        const QDate date = QDate::fromJulianDay(julianDay);
        const QDateTime probe(date, QTime(hourOfDay, 0), localZone());
        // Without a valid probe there is no offset to cache, so the slot keeps its earlier entry.
        if (!probe.isValid())
            return QDateTime(date, QTime::fromMSecsSinceStartOfDay(msOfDay));
        slot.hour = hour;
        slot.offset = probe.offsetFromUtc();
    }
    // With an offset of 3600 seconds, midnight of 1970-01-01 gives localMs 0 and the instant
    // -3600000.
    const qint64 localMs = (julianDay - kJulianDayOfEpoch) * kMsPerDay + msOfDay;
    return QDateTime::fromMSecsSinceEpoch(localMs - qint64(slot.offset) * 1000, Qt::OffsetFromUTC,
                                          slot.offset);
}

QDateTime localDateTime(const QDate& date, const QTime& time) {
    return localDateTime(date.toJulianDay(), time.msecsSinceStartOfDay());
}

} // namespace db
