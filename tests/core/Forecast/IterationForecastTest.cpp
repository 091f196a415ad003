/*
 * Pins the iteration forecast to results that can be worked out by hand. The helper turns day
 * offsets into an input, run() simulates it, and the tests compare days left, counts per
 * confidence level, probability and outlook. A constant history makes every simulated path agree,
 * so most expectations are exact; one test uses varied counts and checks only their order. The
 * outlook tests set the forecast's fields directly and run no simulation.
 */
#include "Forecast/IterationForecast.h"

#include "Forecast/ForecastServiceError.h"

#include <cmath>
#include <gtest/gtest.h>

#include "ForecastTestSupport.h"
#include "MonteCarlo.h"

namespace {

const CivilDate asOf(2026, 3, 2);

// Offsets count from asOf, and the last day itself is included: offset 13 leaves 14 days. Without
// firstDayOffset the input's firstDay stays as constructed.
IterationForecastInput iterationInput(int64_t open, int64_t lastDayOffset, std::optional<int64_t> firstDayOffset = {})
{
    IterationForecastInput input;
    input.asOf = asOf;
    input.lastDay = asOf.addingDays(lastDayOffset);
    if (firstDayOffset)
        input.firstDay = asOf.addingDays(*firstDayOffset);
    input.open = open;
    input.history = constantHistory(asOf);
    return input;
}

} // namespace

TEST(IterationForecast, DaysLeftAndInterpolatedTotals)
{
    // 5 tickets a week on every path; a partial week adds its share of the next week.
    struct Case {
        const char* what;
        int64_t open;
        int64_t lastDay;
        std::optional<int64_t> firstDay;
        int64_t daysLeft;
        int64_t count; // at every level
        double probabilityPct;
        int64_t iterations;
        IterationOutlook outlook;
    };
    // Days run from the later of asOf and the first day through the last day, never below zero: 20
    // - 7 + 1 = 14 for the planned case, while a first day at -4 still gives 14, not 18. Totals
    // round down: ten days give 5 + 15/7 = 7.14, so 7 tickets are reached and 10 are not.
    const Case cases[] = {
        {"two whole weeks", 10, 13, {}, 14, 10, 100, 10000, IterationOutlook::onTrack},
        {"ten days: 5 + 3/7 of 5", 10, 9, {}, 10, 7, 0, 10000, IterationOutlook::offTrack},
        {"ten days are enough for 7", 7, 9, {}, 10, 7, 100, 10000, IterationOutlook::onTrack},
        {"last day today: 1/7 of a week", 1, 0, {}, 1, 0, 0, 10000, IterationOutlook::offTrack},
        {"last day yesterday", 3, -1, {}, 0, 0, 0, 0, IterationOutlook::offTrack},
        {"nothing open, even when over", 0, -10, {}, 0, 0, 100, 0, IterationOutlook::done},
        {"planned, starting next week for 14 days", 10, 20, 7, 14, 10, 100, 10000, IterationOutlook::onTrack},
        {"planned but its first day has passed", 10, 13, -4, 14, 10, 100, 10000, IterationOutlook::onTrack},
        {"exactly one week", 5, 6, {}, 7, 5, 100, 10000, IterationOutlook::onTrack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IterationForecast forecast = iterationInput(c.open, c.lastDay, c.firstDay).run();
        EXPECT_EQ(forecast.daysLeft, c.daysLeft);
        EXPECT_EQ(forecast.probabilityPct, c.probabilityPct);
        // Zero means the simulation was skipped, either because no days are left or because
        // nothing is open.
        EXPECT_EQ(forecast.iterations, c.iterations);
        EXPECT_EQ(forecast.outlook(), c.outlook);
        // A wrong number of levels ends the whole test here, before the lookups by level below.
        ASSERT_EQ(forecast.counts.size(), 4u);
        for (int64_t level : confidenceLevels)
            EXPECT_EQ(forecast.counts.at(level), c.count) << level;
        EXPECT_EQ(forecast.open, c.open);
        EXPECT_EQ(forecast.lastDay, asOf.addingDays(c.lastDay));
        EXPECT_EQ(forecast.actualPeriods(), 12);
    }
}

TEST(IterationForecast, PartialWeekFollowsTheSamePaths)
{
    // With varied throughput the interpolated total lies between the whole
    // weeks' totals of the same simulation, so the counts do too.
    IterationForecastInput input = iterationInput(20, 9);
    // Uneven weeks make the paths differ, so the interpolation is tested on a real spread.
    input.history = historyOf(asOf, {0, 3, 7, 2, 9, 4, 4, 1, 6, 0, 8, 5});
    const IterationForecast tenDays = input.run();
    // Only lastDay changes between the runs; the order below relies on all three drawing the same
    // weeks. Rounding can make neighbouring counts equal, hence LE and not LT.
    input.lastDay = asOf.addingDays(6);
    const IterationForecast oneWeek = input.run();
    input.lastDay = asOf.addingDays(13);
    const IterationForecast twoWeeks = input.run();
    for (int64_t level : confidenceLevels) {
        EXPECT_LE(oneWeek.counts.at(level), tenDays.counts.at(level));
        EXPECT_LE(tenDays.counts.at(level), twoWeeks.counts.at(level));
    }
    // Back to ten days, since the two-week run left lastDay at offset 13.
    input.lastDay = asOf.addingDays(9);
    EXPECT_EQ(input.run(), tenDays) << "the same input gives the same result";
}

TEST(IterationForecast, HorizonLimit)
{
    // The last day counts too, so offset 3638 is 3639 days, the longest horizon accepted; one more
    // day makes 3640 and throws.
    EXPECT_EQ(iterationInput(5, 3638).run().daysLeft, 3639);
    try {
        iterationInput(5, 3639).run();
        FAIL() << "3640 days were simulated";
    } catch (const ForecastServiceError& error) {
        EXPECT_EQ(error.kind(), ForecastServiceError::Kind::horizonTooFar);
    }
    EXPECT_EQ(iterationInput(0, 5000).run().outlook(), IterationOutlook::done) << "nothing open is never refused";
}

TEST(IterationOutlook, ThresholdsRawValuesAndLabels)
{
    // Both limits belong to the better outlook: 85 is on track, 50 is at risk. NaN must land in
    // the lowest one.
    const std::pair<double, IterationOutlook> thresholds[] = {
        {100, IterationOutlook::onTrack},           {85, IterationOutlook::onTrack},
        {84.99, IterationOutlook::atRisk},          {50, IterationOutlook::atRisk},
        {49.99, IterationOutlook::offTrack},        {0, IterationOutlook::offTrack},
        {std::nan(""), IterationOutlook::offTrack},
    };
    for (const auto& [probability, outlook] : thresholds) {
        IterationForecast forecast;
        forecast.open = 4;
        forecast.probabilityPct = probability;
        EXPECT_EQ(forecast.outlook(), outlook) << probability;
        // With nothing open the probability no longer matters, not even 0 or NaN.
        forecast.open = 0;
        EXPECT_EQ(forecast.outlook(), IterationOutlook::done);
    }

    const std::tuple<IterationOutlook, const char*, const char*> names[] = {
        {IterationOutlook::done, "done", "Nothing open"},
        {IterationOutlook::onTrack, "onTrack", "On track"},
        {IterationOutlook::atRisk, "atRisk", "At risk"},
        {IterationOutlook::offTrack, "offTrack", "Unlikely"},
    };
    for (const auto& [outlook, raw, text] : names) {
        EXPECT_EQ(rawValue(outlook), raw);
        EXPECT_EQ(iterationOutlookFromRawValue(raw), outlook);
        EXPECT_EQ(label(outlook), QString::fromUtf8(text));
    }
    // Parsing is strict: an unknown or empty string gives nullopt, not a default outlook.
    EXPECT_EQ(iterationOutlookFromRawValue("on_track"), std::nullopt);
    EXPECT_EQ(iterationOutlookFromRawValue(""), std::nullopt);
}
