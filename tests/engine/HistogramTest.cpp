/*
 * Checks how buildHistogram groups simulated outcomes into bars with a share, a running total, a
 * band and a date. The band follows from the running total where a bar starts, not where it ends,
 * so the first bar is p50 even if it holds everything. Dates are the run date plus the outcome
 * times the period length.
 */
#include "Histogram.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "EngineTestSupport.h"

namespace {

using Outcomes = std::vector<int64_t>;

// Writes outcomes as pairs of value and count: {3, 30} becomes thirty 3s. Counts must not be
// negative, as they are converted to an unsigned size.
Outcomes repeated(std::initializer_list<std::pair<int64_t, int>> runs)
{
    Outcomes outcomes;
    for (const auto& [value, times] : runs)
        outcomes.insert(outcomes.end(), static_cast<size_t>(times), value);
    return outcomes;
}

TEST(Histogram, BarsSharesBandsAndDates)
{
    Outcomes outcomes = repeated({{3, 30}, {4, 25}, {5, 20}, {6, 15}, {7, 7}, {8, 3}});
    const CivilDate runAt(2026, 10, 31);
    // The bars start at 0, 30, 55, 75, 90 and 97 percent. The second is therefore still p50
    // although it ends at 55, and the last, starting past 95, is the tail. Outcome 3 means 21
    // days, from 31 October to 21 November.
    const std::vector<HistogramBin> expected{
        {3, 30, 30.0, 30.0, HistogramBand::p50, {2026, 11, 21}},
        {4, 25, 25.0, 55.0, HistogramBand::p50, {2026, 11, 28}},
        {5, 20, 20.0, 75.0, HistogramBand::p70, {2026, 12, 5}},
        {6, 15, 15.0, 90.0, HistogramBand::p85, {2026, 12, 12}},
        {7, 7, 7.0, 97.0, HistogramBand::p95, {2026, 12, 19}},
        {8, 3, 3.0, 100.0, HistogramBand::tail, {2026, 12, 26}},
    };
    EXPECT_EQ(buildHistogram(outcomes, 100, runAt, 7), expected);
    // The order of the outcomes does not matter.
    std::shuffle(outcomes.begin(), outcomes.end(), std::mt19937(5));
    EXPECT_EQ(buildHistogram(outcomes, 100, runAt, 7), expected);
}

TEST(Histogram, SharesAreRoundedToHundredths)
{
    const CivilDate runAt(2026, 10, 31);
    const auto thirds = buildHistogram(Outcomes{1, 2, 2}, 3, runAt, 7);
    ASSERT_EQ(thirds.size(), 2u);
    EXPECT_EQ(thirds[0].probabilityPct, 33.33);
    EXPECT_EQ(thirds[0].cumulativePct, 33.33);
    EXPECT_EQ(thirds[1].probabilityPct, 66.67);
    EXPECT_EQ(thirds[1].cumulativePct, 100.0);
    // Starts at 33.33, below fifty, so it is p50 despite reaching 100.
    EXPECT_EQ(thirds[1].band, HistogramBand::p50);

    // 7 of 10,000 is 0.06999999999999999 before rounding.
    const auto rare = buildHistogram(repeated({{5, 9993}, {6, 7}}), 10000, runAt, 7);
    EXPECT_EQ(rare[1].probabilityPct, 0.07);
    EXPECT_EQ(rare[0].cumulativePct, 99.93);
}

// A band's upper limit belongs to the next band: a start of exactly 50 is no longer below fifty.
TEST(Histogram, BarStartingExactlyAtFiftyPercentIsP70)
{
    const auto bins = buildHistogram(Outcomes{1, 2}, 2, CivilDate(2026, 1, 1), 7);
    ASSERT_EQ(bins.size(), 2u);
    EXPECT_EQ(bins[0].band, HistogramBand::p50);
    EXPECT_EQ(bins[1].band, HistogramBand::p70);
}

TEST(Histogram, TotalsAndEmptyInput)
{
    const CivilDate runAt(2026, 10, 31);
    EXPECT_EQ(buildHistogram(Outcomes(10000, 520), 10000, runAt, 7),
              (std::vector<HistogramBin>{{520, 10000, 100.0, 100.0, HistogramBand::p50, runAt.addingDays(3640)}}));
    // Without iterations the shares are of the outcomes given.
    EXPECT_EQ(buildHistogram(Outcomes{4, 4}, 0, runAt, 7),
              (std::vector<HistogramBin>{{4, 2, 100.0, 100.0, HistogramBand::p50, runAt.addingDays(28)}}));
    EXPECT_TRUE(buildHistogram(Outcomes{}, 10000, runAt, 7).empty());
    EXPECT_TRUE(buildHistogram(Outcomes{}, 0, runAt, 7).empty());
}

TEST(HistogramBand, RawValues)
{
    for (HistogramBand band :
         {HistogramBand::p50, HistogramBand::p70, HistogramBand::p85, HistogramBand::p95, HistogramBand::tail})
        EXPECT_EQ(histogramBandFromRawValue(rawValue(band)), band);
    EXPECT_EQ(rawValue(HistogramBand::tail), "tail");
    // The raw values are case-sensitive, and an unknown one gives no band.
    EXPECT_EQ(histogramBandFromRawValue("P50"), std::nullopt);
}

} // namespace
