#pragma once

#include <QDateTime>

#include <cmath>
#include <compare>

// A moment in time: seconds since 1970-01-01 00:00:00 UTC as a double, so that
// sub-millisecond precision survives storage and arithmetic (QDateTime keeps
// only milliseconds). Convert to QDateTime only for display and calendar work.
struct Instant {
    double secondsSince1970 = 0;

    constexpr Instant() = default;
    constexpr explicit Instant(double seconds) : secondsSince1970(seconds) {}

    static Instant now() { return Instant(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0); }
    static Instant fromDateTime(const QDateTime& dateTime)
    {
        return Instant(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
    }
    // Rounded to the millisecond; the result is in UTC.
    QDateTime toDateTime() const
    {
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(secondsSince1970 * 1000.0)), Qt::UTC);
    }

    constexpr Instant addingSeconds(double seconds) const { return Instant(secondsSince1970 + seconds); }
    constexpr double secondsSince(Instant other) const { return secondsSince1970 - other.secondsSince1970; }

    friend constexpr bool operator==(Instant, Instant) = default;
    friend constexpr auto operator<=>(Instant a, Instant b) { return a.secondsSince1970 <=> b.secondsSince1970; }
};
