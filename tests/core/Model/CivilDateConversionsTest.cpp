/*
 * Checks the conversions between instants, counted in seconds since 1970, and calendar days, along
 * with day differences and display texts. The cases lie mostly at midnight and before 1970, where
 * rounding or a zone's offset changes the day.
 */
#include "Model/CivilDateConversions.h"

#include <QLocale>

#include <cmath>
#include <gtest/gtest.h>

TEST(CivilDateConversions, UtcDayRoundsDownEvenBefore1970)
{
    // Days are rounded down, not towards zero: half a second before 1970 is already 31 December
    // 1969. The last case is the largest double below midnight and must not round up into the next
    // day.
    const std::pair<double, CivilDate> cases[] = {
        {0.0, {1970, 1, 1}},
        {86'399.999, {1970, 1, 1}},
        {86'400.0, {1970, 1, 2}},
        {-0.5, {1969, 12, 31}},
        {-86'400.0, {1969, 12, 31}},
        {-86'400.5, {1969, 12, 30}},
        {20'757.0 * 86'400.0 + 16'200.0, {2026, 10, 31}},
        {std::nextafter(20'758.0 * 86'400.0, 0.0), {2026, 10, 31}},
    };
    for (const auto& [seconds, day] : cases)
        EXPECT_EQ(civilDateUTC(Instant(seconds)), day) << seconds;
}

TEST(CivilDateConversions, LocalDayFollowsTheCalendarsTimeZone)
{
    // 2026-11-01 04:30 UTC
    const Instant instant(20'758.0 * 86'400.0 + 4.5 * 3600.0);
    EXPECT_EQ(civilDateUTC(instant), CivilDate(2026, 11, 1));
    // 04:30 UTC less five hours is 23:30 on the day before.
    const UserCalendar fiveHoursBehind{QTimeZone(-5 * 3600), Qt::Monday};
    EXPECT_EQ(civilDateLocal(instant, fiveHoursBehind), CivilDate(2026, 10, 31));
    const UserCalendar tokyo{QTimeZone("Asia/Tokyo"), Qt::Sunday};
    EXPECT_EQ(civilDateLocal(instant, tokyo), CivilDate(2026, 11, 1));
    EXPECT_EQ(civilDateLocal(Instant(-1.0), UserCalendar{QTimeZone("UTC"), Qt::Monday}), CivilDate(1969, 12, 31));
    // NaN belongs to no day and gives 1970-01-01.
    EXPECT_EQ(civilDateLocal(Instant(std::nan("")), tokyo), CivilDate(1970, 1, 1));
}

TEST(CivilDateConversions, UtcMidnightIsTheDayTimesADay)
{
    EXPECT_EQ(utcMidnight(CivilDate(1970, 1, 1)), Instant(0.0));
    EXPECT_EQ(utcMidnight(CivilDate(1969, 12, 31)), Instant(-86'400.0));
    EXPECT_EQ(utcMidnight(CivilDate(2026, 10, 31)), Instant(20'757.0 * 86'400.0));
    EXPECT_EQ(civilDateUTC(utcMidnight(CivilDate(2024, 2, 29))), CivilDate(2024, 2, 29));
}

TEST(CivilDateConversions, DaysSinceIsSigned)
{
    EXPECT_EQ(daysSince(CivilDate(2026, 10, 31), CivilDate(2026, 10, 1)), 30);
    EXPECT_EQ(daysSince(CivilDate(2026, 10, 1), CivilDate(2026, 10, 31)), -30);
    EXPECT_EQ(daysSince(CivilDate(2026, 10, 1), CivilDate(2026, 10, 1)), 0);
    // 2024 is a leap year, so 29 February lies between.
    EXPECT_EQ(daysSince(CivilDate(2024, 3, 1), CivilDate(2024, 2, 28)), 2);
}

TEST(CivilDateConversions, DisplayTextsAreUnpaddedEnglishWhateverTheLocale)
{
    // The default locale is shared by the whole process, so it is kept here and put back at the
    // end.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // A month outside 1 to 12 is shown as its number.
    const std::tuple<CivilDate, const char*, const char*> cases[] = {
        {{2026, 10, 5}, "5 Oct", "5 Oct 2026"},     {{2026, 12, 1}, "1 Dec", "1 Dec 2026"},
        {{2027, 1, 9}, "9 Jan", "9 Jan 2027"},      {{999, 5, 17}, "17 May", "17 May 999"},
        {{12026, 3, 31}, "31 Mar", "31 Mar 12026"}, {{2026, 13, 5}, "5 13", "5 13 2026"},
    };
    for (const auto& [date, shortText, longText] : cases) {
        EXPECT_EQ(displayShort(date), QString::fromUtf8(shortText));
        EXPECT_EQ(displayText(date), QString::fromUtf8(longText));
    }
    QLocale::setDefault(previous);
}
