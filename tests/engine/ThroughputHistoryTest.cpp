/*
 * Checks the path from a weekly rate to forecast samples: synthetic counts are drawn, the time up
 * to an as-of day is cut into windows, and each window gets either a filler count or the number of
 * finish dates inside it. The creation day decides between the two, and each count carries a tier
 * that says where it came from. The resulting history is then reduced to plain numbers. Fixed
 * dates and seeds make the expected values exact.
 */
#include "ThroughputHistory.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "ColdStart.h"
#include "EngineTestSupport.h"
#include "MonteCarlo.h"

namespace {

using Counts = std::vector<int64_t>;

// Turns the exception into a value that can be compared. If nothing is thrown the test is marked
// as failed, and emptySamples is returned only because a value is needed; no caller here expects
// it.
ForecastError coldStartRefusal(double lambda, int64_t periods)
{
    try {
        ColdStart::syntheticThroughput(lambda, periods, 1);
    } catch (const ForecastException& failure) {
        return failure.error();
    }
    ADD_FAILURE() << "no refusal for lambda " << lambda << ", periods " << periods;
    return ForecastError::emptySamples;
}

TEST(ColdStart, SyntheticThroughput)
{
    EXPECT_EQ(ColdStart::syntheticThroughput(5.0, 12, 42), (Counts{8, 7, 7, 2, 6, 3, 8, 3, 7, 8, 5, 6}));
    // Zero is an ordinary seed here, with a repeatable sequence of its own.
    EXPECT_EQ(ColdStart::syntheticThroughput(5.0, 12, 0), (Counts{3, 7, 3, 4, 8, 5, 7, 4, 5, 4, 3, 5}));
    // 75 a week is drawn as chunks of 30, 30 and 15.
    EXPECT_EQ(ColdStart::syntheticThroughput(75.0, 3, 42), (Counts{82, 71, 77}));
    // A rate of zero is valid and gives empty weeks; only rates below zero are refused.
    EXPECT_EQ(ColdStart::syntheticThroughput(0.0, 4, 42), (Counts{0, 0, 0, 0}));
}

TEST(ColdStart, RefusesBadRatesFirstThenBadPeriods)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Both arguments are bad, so this fixes the order of the checks: the rate is reported first.
    EXPECT_EQ(coldStartRefusal(-1, 0), ForecastError::invalidLambda);
    // Every ordered comparison with NaN is false, so a plain test for a negative rate would let it
    // through.
    EXPECT_EQ(coldStartRefusal(std::numeric_limits<double>::quiet_NaN(), 12), ForecastError::invalidLambda);
    EXPECT_EQ(coldStartRefusal(5, 0), ForecastError::invalidPeriods);
    EXPECT_EQ(coldStartRefusal(5, -3), ForecastError::invalidPeriods);
    // Rates that would draw for ever: infinite, or too large for the chunks
    // to wear down.
    EXPECT_EQ(coldStartRefusal(infinity, 12), ForecastError::invalidLambda);
    EXPECT_EQ(coldStartRefusal(-infinity, 12), ForecastError::invalidLambda);
    // Doubles near 1e300 lie so far apart that subtracting a chunk of 30 leaves the value
    // unchanged.
    EXPECT_EQ(coldStartRefusal(1e300, 12), ForecastError::invalidLambda);
    EXPECT_NO_THROW(ColdStart::syntheticThroughput(1000, 12, 3));
}

TEST(ColdStart, Windows)
{
    const CivilDate asOf(2026, 10, 31);
    // Windows run from oldest to newest, include both end days and touch without overlapping. The
    // last one ends on the as-of day, so with 7 days it starts six days earlier, on the 25th.
    const std::vector<PeriodWindow> three = ColdStart::windows(asOf, 3, 7);
    EXPECT_EQ(three, (std::vector<PeriodWindow>{{{2026, 10, 11}, {2026, 10, 17}},
                                                {{2026, 10, 18}, {2026, 10, 24}},
                                                {{2026, 10, 25}, {2026, 10, 31}}}));
    const std::vector<PeriodWindow> twelve = ColdStart::windows(asOf, 12, 7);
    ASSERT_EQ(twelve.size(), 12u);
    // Twelve weeks cover 84 days including the as-of day, so the first window starts 83 days
    // before 31 October, on 9 August.
    EXPECT_EQ(twelve.front(), (PeriodWindow{{2026, 8, 9}, {2026, 8, 15}}));
    EXPECT_EQ(twelve.back().end, asOf);
    EXPECT_TRUE(ColdStart::windows(asOf, 0, 7).empty());
}

TEST(ThroughputHistory, FillerBeforeCreationActualCountsAfter)
{
    // The dates sit on the window edges: the 10th is one day before the first window, the 24th and
    // 25th fall on either side of a boundary, and 1 November is past the as-of day. The 31st
    // appears twice and counts twice, which gives the last window its 3.
    const std::vector<CivilDate> finished{{2026, 10, 10}, {2026, 10, 20}, {2026, 10, 24}, {2026, 10, 25},
                                          {2026, 10, 31}, {2026, 10, 31}, {2026, 11, 1}};
    // Filler is matched by window position, not used up in turn: the first two windows take 4 and
    // 5, and the 6 stays unused while the third window has actual counts.
    const Counts filler{4, 5, 6};
    const CivilDate asOf(2026, 10, 31);
    const auto windows = ColdStart::windows(asOf, 3, 7);

    // The middle window began before creation: filler, although two tickets finished in it.
    EXPECT_EQ(ThroughputHistory::build(finished, asOf, {2026, 10, 20}, filler, ProvenanceTier::systemDefault, 3, 7),
              (std::vector<PeriodCount>{{windows[0], 4, ProvenanceTier::systemDefault},
                                        {windows[1], 5, ProvenanceTier::systemDefault},
                                        {windows[2], 3, ProvenanceTier::actual}}));
    // A window that begins on the creation day counts.
    EXPECT_EQ(ThroughputHistory::build(finished, asOf, {2026, 10, 25}, filler, ProvenanceTier::userEstimated, 3, 7),
              (std::vector<PeriodCount>{{windows[0], 4, ProvenanceTier::userEstimated},
                                        {windows[1], 5, ProvenanceTier::userEstimated},
                                        {windows[2], 3, ProvenanceTier::actual}}));
    // Created long before: all actual, the day before the first window and the
    // day after the as-of day count nowhere.
    EXPECT_EQ(ThroughputHistory::build(finished, asOf, {2020, 1, 1}, filler, ProvenanceTier::systemDefault, 3, 7),
              (std::vector<PeriodCount>{{windows[0], 0, ProvenanceTier::actual},
                                        {windows[1], 2, ProvenanceTier::actual},
                                        {windows[2], 3, ProvenanceTier::actual}}));
    // No periods give an empty history, and no filler is needed for that.
    EXPECT_TRUE(ThroughputHistory::build(finished, asOf, {2020, 1, 1}, {}, ProvenanceTier::actual, 0, 7).empty());
}

TEST(ThroughputHistory, Samples)
{
    // The three entries share one window because only the order and the counts matter to the
    // samples. Filler counts are kept alongside actual ones.
    const PeriodWindow window{{2026, 10, 25}, {2026, 10, 31}};
    const std::vector<PeriodCount> history{{window, 4, ProvenanceTier::actual},
                                           {window, 5, ProvenanceTier::systemDefault},
                                           {window, 3, ProvenanceTier::actual}};
    EXPECT_EQ(ThroughputHistory::samples(history), (std::vector<double>{4.0, 5.0, 3.0}));
}

TEST(ProvenanceTier, RawValues)
{
    // Going to text and back must return the same tier, which also means that no two of these
    // tiers may share a text.
    for (ProvenanceTier tier : {ProvenanceTier::actual, ProvenanceTier::userEstimated, ProvenanceTier::systemDefault,
                                ProvenanceTier::carriedForward})
        EXPECT_EQ(provenanceTierFromRawValue(rawValue(tier)), tier);
    // The exact spelling is fixed too, since a round trip alone would still pass if both
    // directions changed together.
    EXPECT_EQ(rawValue(ProvenanceTier::userEstimated), "user_estimated");
    EXPECT_EQ(provenanceTierFromRawValue("carried_forward"), ProvenanceTier::carriedForward);
    // Matching is exact, without folding case or trimming spaces, and unknown text gives no value
    // instead of a default tier.
    EXPECT_EQ(provenanceTierFromRawValue("Actual"), std::nullopt);
    EXPECT_EQ(provenanceTierFromRawValue("actual "), std::nullopt);
    EXPECT_EQ(provenanceTierFromRawValue(""), std::nullopt);
}

} // namespace
