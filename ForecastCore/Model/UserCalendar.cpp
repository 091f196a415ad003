/*
 * Converts instants to calendar days and back, both in the calendar's own time zone.
 */
#include "Model/UserCalendar.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

UserCalendar UserCalendar::current() { return {QTimeZone::systemTimeZone(), QLocale::system().firstDayOfWeek()}; }

QDate UserCalendar::dayOf(Instant instant) const
{
    // Rounds down, not towards zero: -0.0005 s becomes -1 ms, still 1969 in UTC, where a bare cast
    // would give 0 and 1970.
    const double milliseconds = std::floor(instant.secondsSince1970 * 1000.0);
    // Must come before the cast, which is undefined for NaN or a value outside qint64.
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > furthestSeconds * 1000.0)
        return {};
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(milliseconds), timeZone).date();
}

Instant UserCalendar::startOfDay(QDate day) const { return Instant::fromDateTime(day.startOfDay(timeZone)); }
