#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A calendar day of the proleptic Gregorian calendar, with no time of day and
// no time zone. Arithmetic goes through the day number (days since 1970-01-01),
// in pure integer arithmetic, so no platform calendar can shift a forecast.
//
// Two dates are equal when their fields are equal, but they are ordered by day
// number: a day read past the end of its month (2026-02-31) orders level with
// the real day it denotes (2026-03-03) without being equal to it.
struct CivilDate {
    int64_t year = 1970;
    int64_t month = 1;
    int64_t day = 1;

    constexpr CivilDate() = default;
    // Stored as given, unchecked.
    constexpr CivilDate(int64_t year, int64_t month, int64_t day) : year(year), month(month), day(day) {}

    static CivilDate fromDaysSinceEpoch(int64_t daysSinceEpoch);

    // Reads "2026-10-31"; only the first ten characters count, so an ISO
    // date-time reads as its day. The month must be 1 to 12 and the day 1 to
    // 31; month lengths are not checked. No value for anything else.
    static std::optional<CivilDate> fromISO(std::string_view text);

    // 1970-01-01 is day 0; earlier days are negative.
    int64_t daysSinceEpoch() const;
    CivilDate addingDays(int64_t days) const;

    // "2026-10-31": year padded to four digits, month and day to two. A
    // negative year keeps its sign in front ("-001"), which reads back.
    std::string description() const;

    friend constexpr bool operator==(const CivilDate&, const CivilDate&) = default;
    friend std::weak_ordering operator<=>(const CivilDate& a, const CivilDate& b)
    {
        return a.daysSinceEpoch() <=> b.daysSinceEpoch();
    }
};

// The day a fractional number of periods after runAt falls on. The product is
// rounded to whole microseconds first so that 61/7 periods of 7 days give 61
// days, not the 60.99999999999999 of the raw product.
CivilDate forecastDate(CivilDate runAt, double periods, int64_t periodDays);

template <>
struct std::hash<CivilDate> {
    size_t operator()(const CivilDate& date) const noexcept
    {
        size_t seed = std::hash<int64_t>{}(date.year);
        for (int64_t part : {date.month, date.day})
            seed ^= std::hash<int64_t>{}(part) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        return seed;
    }
};
