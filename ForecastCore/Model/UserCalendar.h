#pragma once

#include "Model/Instant.h"

#include <QDate>
#include <QTimeZone>

// The user's calendar: the Gregorian calendar in a time zone, weeks starting on
// the first weekday of the user's locale. Days the user picks and texts the user
// reads are days of this calendar; tests pass fixed zones and weekdays.
struct UserCalendar {
    QTimeZone timeZone = QTimeZone::systemTimeZone();
    Qt::DayOfWeek firstDayOfWeek = Qt::Monday;

    // How far from 1970, in seconds either way, an instant may lie and still
    // fall on a day (about 285,000 years): what lies beyond has no day here.
    static constexpr double furthestSeconds = 9.0e12;

    // The system time zone and the first weekday of the system locale, read afresh.
    static UserCalendar current();

    // The calendar day on which the instant falls here; invalid for a non-finite
    // instant and one beyond furthestSeconds.
    QDate dayOf(Instant instant) const;
    // The first instant of the day: local midnight, or the first moment after it
    // where a daylight-saving change skips midnight.
    Instant startOfDay(QDate day) const;
};
