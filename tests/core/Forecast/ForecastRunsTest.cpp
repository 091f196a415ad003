/*
 * Runs forecasts on inputs built by hand, without a store, and checks both directions: when a
 * backlog will be done, and how much will be done by a date. Most cases use a constant history, so
 * the simulations agree and the expected dates, counts and percentages can be worked out exactly.
 * One uneven history checks that the spread is real and repeatable. Refusals come as two exception
 * types, one for a bad target and one from the simulation, and the tests keep them apart.
 */
#include "Forecast/ForecastInput.h"
#include "Forecast/ForecastServiceError.h"

#include <cmath>
#include <gtest/gtest.h>

#include "ForecastTestSupport.h"

namespace {

const CivilDate asOf(2026, 3, 2);

// The default history is five finished tickets in each of twelve weeks, which is the rate behind
// the expected numbers below.
ForecastInput inputOf(int64_t backlog, std::vector<PeriodCount> history = constantHistory(asOf))
{
    ForecastInput input;
    input.asOf = asOf;
    input.backlog = backlog;
    input.history = std::move(history);
    return input;
}

// Gives back the refusal, or nothing if the run succeeds. An exception of another type is not
// caught and fails the test, so asking for the wrong type cannot pass unnoticed.
template <class Error, class Run>
std::optional<Error> refusalOf(Run run)
{
    try {
        run();
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

TEST(ForecastServiceError, SentencesAsTheUserReadsThem)
{
    using Kind = ForecastServiceError::Kind;
    const std::pair<Kind, const char*> cases[] = {
        {Kind::targetNotInFuture, "Choose a date after today."},
        {Kind::horizonTooFar, "That date is more than ten years away."},
        {Kind::invalidEstimate, "The weekly estimate must be a number from 0 to 1000."},
        {Kind::missingTarget, "A date is needed for this forecast."},
        {Kind::invalidShare, "The share of capacity must be above 0 and at most 100 per cent."},
    };
    for (const auto& [kind, sentence] : cases) {
        const ForecastServiceError error = ForecastServiceError::of(kind);
        EXPECT_EQ(error.kind(), kind);
        EXPECT_EQ(error.sentence(), QString::fromUtf8(sentence));
        EXPECT_STREQ(error.what(), sentence);
    }
    // Two separately made errors of the same kind compare equal.
    EXPECT_EQ(ForecastServiceError::missingTarget(), ForecastServiceError::missingTarget());
    EXPECT_NE(ForecastServiceError::missingTarget(), ForecastServiceError::invalidShare());
}

TEST(WhenForecast, ConstantThroughputGivesExactDates)
{
    // 12 open at 5 a week: every simulation needs 3 weeks.
    const WhenForecast forecast = inputOf(12).runWhen();
    EXPECT_EQ(forecast.iterations, 10000);
    EXPECT_FALSE(forecast.inconclusive);
    // 12 / 5 is 2.4, rounded up to 3 weeks, so the levels share one date 21 days on.
    for (int64_t level : confidenceLevels) {
        EXPECT_EQ(forecast.periods.at(level), 3.0);
        EXPECT_EQ(forecast.dates.at(level), asOf.addingDays(21));
    }
    ASSERT_EQ(forecast.histogram.size(), 1u);
    EXPECT_EQ(forecast.histogram[0].period, 3);
    // The twelve history weeks are counted as actual, none as filler.
    EXPECT_EQ(forecast.actualPeriods(), 12);
    // Without a commitment the confidence is absent, which is different from 0 per cent.
    EXPECT_EQ(forecast.commitmentConfidencePct, std::nullopt);
}

TEST(WhenForecast, CommitmentConfidenceCountsWholeWeeksToTheCommitment)
{
    struct Case {
        int64_t backlog;
        std::optional<int64_t> commitmentOffset;
        std::optional<double> confidence;
    };
    // The days to the commitment are divided by 7 and rounded down: 27 gives 3 weeks, enough for
    // 12 tickets at 5 a week, while 20 gives 2 and fails.
    const Case cases[] = {
        {12, 21, 100.0}, // on the third week's day
        {12, 27, 100.0}, // still three whole weeks
        {12, 20, 0.0},   // a day short: two whole weeks
        {12, 0, 0.0},    // the as-of day itself
        {12, 6, 0.0},    // within the first week
        {12, -1, 0.0},   // in the past
        {0, -30, 100.0}, // nothing to do meets any commitment
        {12, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        ForecastInput input = inputOf(c.backlog);
        if (c.commitmentOffset)
            input.commitment = asOf.addingDays(*c.commitmentOffset);
        const WhenForecast forecast = input.runWhen();
        // The -999 only marks a missing commitment in the failure message.
        EXPECT_EQ(forecast.commitmentConfidencePct, c.confidence)
            << "backlog " << c.backlog << ", commitment " << c.commitmentOffset.value_or(-999);
        EXPECT_EQ(forecast.commitment, input.commitment);
    }
}

TEST(WhenForecast, EmptyBacklogIsDoneOnTheAsOfDay)
{
    const WhenForecast forecast = inputOf(0).runWhen();
    for (int64_t level : confidenceLevels)
        EXPECT_EQ(forecast.dates.at(level), asOf);
    ASSERT_EQ(forecast.histogram.size(), 1u);
    EXPECT_EQ(forecast.histogram[0].period, 0);
    EXPECT_FALSE(forecast.inconclusive);
}

TEST(WhenForecast, NoThroughputIsInconclusiveAtTenYears)
{
    // With nothing ever finished a simulation cannot end by itself, so it stops at the limit of
    // 520 weeks.
    const WhenForecast forecast = inputOf(3, constantHistory(asOf, 0)).runWhen();
    EXPECT_TRUE(forecast.inconclusive);
    // The dates are still filled in, at 520 * 7 = 3640 days. A caller has to check the
    // inconclusive flag before showing them as an answer.
    for (int64_t level : confidenceLevels)
        EXPECT_EQ(forecast.dates.at(level), asOf.addingDays(3640));
}

TEST(WhenForecast, WhatIfScalesTheSamplesAndIsRefusedAtMinusHundred)
{
    ForecastInput input = inputOf(10);
    input.whatIfPercent = -50; // 2.5 a week: 4 weeks for 10
    const WhenForecast forecast = input.runWhen();
    EXPECT_EQ(forecast.dates.at(50), asOf.addingDays(28));
    EXPECT_EQ(forecast.whatIfPercent, -50);
    EXPECT_EQ(forecast.history, input.history) << "the history stays unscaled";

    // Minus 100 per cent would scale the samples to nothing. This is refused, whereas a history of
    // real zeros is accepted and ends as inconclusive.
    input.whatIfPercent = -100;
    const auto refusal = refusalOf<ForecastException>([&] { input.runWhen(); });
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->error(), ForecastError::invalidMultiplier);
}

TEST(WhenForecast, SameInputSameResult)
{
    // The history averages about 4 a week, so 37 tickets take around 9 weeks. A commitment 50 days
    // away leaves 7 whole weeks, which some simulations meet and others miss.
    ForecastInput input = inputOf(37, historyOf(asOf, {0, 3, 7, 2, 9, 4, 4, 1, 6, 0, 8, 5}));
    input.commitment = asOf.addingDays(50);
    const WhenForecast first = input.runWhen();
    // Equal results from two runs show that the random draws are repeatable.
    EXPECT_EQ(first, input.runWhen());
    EXPECT_LT(first.dates.at(50), first.dates.at(95));
    EXPECT_GT(*first.commitmentConfidencePct, 0.0);
    EXPECT_LT(*first.commitmentConfidencePct, 100.0);
}

TEST(ByDateForecast, CountsTheWholeWeeksToTheTarget)
{
    struct Case {
        int64_t backlog;
        int64_t targetOffset;
        int64_t wholeWeeks;
        int64_t count;
        double backlogDonePct;
    };
    // The count is whole weeks times 5: 20 days give 2 weeks and 10 tickets, 42 days give 6 weeks
    // and 30. A backlog of 0 is complete even when no week is simulated.
    const Case cases[] = {
        {30, 20, 2, 10, 0.0},   // 20 days: two whole weeks, the rest is not simulated
        {30, 42, 6, 30, 100.0}, // the whole backlog by the sixth week
        {30, 3, 0, 0, 0.0},     // under a week: nothing counted
        {0, 3, 0, 0, 100.0},    // nothing to do is done
        {10, 14, 2, 10, 100.0},
    };
    for (const Case& c : cases) {
        ForecastInput input = inputOf(c.backlog);
        input.target = asOf.addingDays(c.targetOffset);
        const ByDateForecast forecast = input.runByDate();
        SCOPED_TRACE(testing::Message() << "backlog " << c.backlog << ", target +" << c.targetOffset);
        EXPECT_EQ(forecast.wholePeriods, c.wholeWeeks);
        EXPECT_EQ(forecast.target, *input.target);
        // The iteration count is reported in full even for a target less than a week away.
        EXPECT_EQ(forecast.iterations, 10000);
        ASSERT_EQ(forecast.counts.size(), 4u);
        for (int64_t level : confidenceLevels)
            EXPECT_EQ(forecast.counts.at(level), c.count);
        EXPECT_EQ(forecast.backlogDonePct, c.backlogDonePct);
    }
}

TEST(ByDateForecast, RefusesTargetsInOrder)
{
    using Kind = ForecastServiceError::Kind;
    struct Case {
        std::optional<int64_t> targetOffset;
        double whatIf;
        std::optional<Kind> refusal;
    };
    // A what-if of -200 would be refused by the simulation too. Pairing it with a bad target shows
    // that the target is checked first.
    const Case cases[] = {
        {std::nullopt, -200, Kind::missingTarget}, // first, before anything else is looked at
        {0, -200, Kind::targetNotInFuture},
        {-5, 0, Kind::targetNotInFuture},
        {3647, -200, Kind::horizonTooFar},
        {3646, 0, std::nullopt},
        {1, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        ForecastInput input = inputOf(8);
        input.whatIfPercent = c.whatIf;
        if (c.targetOffset)
            input.target = asOf.addingDays(*c.targetOffset);
        const auto refusal = refusalOf<ForecastServiceError>([&] { input.runByDate(); });
        // An empty refusal means that the run went through.
        EXPECT_EQ(refusal ? std::optional(refusal->kind()) : std::nullopt, c.refusal)
            << "target +" << c.targetOffset.value_or(-999);
    }

    // 3646 days are 520 whole weeks and 6 days. One day more would make 521 weeks, which is beyond
    // the limit.
    ForecastInput farthest = inputOf(8);
    farthest.target = asOf.addingDays(3646);
    EXPECT_EQ(farthest.runByDate().wholePeriods, 520);

    // With a valid target the run gets as far as the simulation, so the refusal is now a
    // ForecastException.
    ForecastInput badWhatIf = inputOf(8);
    badWhatIf.target = asOf.addingDays(30);
    badWhatIf.whatIfPercent = -100;
    const auto engineRefusal = refusalOf<ForecastException>([&] { badWhatIf.runByDate(); });
    ASSERT_TRUE(engineRefusal);
    EXPECT_EQ(engineRefusal->error(), ForecastError::invalidMultiplier);
}

TEST(ByDateForecast, FractionalTotalsAreComparedAsNumbers)
{
    // Half of 5 a week: 2.5 tickets after the one whole week.
    for (const auto& [backlog, donePct] : {std::pair<int64_t, double>{3, 0.0}, {2, 100.0}}) {
        ForecastInput input = inputOf(backlog);
        input.whatIfPercent = -50;
        input.target = asOf.addingDays(7);
        const ByDateForecast forecast = input.runByDate();
        for (int64_t level : confidenceLevels)
            EXPECT_EQ(forecast.counts.at(level), 2) << "2.5 rounds down";
        // The unrounded 2.5 is compared with the backlog: it covers 2 but not 3. Rounding it up
        // first would wrongly report 3 as done.
        EXPECT_EQ(forecast.backlogDonePct, donePct) << "backlog " << backlog;
    }
}
