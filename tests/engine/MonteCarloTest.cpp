/*
 * Checks runForecast, which replays weeks drawn at random from past samples until a backlog is
 * used up, and the helpers that turn its outcomes into percentiles, dates and tickets by a
 * horizon. Each simulation adds one sample a week; its outcome is the first week whose total
 * reaches the backlog, or maxPeriods with the result marked inconclusive. All simulations of a run
 * share one random stream, so the number of draws in one decides what the next one sees. Fixed
 * seeds pin exact results, and a plain loop written here serves as the yardstick for the engine's
 * faster one.
 */
#include "MonteCarlo.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "EngineTestSupport.h"
#include "PCG64.h"
#include "SeedDerivation.h"

namespace {

using Samples = std::vector<double>;

// Returns the error that runForecast throws. If nothing is thrown the test is marked as failed,
// and the value returned is one that no case below expects.
ForecastError refusal(const Samples& samples, int64_t backlog, int64_t iterations, int64_t maxPeriods,
                      std::optional<int64_t> horizon = std::nullopt)
{
    try {
        runForecast(samples, backlog, iterations, maxPeriods, 1, horizon);
    } catch (const ForecastException& failure) {
        return failure.error();
    }
    ADD_FAILURE() << "no refusal";
    return ForecastError::invalidPeriods;
}

TEST(RunForecast, RefusesBadArgumentsInOrder)
{
    // Three arguments are bad at once here, and the iterations are reported. The later cases drop
    // one fault at a time to show the rest of the order: backlog, samples, horizon.
    EXPECT_EQ(refusal({}, -1, 0, 520), ForecastError::nonPositiveIterations);
    EXPECT_EQ(refusal({5}, 10, -5, 520), ForecastError::nonPositiveIterations);
    EXPECT_EQ(refusal({}, -1, 10, 520), ForecastError::negativeBacklog);
    EXPECT_EQ(refusal({}, 10, 10, 520, 521), ForecastError::emptySamples);
    EXPECT_EQ(refusal({5}, 10, 10, 520, 521), ForecastError::invalidHorizon);
    EXPECT_EQ(refusal({5}, 10, 10, 520, -1), ForecastError::invalidHorizon);
    // The horizon may be anything from 0 to maxPeriods, both ends included.
    EXPECT_NO_THROW(runForecast(Samples{5}, 10, 10, 520, 1, 520));
    EXPECT_NO_THROW(runForecast(Samples{5}, 10, 10, 520, 1, 0));
}

TEST(RunForecast, SmallSeededRun)
{
    const ForecastResult result = runForecast(Samples{5.0, 3.0, 7.0}, 20, 10, 10, 42, 2);
    EXPECT_EQ(result.iterations, 10);
    EXPECT_EQ(result.backlogSize, 20);
    // The first simulation draws 5, 7, 3, 3 and 3. That is 18 after four weeks and 21 after five,
    // so its outcome is 5, and its total at horizon 2 is 12.
    EXPECT_EQ(result.periodsDistribution, (std::vector<int64_t>{5, 4, 5, 5, 4, 5, 4, 4, 4, 4}));
    // Sorted, the outcomes are six 4s and four 5s. The median falls between the fifth and sixth
    // values, both 4; the 70th percentile falls between the seventh and eighth, both 5.
    EXPECT_EQ(result.p50, 4.0);
    EXPECT_EQ(result.p70, 5.0);
    EXPECT_EQ(result.p85, 5.0);
    EXPECT_EQ(result.p95, 5.0);
    EXPECT_FALSE(result.inconclusive);
    EXPECT_EQ(result.completedByHorizon, (std::vector<double>{12, 10, 6, 8, 12, 12, 14, 12, 10, 10}));
}

TEST(RunForecast, FullForecastWithDerivedSeed)
{
    const Samples samples{5, 3, 0, 7, 4, 6, 5, 5, 8, 2, 4, 6};
    EXPECT_EQ(deriveSeed(samples, 30), 1380529928u);
    // No seed is given, so it is derived from samples and backlog. The last check repeats the run
    // with the default arguments spelled out and must get the same result.
    const ForecastResult result = runForecast(samples, 30);
    EXPECT_EQ(std::vector<int64_t>(result.periodsDistribution.begin(), result.periodsDistribution.begin() + 10),
              (std::vector<int64_t>{7, 6, 9, 8, 8, 6, 7, 7, 7, 8}));
    EXPECT_EQ(result.percentiles(), (std::map<int64_t, double>{{50, 7.0}, {70, 8.0}, {85, 8.0}, {95, 9.0}}));
    EXPECT_FALSE(result.inconclusive);
    EXPECT_FALSE(result.completedByHorizon);
    EXPECT_FALSE(result.ticketsByHorizon());
    // Outcomes stay in the order the simulations ran.
    EXPECT_FALSE(std::is_sorted(result.periodsDistribution.begin(), result.periodsDistribution.end()));
    EXPECT_EQ(runForecast(samples, 30, 10000, 520, 1380529928u), result);
}

TEST(RunForecast, BacklogZero)
{
    const ForecastResult plain = runForecast(Samples{5, 3}, 0, 100, 520);
    EXPECT_TRUE(std::all_of(plain.periodsDistribution.begin(), plain.periodsDistribution.end(),
                            [](int64_t outcome) { return outcome == 0; }));
    EXPECT_EQ(plain.percentiles(), (std::map<int64_t, double>{{50, 0}, {70, 0}, {85, 0}, {95, 0}}));
    EXPECT_FALSE(plain.inconclusive);

    // With a horizon the totals are still simulated; the outcomes stay 0.
    const ForecastResult byDate = runForecast(Samples{5, 3}, 0, 100, 520, 9, 4);
    EXPECT_EQ(byDate.periodsDistribution, std::vector<int64_t>(100, 0));
    EXPECT_FALSE(byDate.inconclusive);
    ASSERT_TRUE(byDate.completedByHorizon);
    // Four weeks of 3 or 5 tickets add up to between 12 and 20.
    for (double total : *byDate.completedByHorizon)
        EXPECT_TRUE(total >= 12 && total <= 20) << total;
    // The same stream as a run with a backlog: only what is recorded differs.
    EXPECT_EQ(runForecast(Samples{5, 3}, 8, 100, 520, 9, 4).completedByHorizon, byDate.completedByHorizon);
}

TEST(RunForecast, NeverReachingTheBacklogIsInconclusive)
{
    const ForecastResult result = runForecast(Samples{0, 0, 0}, 5, 200, 520);
    // The cap stands in for an outcome that was never reached, so 520 alone does not say whether
    // the work was finished in week 520; inconclusive does.
    EXPECT_EQ(result.periodsDistribution, std::vector<int64_t>(200, 520));
    EXPECT_EQ(result.p50, 520);
    EXPECT_EQ(result.p95, 520);
    EXPECT_TRUE(result.inconclusive);

    const ForecastResult noWeeks = runForecast(Samples{5, 3}, 5, 10, 0, 1, 0);
    // Without a single week the outcome is 0, the same number as for an empty backlog. Again the
    // flag tells the two apart.
    EXPECT_EQ(noWeeks.periodsDistribution, std::vector<int64_t>(10, 0));
    EXPECT_TRUE(noWeeks.inconclusive);
    EXPECT_EQ(noWeeks.completedByHorizon, std::vector<double>(10, 0.0));
}

// Choosing among one sample has a bound of 1, which takes nothing from the stream. Every
// simulation is alike: 5, 10, 15 passes 12 in the third week.
TEST(RunForecast, SingleSampleNeedsNoDraws)
{
    const ForecastResult result = runForecast(Samples{5.0}, 12, 50, 520, std::nullopt, 3);
    EXPECT_EQ(result.periodsDistribution, std::vector<int64_t>(50, 3));
    EXPECT_EQ(result.p50, 3);
    EXPECT_EQ(result.completedByHorizon, std::vector<double>(50, 15.0));
}

TEST(RunForecast, TwoSamplesFinishInTwoOrThreeWeeks)
{
    const ForecastResult result = runForecast(Samples{5.0, 3.0}, 8, 2000, 520, 3);
    int64_t two = 0, three = 0;
    // An outcome other than 2 or 3 adds nothing to either count, so the sum of 2000 below proves
    // that there was none.
    for (int64_t outcome : result.periodsDistribution)
        (outcome == 2 ? two : three) += (outcome == 2 || outcome == 3) ? 1 : 0;
    EXPECT_EQ(two + three, 2000);
    // Three weeks only when both first draws are 3: about a quarter.
    EXPECT_NEAR(static_cast<double>(three) / 2000, 0.25, 0.04);
}

// The runner as plainly as it can be written: one bounded draw and one double
// addition per week. The engine's loop takes shortcuts (integer totals for
// whole-number samples, no totals once nothing more is recorded) that must not
// change a single bit.
ForecastResult referenceRun(const Samples& samples, int64_t backlog, int64_t iterations, int64_t maxPeriods,
                            uint64_t seed, std::optional<int64_t> horizon)
{
    ForecastResult result;
    result.periodsDistribution.assign(static_cast<size_t>(iterations), 0);
    if (horizon)
        result.completedByHorizon.emplace(static_cast<size_t>(iterations), 0.0);
    PCG64 generator(seed);
    for (int64_t i = 0; i < iterations; ++i) {
        double total = 0;
        bool reached = false;
        int64_t outcome = maxPeriods;
        for (int64_t week = 1; week <= maxPeriods; ++week) {
            // Draws in each week up to maxPeriods, even after the backlog is reached. Stopping
            // early would shift the stream for every later simulation.
            total += samples[static_cast<size_t>(generator.nextBounded(static_cast<int64_t>(samples.size())))];
            if (horizon && week == *horizon)
                (*result.completedByHorizon)[static_cast<size_t>(i)] = total;
            // The first week to reach the backlog is kept, even if negative samples pull the total
            // down again. A NaN total fails this comparison every time.
            if (!reached && total >= static_cast<double>(backlog)) {
                reached = true;
                outcome = week;
            }
        }
        // With nothing to do the outcome stays 0 and the run is conclusive, though the draws and
        // horizon totals above still took place.
        if (backlog > 0) {
            result.periodsDistribution[static_cast<size_t>(i)] = outcome;
            result.inconclusive |= !reached;
        }
    }
    return result;
}

TEST(RunForecast, AgreesWithAPlainReferenceLoop)
{
    struct Case {
        Samples samples;
        int64_t backlog;
        int64_t maxPeriods;
        std::optional<int64_t> horizon;
    };
    constexpr double twoTo53 = 9007199254740992.0;
    // Horizon 3 is recorded before the backlog of 30 can be reached, as three weeks give 21 at
    // most; horizon 400 needs totals kept long after that is possible. 100 weeks of 0.25 give at
    // most 25 of 40, so that case stays inconclusive, with its horizon in the very last week. With
    // -2 among the samples, totals can also fall.
    const Case cases[] = {
        {{5, 3, 0, 7, 4, 6}, 30, 520, std::nullopt},
        {{5, 3, 0, 7, 4, 6}, 30, 520, 3},
        {{5, 3, 0, 7, 4, 6}, 30, 520, 400},
        {{5, 3, 0, 7, 4, 6}, 0, 520, 17},
        {{5.5, 3.3000000000000003, 0.1}, 64, 520, 26},
        {{0.25, 0, 0}, 40, 100, 100},
        {{-2, 5}, 12, 60, 1},
        // Above 2^53 a double sum rounds: 2^53 + 1 is 2^53, so the last unit
        // of this backlog is only reached by drawing 2^53 twice.
        {{twoTo53, 1}, 9007199254740994, 8, std::nullopt},
        {{1e15, 3e15}, 1000000000000000000, 520, 300},
    };
    for (const auto& c : cases) {
        for (uint64_t seed : {1u, 99u, 123456u}) {
            // Names the backlog and seed in any failure, since the table runs under three seeds.
            SCOPED_TRACE(testing::Message() << "backlog " << c.backlog << " seed " << seed);
            const ForecastResult expected = referenceRun(c.samples, c.backlog, 200, c.maxPeriods, seed, c.horizon);
            const ForecastResult result = runForecast(c.samples, c.backlog, 200, c.maxPeriods, seed, c.horizon);
            EXPECT_EQ(result.periodsDistribution, expected.periodsDistribution);
            EXPECT_EQ(result.completedByHorizon, expected.completedByHorizon);
            EXPECT_EQ(result.inconclusive, expected.inconclusive);
        }
    }
}

TEST(RunForecast, NotANumberSampleNeverReachesTheBacklog)
{
    const ForecastResult result =
        runForecast(Samples{std::numeric_limits<double>::quiet_NaN()}, 3, 5, 10, std::nullopt, 2);
    EXPECT_TRUE(result.inconclusive);
    EXPECT_EQ(result.periodsDistribution, std::vector<int64_t>(5, 10));
    // Only its presence is checked: the totals are NaN, which equals nothing, not even itself.
    EXPECT_TRUE(result.ticketsByHorizon());
}

TEST(TicketsByHorizon, ReadsTheLowerPercentiles)
{
    ForecastResult result;
    // Deliberately out of order, so the percentiles must be taken from sorted totals.
    result.completedByHorizon = std::vector<double>{10, 2, 8, 4, 6, 0, 9, 1, 7, 3, 5};
    // 85 % confidence reads the 15th percentile of the totals.
    EXPECT_EQ(result.ticketsByHorizon(), (std::map<int64_t, double>{{50, 5}, {70, 3}, {85, 1}, {95, 0}}));

    const ForecastResult atZero = runForecast(Samples{5, 3}, 10, 50, 520, 1, 0);
    EXPECT_EQ(atZero.completedByHorizon, std::vector<double>(50, 0.0));
    EXPECT_EQ(atZero.ticketsByHorizon(), (std::map<int64_t, double>{{50, 0}, {70, 0}, {85, 0}, {95, 0}}));
}

TEST(ForecastResultDates, PercentilesBecomeDays)
{
    // Only the percentiles are set, as dates needs no simulated outcomes. 10.3 periods of 7 days
    // are 72.1 days, cut to 72.
    ForecastResult result;
    result.p50 = 61.0 / 7.0;
    result.p70 = 10.3;
    result.p85 = 0;
    result.p95 = 520;
    const CivilDate runAt(2026, 10, 31);
    EXPECT_EQ(result.dates(runAt, 7),
              (std::map<int64_t, CivilDate>{
                  {50, runAt.addingDays(61)}, {70, runAt.addingDays(72)}, {85, runAt}, {95, runAt.addingDays(3640)}}));
}

TEST(Percentile, LinearInterpolation)
{
    const std::vector<double> outcomes{3, 4, 4, 5, 7};
    // The position is 0.85 × 4 = 3.4, so the value lies 0.4 of the way from 5 to 7.
    EXPECT_DOUBLE_EQ(percentile(outcomes, 85), 5.8);
    EXPECT_EQ(percentile(outcomes, 0), 3);
    EXPECT_EQ(percentile(outcomes, 100), 7);
    EXPECT_EQ(percentile(std::vector<double>{1, 2}, 50), 1.5);
    for (double q : {0.0, 33.3, 50.0, 100.0})
        EXPECT_EQ(percentile(std::vector<double>{4.25}, q), 4.25);
    // Past the middle, from the upper neighbour down, as numpy computes it:
    // 2.1 + 0.7 × 1.6 would give 3.2199999999999998.
    EXPECT_EQ(percentile(std::vector<double>{1, 2.1, 3.7}, 85), 3.22);
}

TEST(ThroughputMultiplier, ScalesUnrounded)
{
    // 3 times 1.1 keeps its binary remainder. Rounding it would change the text that a seed is
    // derived from, and with it the forecast.
    EXPECT_EQ(applyThroughputMultiplier(Samples{5.0, 3.0}, 10), (Samples{5.5, 3.3000000000000003}));
    EXPECT_EQ(applyThroughputMultiplier(Samples{5.0, 3.0}, 0), (Samples{5.0, 3.0}));
    const Samples shrunk = applyThroughputMultiplier(Samples{5.0, 3.0}, -99.9);
    EXPECT_NEAR(shrunk[0], 0.005, 1e-12);
    EXPECT_NEAR(shrunk[1], 0.003, 1e-12);
    EXPECT_TRUE(applyThroughputMultiplier(Samples{}, 50).empty());
    // A cut of 100 percent or more would leave no throughput or a negative one. NaN is refused
    // too, although it compares neither above nor below that limit.
    for (double percent : {-100.0, -150.0, std::numeric_limits<double>::quiet_NaN()}) {
        try {
            applyThroughputMultiplier(Samples{5.0}, percent);
            ADD_FAILURE() << percent;
        } catch (const ForecastException& failure) {
            EXPECT_EQ(failure.error(), ForecastError::invalidMultiplier);
        }
    }
}

} // namespace
