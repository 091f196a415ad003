/*
 * Converts between instants and calendar days by counting days from 1970-01-01, and words days in
 * fixed English. The UTC conversions are plain arithmetic on days of 86,400 seconds; the local one
 * asks the user's calendar.
 */
#include "Model/CivilDateConversions.h"

#include "Model/IntegerText.h"

#include <cmath>

namespace {

constexpr double secondsPerDay = 86'400.0;

} // namespace

CivilDate civilDateUTC(Instant instant)
{
    // A bare cast would round towards zero: one second before 1970 must give day -1, not day 0.
    return CivilDate::fromDaysSinceEpoch(static_cast<int64_t>(std::floor(instant.secondsSince1970 / secondsPerDay)));
}

CivilDate civilDateLocal(Instant instant, const UserCalendar& calendar)
{
    const QDate day = calendar.dayOf(instant);
    if (!day.isValid())
        return CivilDate(1970, 1, 1);
    return CivilDate(day.year(), day.month(), day.day());
}

Instant utcMidnight(CivilDate date) { return Instant(static_cast<double>(date.daysSinceEpoch()) * secondsPerDay); }

int64_t daysSince(CivilDate date, CivilDate other) { return date.daysSinceEpoch() - other.daysSinceEpoch(); }

QString displayShort(CivilDate date)
{
    static const char* const abbreviations[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The range is checked before indexing, as month 0 or 13 would read outside the table.
    const QString month = date.month >= 1 && date.month <= 12 ? QString::fromLatin1(abbreviations[date.month - 1])
                                                              : plainIntegerText(date.month);
    return plainIntegerText(date.day) + u' ' + month;
}

QString displayText(CivilDate date) { return displayShort(date) + u' ' + plainIntegerText(date.year); }
