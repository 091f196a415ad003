/*
 * Pins down CivilDate as a day number, as text and as a value to compare, and forecastDate, which
 * adds a forecast's periods to a date. Known pairs come first, then a sweep over ten thousand
 * years that ties number, order and text together. A day past the end of its month, such as 31
 * February, is accepted and kept as written; arithmetic and ordering use the real day it falls on,
 * while equality uses the fields.
 */
#include "CivilDate.h"

#include <gtest/gtest.h>
#include <unordered_set>

#include "EngineTestSupport.h"

namespace {

struct DayNumberCase {
    CivilDate date;
    int64_t dayNumber;
};

TEST(CivilDate, DayNumbersAndBack)
{
    // Covers both sides of the epoch, leap days in 1600, 2000 and 2024, and years 0 and -1, where
    // rounding towards zero would go wrong.
    const DayNumberCase cases[] = {
        {{1970, 1, 1}, 0},       {{1969, 12, 31}, -1},    {{2000, 3, 1}, 11017},    {{2000, 2, 29}, 11016},
        {{2026, 10, 31}, 20757}, {{0, 3, 1}, -719468},    {{1, 1, 1}, -719162},     {{9999, 12, 31}, 2932896},
        {{2024, 2, 29}, 19782},  {{-1, 12, 31}, -719529}, {{1600, 2, 29}, -135081},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.description());
        EXPECT_EQ(c.date.daysSinceEpoch(), c.dayNumber);
        EXPECT_EQ(CivilDate::fromDaysSinceEpoch(c.dayNumber), c.date);
    }
    // 1900 is no leap year.
    EXPECT_EQ(CivilDate(1900, 3, 1).daysSinceEpoch(), CivilDate(1900, 2, 28).daysSinceEpoch() + 1);
}

TEST(CivilDate, EveryDayOfTenThousandYearsRoundTripsThroughNumberAndText)
{
    const int64_t first = CivilDate(0, 1, 1).daysSinceEpoch();
    const int64_t last = CivilDate(9999, 12, 31).daysSinceEpoch();
    // The day before the range, so the ordering check already holds for the first date.
    CivilDate previous = CivilDate::fromDaysSinceEpoch(first - 1);
    for (int64_t n = first; n <= last; ++n) {
        const CivilDate date = CivilDate::fromDaysSinceEpoch(n);
        // ASSERT stops at the first bad day; with over 3.6 million days, EXPECT could flood the
        // output.
        ASSERT_EQ(date.daysSinceEpoch(), n);
        ASSERT_LT(previous, date);
        ASSERT_EQ(CivilDate::fromISO(date.description()), date) << date.description();
        previous = date;
    }
}

TEST(CivilDate, AddingDaysCrossesMonthsYearsAndLeapDays)
{
    EXPECT_EQ(CivilDate(2026, 12, 31).addingDays(1), CivilDate(2027, 1, 1));
    EXPECT_EQ(CivilDate(2024, 3, 1).addingDays(-1), CivilDate(2024, 2, 29));
    EXPECT_EQ(CivilDate(2023, 3, 1).addingDays(-1), CivilDate(2023, 2, 28));
    // 520 weeks. Ten years from this date hold 3,653 days, so 3,640 falls 13 days short of 31
    // October 2036.
    EXPECT_EQ(CivilDate(2026, 10, 31).addingDays(3640), CivilDate(2036, 10, 18));
}

TEST(CivilDate, TextForm)
{
    EXPECT_EQ(CivilDate(2026, 10, 31).description(), "2026-10-31");
    EXPECT_EQ(CivilDate(999, 1, 5).description(), "0999-01-05");
    // Years above 9999 simply grow longer: this text has eleven characters, one more than fromISO
    // reads.
    EXPECT_EQ(CivilDate(12026, 10, 31).description(), "12026-10-31");
    EXPECT_EQ(CivilDate(0, 3, 1).description(), "0000-03-01");
    // Negative years keep their sign in front, so that they read back.
    EXPECT_EQ(CivilDate(-1, 2, 3).description(), "-001-02-03");
    EXPECT_EQ(CivilDate::fromISO("-001-02-03"), CivilDate(-1, 2, 3));
}

TEST(CivilDate, ReadsTheFirstTenCharacters)
{
    struct Case {
        const char* text;
        std::optional<CivilDate> expected;
    };
    // A sign may stand in place of a leading digit, but the value must still be in range: months 1
    // to 12, days 1 to 31 whatever the month. Spaces and double signs are refused. Whatever
    // follows the tenth character is ignored, unless it combines with that character.
    const Case cases[] = {
        {"2026-10-31", CivilDate(2026, 10, 31)},
        {"2026-10-31 and further words", CivilDate(2026, 10, 31)},
        {"2026-10-31T09:15:00Z", CivilDate(2026, 10, 31)},
        {"+999-01-05", CivilDate(999, 1, 5)},
        {"0999-01-05", CivilDate(999, 1, 5)},
        {"2026-+1-+5", CivilDate(2026, 1, 5)},
        {"2026-02-31", CivilDate(2026, 2, 31)},
        {"2026-1-31", std::nullopt},
        {"2026/10/31", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"2026-00-10", std::nullopt},
        {"2026-10-00", std::nullopt},
        {"2026-10-32", std::nullopt},
        {"2026-1a-01", std::nullopt},
        {" 2026-10-31", std::nullopt},
        {"", std::nullopt},
        {"2026-10- 1", std::nullopt},
        {"2026-10-+-", std::nullopt},
        {"2026-10--1", std::nullopt},
        {"+-26-10-11", std::nullopt},
        // A combining accent on the tenth character makes it no digit.
        {"2026-10-31\xCC\x81", std::nullopt},
        {"2026-10-31\xC3\xA9", CivilDate(2026, 10, 31)},
        {"2026-10-3\xC3\xA9", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CivilDate::fromISO(c.text), c.expected);
    }
}

TEST(CivilDate, DayPastMonthEndOrdersLevelWithTheDayItDenotesButIsNotEqual)
{
    // February 2026 has 28 days, so its 31st denotes 3 March. The two dates are neither less nor
    // greater than each other and still unequal, so an ordered set would hold one of them and a
    // hash set both.
    const CivilDate overflowing = *CivilDate::fromISO("2026-02-31");
    const CivilDate real(2026, 3, 3);
    EXPECT_NE(overflowing, real);
    EXPECT_FALSE(overflowing < real);
    EXPECT_FALSE(overflowing > real);
    EXPECT_TRUE(overflowing <= real && overflowing >= real);
    EXPECT_EQ(overflowing.description(), "2026-02-31");
    EXPECT_EQ(overflowing.addingDays(1), CivilDate(2026, 3, 4));
}

TEST(CivilDate, EqualDatesHashAlike)
{
    std::unordered_set<CivilDate> days{{2026, 10, 31}, {2026, 10, 31}, {2026, 2, 31}, {2026, 3, 3}};
    // Only the exact repeat collapses; 31 February and 3 March stay two entries.
    EXPECT_EQ(days.size(), 3u);
}

TEST(CivilDate, ForecastDateRoundsToWholeMicrosecondsThenDownToDays)
{
    const CivilDate runAt(2026, 10, 31);
    struct Case {
        double periods;
        int64_t periodDays;
        int64_t days;
    };
    // Rounding to microseconds first rescues 61/7, whose product with 7 may land just under 61. It
    // is too fine to lift 0.9999999999 of a day, which is some 8.6 microseconds short and stays at
    // 0. 10.3 periods of 7 days are 72.1 days, so 72.
    const Case cases[] = {
        {0.0, 7, 0},      {61.0 / 7.0, 7, 61}, {8.714285714285714, 7, 61}, {10.3, 7, 72}, {2.5, 7, 17},
        {520.0, 7, 3640}, {1.0, 1, 1},         {0.9999999999, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.periods);
        EXPECT_EQ(forecastDate(runAt, c.periods, c.periodDays), runAt.addingDays(c.days));
    }
}

} // namespace
