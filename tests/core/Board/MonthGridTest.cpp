/*
 * Checks the month grid that MonthGrid::days builds from an instant, a time zone and a first
 * weekday: whole weeks of cells around the month the instant falls in locally. Inputs come from
 * at(); expectConsecutiveDays then compares the cells one by one with plain QDate arithmetic,
 * while row counts are asserted separately. The months used give four, five and six rows, and
 * include a day without a midnight and one of 25 hours.
 */
#include "Board/MonthGrid.h"

#include <QDateTime>

#include <cmath>
#include <gtest/gtest.h>

namespace {

Instant at(const QTimeZone& zone, int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return Instant::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second), zone));
}

// A cell's date is a moment, so its day shows only in the grid's own zone: midnight of 1 March in
// Berlin is still 28 February in UTC.
QDateTime local(const CalendarDay& cell, const QTimeZone& zone) { return cell.date.toDateTime().toTimeZone(zone); }

// Every cell is the start of the day after the previous cell's, and only the
// days of the displayed month are flagged as in it.
void expectConsecutiveDays(const QList<CalendarDay>& grid, const QTimeZone& zone, QDate firstDay, int month)
{
    // The length is not looked at and an empty list passes, so row counts need their own
    // assertion.
    for (int i = 0; i < grid.size(); ++i) {
        const QDate expected = firstDay.addDays(i);
        SCOPED_TRACE(expected.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(local(grid[i], zone).date(), expected);
        // The local date alone would also accept noon. startOfDay gives the first moment the day
        // has, even where midnight is skipped.
        EXPECT_EQ(grid[i].date, Instant::fromDateTime(expected.startOfDay(zone)));
        EXPECT_EQ(grid[i].isInMonth, expected.month() == month);
    }
}

} // namespace

TEST(MonthGrid, FebruaryStartingOnSundayInAMondayFirstWeek)
{
    const QTimeZone utc("UTC");
    const auto grid = MonthGrid::days(at(utc, 2026, 2, 14, 15), {utc, Qt::Monday});
    // Six days of January, 28 of February and 1 March: 6 + 28 + 1 = 35. ASSERT ends the test on
    // another size, before cells are read by index.
    ASSERT_EQ(grid.size(), 35);
    expectConsecutiveDays(grid, utc, QDate(2026, 1, 26), 2);
    EXPECT_EQ(local(grid.front(), utc).date(), QDate(2026, 1, 26));
    EXPECT_FALSE(grid[5].isInMonth);
    EXPECT_TRUE(grid[6].isInMonth);
    EXPECT_EQ(local(grid.back(), utc).date(), QDate(2026, 3, 1));
}

TEST(MonthGrid, FebruaryFillingExactlyFourSundayFirstWeeks)
{
    const QTimeZone utc("UTC");
    const auto grid = MonthGrid::days(at(utc, 2015, 2, 1), {utc, Qt::Sunday});
    ASSERT_EQ(grid.size(), 28);
    expectConsecutiveDays(grid, utc, QDate(2015, 2, 1), 2);
    for (const CalendarDay& cell : grid)
        EXPECT_TRUE(cell.isInMonth);
}

TEST(MonthGrid, FirstWeekdayDecidesLeadingDaysAndRows)
{
    // March 2026 has 31 days and begins on a Sunday.
    const QTimeZone berlin("Europe/Berlin");
    const auto mondayFirst = MonthGrid::days(at(berlin, 2026, 3, 10), {berlin, Qt::Monday});
    // 6 leading days + 31 = 37, rounded up to 42; with Sunday first, 0 + 31 goes up to only 35.
    ASSERT_EQ(mondayFirst.size(), 42);
    expectConsecutiveDays(mondayFirst, berlin, QDate(2026, 2, 23), 3);

    const auto sundayFirst = MonthGrid::days(at(berlin, 2026, 3, 10), {berlin, Qt::Sunday});
    ASSERT_EQ(sundayFirst.size(), 35);
    expectConsecutiveDays(sundayFirst, berlin, QDate(2026, 3, 1), 3);
}

TEST(MonthGrid, AnyMomentOfTheLocalMonthGivesTheSameGrid)
{
    const QTimeZone newYork("America/New_York");
    const UserCalendar calendar{newYork, Qt::Sunday};
    const auto fromFirstMoment = MonthGrid::days(at(newYork, 2026, 10, 1), calendar);
    // 03:30 UTC on 1 November is still the evening of 31 October in New York.
    const auto fromLastSecond = MonthGrid::days(at(newYork, 2026, 10, 31, 23, 59, 59), calendar);
    const auto fromUtcNextMonth = MonthGrid::days(at(QTimeZone("UTC"), 2026, 11, 1, 3, 30), calendar);
    EXPECT_EQ(fromFirstMoment, fromLastSecond);
    EXPECT_EQ(fromFirstMoment, fromUtcNextMonth);
    EXPECT_EQ(fromFirstMoment.size(), 35);
}

TEST(MonthGrid, DaysKeepTheirLocalMidnightAcrossDaylightSavingChanges)
{
    // Santiago moves its clocks at midnight from Saturday to Sunday: in September
    // 2026 Sunday the 6th has no midnight (its day begins at 01:00), in April
    // 2026 Saturday the 4th lasts 25 hours.
    const QTimeZone santiago("America/Santiago");
    ASSERT_TRUE(santiago.isValid());
    for (Qt::DayOfWeek first : {Qt::Sunday, Qt::Monday}) {
        const UserCalendar calendar{santiago, first};
        const auto september = MonthGrid::days(at(santiago, 2026, 9, 15), calendar);
        ASSERT_EQ(september.size(), 35);
        expectConsecutiveDays(september, santiago, first == Qt::Sunday ? QDate(2026, 8, 30) : QDate(2026, 8, 31), 9);
        const qsizetype sixth = first == Qt::Sunday ? 7 : 6;
        EXPECT_EQ(local(september[sixth], santiago).time(), QTime(1, 0));
        // 01:00 at UTC-3 is 04:00 UTC, and the next midnight is 03:00 UTC, so these two cells lie
        // 23 hours apart.
        EXPECT_EQ(september[sixth].date, at(QTimeZone("UTC"), 2026, 9, 6, 4));
        EXPECT_EQ(september[sixth + 1].date, at(QTimeZone("UTC"), 2026, 9, 7, 3));

        const auto april = MonthGrid::days(at(santiago, 2026, 4, 20), calendar);
        expectConsecutiveDays(april, santiago, first == Qt::Sunday ? QDate(2026, 3, 29) : QDate(2026, 3, 30), 4);
        // Stepping a fixed 24 hours from 4 April would land on 23:00 of that same day.
        for (const CalendarDay& cell : april)
            EXPECT_EQ(local(cell, santiago).time(), QTime(0, 0));
    }
}

TEST(MonthGrid, AnInstantWithoutADayGivesNoCells)
{
    const UserCalendar calendar{QTimeZone("UTC"), Qt::Monday};
    // NaN and infinity name no calendar day, so the result is an empty list.
    EXPECT_TRUE(MonthGrid::days(Instant(std::nan("")), calendar).isEmpty());
    EXPECT_TRUE(MonthGrid::days(Instant(INFINITY), calendar).isEmpty());
}
