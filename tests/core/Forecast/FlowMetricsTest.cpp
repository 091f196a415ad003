/*
 * Feeds hand-built ticket lists to the flow statistics and checks what comes back: throughput per
 * week, cycle times and their percentiles, ages of open work, and daily counts by state. Instants
 * are written as offsets from one fixed as-of day, and the current time is passed in, so results
 * do not depend on when the tests run. Most cases sit on a boundary, such as the last second of a
 * day or a finish exactly at a limit. The percentile tests build their points directly instead of
 * deriving them from tickets.
 */
#include "Forecast/FlowMetrics.h"

#include "Model/CivilDateConversions.h"

#include <cmath>
#include <gtest/gtest.h>

#include "ForecastTestSupport.h"

namespace {

// This is a Monday, yet the weekly windows run from Tuesday to Monday, because they are counted
// back from this day and not from calendar weeks.
const CivilDate asOf(2026, 3, 2);

// An instant `days` from the start of the as-of day (UTC), plus a time of day.
Instant at(double days, int hours = 0, int minutes = 0, int seconds = 0)
{
    // The time of day is added forward even when the day is negative: at(-7, 23, 59) is late on
    // day -7, not a moment before it.
    return utcMidnight(asOf).addingSeconds(days * 86400 + hours * 3600 + minutes * 60 + seconds);
}

// The cycle time is derived from the two instants, while the in-progress flag is set separately. A
// test can therefore build a ticket that is finished and still flagged as in progress.
FlowTicket ticket(int n, Instant created, std::optional<Instant> started = {}, std::optional<Instant> completed = {},
                  bool inProgressNow = false)
{
    return {testID(n),
            QStringLiteral("DEMO-%1").arg(n),
            QStringLiteral("Ticket %1").arg(n),
            created,
            started,
            completed,
            cycleDaysBetween(started, completed),
            inProgressNow};
}

} // namespace

TEST(FlowMetrics, EmptyListGivesEmptyMetrics)
{
    const std::vector<FlowTicket> none;
    const auto weeks = FlowMetrics::weeklyThroughput(none, asOf, 3);
    ASSERT_EQ(weeks.size(), 3u);
    for (const WeekThroughput& week : weeks)
        EXPECT_EQ(week.count, 0);
    EXPECT_TRUE(FlowMetrics::cycleTimes(none).empty());
    // No points gives no summary at all, rather than one filled with zeros.
    EXPECT_EQ(FlowMetrics::summary({}), std::nullopt);
    EXPECT_TRUE(FlowMetrics::ages(none, at(0)).empty());
    const auto days = FlowMetrics::cumulativeFlow(none, asOf, 7);
    ASSERT_EQ(days.size(), 7u);
    for (const FlowDay& day : days)
        EXPECT_EQ(day.total(), 0);
    EXPECT_TRUE(FlowMetrics::weeklyThroughput(none, asOf, 0).empty());
    // Zero days still yields the as-of day itself, unlike zero weeks, which yields an empty list.
    ASSERT_EQ(FlowMetrics::cumulativeFlow(none, asOf, 0).size(), 1u);
}

TEST(FlowMetrics, WeeklyThroughputCountsUTCFinishDaysInTheirWindow)
{
    const std::vector<FlowTicket> tickets = {
        ticket(1, at(-30), at(-20), at(0, 23, 59, 59)), // on the as-of day: last week
        ticket(2, at(-30), at(-20), at(1)),             // tomorrow: not counted
        ticket(3, at(-30), at(-20), at(-6)),            // first day of the last week
        ticket(4, at(-30), at(-20), at(-7, 23, 59)),    // last day of the week before
        ticket(5, at(-30), at(-20), at(-21)),           // before the first of 3 windows
        ticket(6, at(-30), {}, at(-3)),                 // never started: still throughput
        ticket(7, at(-30), at(-20)),                    // not finished
    };
    // The three windows cover days -20 to -14, -13 to -7 and -6 to 0, both ends included.
    const auto weeks = FlowMetrics::weeklyThroughput(tickets, asOf, 3);
    ASSERT_EQ(weeks.size(), 3u);
    EXPECT_EQ(weeks[2].start, asOf.addingDays(-6));
    EXPECT_EQ(weeks[2].end, asOf);
    EXPECT_EQ(weeks[0].start, asOf.addingDays(-20));
    // Tickets 1, 3 and 6.
    EXPECT_EQ(weeks[2].count, 3);
    EXPECT_EQ(weeks[1].count, 1);
    EXPECT_EQ(weeks[0].count, 0);
}

TEST(FlowMetrics, CycleTimesKeepEveryFinishedTicketWithAStart)
{
    const std::vector<FlowTicket> tickets = {
        ticket(1, at(-10), at(-9), at(-2)), ticket(2, at(-10), at(-5), at(-4)),
        ticket(3, at(-10), at(-1), at(-2)), // finished before it started: -1 day, kept
        ticket(4, at(-10), {}, at(-3)),     // no start: no cycle time
        ticket(5, at(-10), at(-8)),         // not finished
    };
    // Finishes are at days -4, -2 and -2, so ticket 2 leads and the tie between 1 and 3 falls back
    // to list order.
    const auto all = FlowMetrics::cycleTimes(tickets);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id, testID(2)); // oldest finish first
    EXPECT_EQ(all[1].id, testID(1)); // equal finishes keep list order
    EXPECT_EQ(all[2].id, testID(3));
    EXPECT_DOUBLE_EQ(all[1].days, 7);
    EXPECT_DOUBLE_EQ(all[2].days, -1);
    EXPECT_EQ(all[1].reference, "DEMO-1");

    const auto since = FlowMetrics::cycleTimes(tickets, at(-2));
    ASSERT_EQ(since.size(), 2u) << "a finish exactly at `since` is kept";
    EXPECT_EQ(since[0].id, testID(1));
}

TEST(CycleTimeSummary, SmallCases)
{
    const auto one = FlowMetrics::summary({{testID(1), "A-1", "t", at(0), 2.5}});
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, (CycleTimeSummary{1, 2.5, 2.5, 2.5, 2.5, 2.5}));

    // The larger value comes first, so the summary has to sort before it interpolates. Between 2
    // and 4, p70 is 2 + 0.7 * 2 = 3.4.
    const auto two = FlowMetrics::summary({{testID(1), "A-1", "t", at(0), 4}, {testID(2), "A-2", "t", at(0), 2}});
    ASSERT_TRUE(two);
    EXPECT_EQ(two->count, 2);
    EXPECT_DOUBLE_EQ(two->average, 3);
    EXPECT_DOUBLE_EQ(two->p50, 3);
    EXPECT_DOUBLE_EQ(two->p70, 3.4);
    EXPECT_DOUBLE_EQ(two->p85, 3.7);
    EXPECT_DOUBLE_EQ(two->p95, 3.9);
}

TEST(CycleTimeSummary, MatchesNumpyLinearPercentiles)
{
    // Golden values from tools/cycle_time_summary_golden.py.
    const double days[] = {3.25, 0.5,  12.0, 7.75, 1.0 / 3.0, 2.0, 2.0, 19.5, 4.125, -0.75, 6.0, 0.041666666666666664,
                           9.9,  15.2, 3.25, 28.0, 5.5};
    std::vector<CycleTimePoint> points;
    int n = 0;
    for (double value : days)
        points.push_back({testID(++n), "A", "t", at(n), value});
    // With 17 sorted values the rank of p70 is 0.7 * 16 = 11.2, which lies a fifth of the way from
    // 7.75 to 9.9 and gives 8.18.
    const auto summary = FlowMetrics::summary(points);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->count, 17);
    // These are exact comparisons, so even a reordered sum or interpolation that changes the last
    // bit fails here.
    EXPECT_EQ(summary->average, 6.976470588235294);
    EXPECT_EQ(summary->p50, 4.125);
    EXPECT_EQ(summary->p70, 8.179999999999998);
    EXPECT_EQ(summary->p85, 13.919999999999998);
    EXPECT_EQ(summary->p95, 21.199999999999996);
}

TEST(FlowMetrics, AgesOfWorkInProgressOldestFirst)
{
    // Noon matches the time of day of the starts at days -2 and -5, which makes their ages whole
    // numbers.
    const Instant now = at(0, 12);
    const std::vector<FlowTicket> tickets = {
        ticket(1, at(-10), at(-2, 12), {}, true), ticket(2, at(-10), at(-5, 12), {}, true),
        ticket(3, at(-10), at(1), {}, true),      // starts in the future: age 0
        ticket(4, at(-10), at(-9), at(-1), true), // still finished: not aged
        ticket(5, at(-10), at(-9), {}, false),    // not in progress now
        ticket(6, at(-10), {}, {}, true),         // no start
        ticket(7, at(-10), at(-2, 12), {}, true), // same age as 1: after it
    };
    const auto ages = FlowMetrics::ages(tickets, now);
    ASSERT_EQ(ages.size(), 4u);
    EXPECT_EQ(ages[0].id, testID(2));
    EXPECT_DOUBLE_EQ(ages[0].ageDays, 5);
    EXPECT_EQ(ages[1].id, testID(1));
    EXPECT_EQ(ages[2].id, testID(7));
    EXPECT_EQ(ages[3].id, testID(3));
    // The start lies twelve hours ahead, so an unclamped age would be -0.5.
    EXPECT_EQ(ages[3].ageDays, 0);
}

TEST(FlowMetrics, CumulativeFlowCountsEachTicketByItsStateAtEachDayEnd)
{
    const std::vector<FlowTicket> tickets = {
        ticket(1, at(-10), at(-2, 8), at(0, 23, 59)), // backlog, then in progress from day -2, done on day 0
        ticket(2, at(-1, 12)),                        // created on day -1: absent before
        ticket(3, at(-10), {}, at(-3)),               // done without a start
        ticket(4, at(-10), at(-1)),                   // starts at midnight of day -1
        ticket(5, at(-10), {}, at(1)),                // finished at 00:00 tomorrow: not done today
    };
    const auto days = FlowMetrics::cumulativeFlow(tickets, asOf, 4);
    ASSERT_EQ(days.size(), 4u);
    // After the day come the counts waiting, in progress and done. On day -3, tickets 1, 4 and 5
    // wait and ticket 3 is done, while ticket 2 does not exist yet.
    const FlowDay expected[] = {
        {asOf.addingDays(-3), 3, 0, 1},
        {asOf.addingDays(-2), 2, 1, 1},
        {asOf.addingDays(-1), 2, 2, 1},
        {asOf, 2, 1, 2},
    };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(days[i], expected[i]) << i;
    EXPECT_EQ(days[3].total(), 5);
    EXPECT_EQ(days[0].total(), 4) << "a ticket created later is in no count";
}
