#include "Reports/ReportOptions.h"

#include <QDate>

ReportOptions ReportOptions::lastDays(int64_t days, Instant now, const UserCalendar& calendar)
{
    const QDate today = calendar.dayOf(now);
    if (!today.isValid())
        return {now, now};
    const Instant to = calendar.startOfDay(today);
    // Far beyond any calendar a person reads; also keeps 1 - days from overflowing.
    constexpr int64_t farthest = 1'000'000'000;
    if (days > farthest || days < -farthest)
        return {to, to};
    const QDate first = today.addDays(1 - days);
    if (!first.isValid())
        return {to, to};
    return {calendar.startOfDay(first), to};
}
