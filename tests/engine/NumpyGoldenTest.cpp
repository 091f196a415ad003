// The engine against numpy: streams, bounded draws, whole forecasts, cold-start
// counts and seed texts, as tools/numpy_golden.py computed them with numpy's
// PCG64, SeedSequence and Generator.
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ColdStart.h"
#include "MonteCarlo.h"
#include "PCG64.h"
#include "SeedDerivation.h"

namespace {

struct GoldenStream {
    uint64_t seed;
    std::array<uint64_t, 3> words;
    std::array<double, 3> doubles;
};

struct GoldenBounded {
    uint64_t seed;
    int64_t bound;
    std::array<int64_t, 12> draws;
};

struct GoldenAdvance {
    uint64_t seed;
    uint64_t stepsHigh;
    uint64_t stepsLow;
    std::array<uint64_t, 3> words;
};

struct GoldenRun {
    std::vector<double> samples;
    int64_t backlog;
    int64_t iterations;
    int64_t maxPeriods;
    uint64_t seed;   // 0: derived
    int64_t horizon; // -1: none
    uint64_t seedUsed;
    std::array<double, 4> percentiles;
    bool inconclusive;
    std::vector<int64_t> firstOutcomes;
    uint64_t outcomeDigest;
    std::vector<double> ticketsByHorizon;
    uint64_t horizonDigest;
};

// A sample list too long to keep in the table: sample i is
// ((i * stride) mod modulus) * scale, built the same way by the script.
struct GoldenLongRun {
    int64_t count;
    int64_t stride;
    int64_t modulus;
    double scale;
    int64_t backlog;
    int64_t iterations;
    int64_t maxPeriods;
    uint64_t seed;
    int64_t horizon; // -1: none
    std::array<double, 4> percentiles;
    bool inconclusive;
    std::vector<int64_t> firstOutcomes;
    uint64_t outcomeDigest;
    std::vector<double> ticketsByHorizon;
    uint64_t horizonDigest;
};

struct GoldenColdStart {
    double lambda;
    int64_t periods;
    uint64_t seed;
    std::vector<int64_t> counts;
};

struct GoldenSeedText {
    int64_t backlog;
    std::vector<double> samples;
    const char* text;
    uint64_t seed;
};

#include "NumpyGolden.inc"

// 64-bit FNV-1a over the little-endian bytes of each value, as the script computes it.
template <typename T>
uint64_t digest(const std::vector<T>& values)
{
    uint64_t hash = 0xCBF29CE484222325ULL;
    for (const T& value : values) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char byte : bytes)
            hash = (hash ^ byte) * 0x100000001B3ULL;
    }
    return hash;
}

TEST(NumpyGolden, Streams)
{
    for (const auto& c : goldenStreams) {
        SCOPED_TRACE(c.seed);
        PCG64 words(c.seed);
        for (uint64_t word : c.words)
            EXPECT_EQ(words.nextUInt64(), word);
        PCG64 doubles(c.seed);
        for (double value : c.doubles)
            EXPECT_EQ(doubles.nextDouble(), value);
    }
}

TEST(NumpyGolden, JumpsAhead)
{
    for (const auto& c : goldenAdvances) {
        const UInt128 steps = (UInt128(c.stepsHigh) << 64) | c.stepsLow;
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", steps " << c.stepsHigh << ":" << c.stepsLow);
        PCG64 generator(c.seed);
        generator.advance(steps);
        for (uint64_t word : c.words)
            EXPECT_EQ(generator.nextUInt64(), word);
    }
    // The buffered half does not survive a jump, not even one of no words.
    PCG64 halves(42);
    halves.nextUInt32();
    halves.advance(0);
    EXPECT_EQ(halves.nextUInt32(), static_cast<uint32_t>(goldenAdvances[1].words[0]));
}

TEST(NumpyGolden, BoundedDrawsIncludingRejections)
{
    for (const auto& c : goldenBounded) {
        SCOPED_TRACE(c.bound);
        PCG64 generator(c.seed);
        for (int64_t draw : c.draws)
            EXPECT_EQ(generator.nextBounded(c.bound), draw);
    }
}

// Everything numpy computed for one run, compared bit for bit.
template <typename Case>
void expectSameAsNumpy(const ForecastResult& result, const Case& c)
{
    EXPECT_EQ((std::array<double, 4>{result.p50, result.p70, result.p85, result.p95}), c.percentiles);
    EXPECT_EQ(result.inconclusive, c.inconclusive);
    ASSERT_EQ(result.periodsDistribution.size(), static_cast<size_t>(c.iterations));
    EXPECT_EQ(std::vector<int64_t>(result.periodsDistribution.begin(),
                                   result.periodsDistribution.begin() + static_cast<ptrdiff_t>(c.firstOutcomes.size())),
              c.firstOutcomes);
    EXPECT_EQ(digest(result.periodsDistribution), c.outcomeDigest);
    if (c.horizon >= 0) {
        ASSERT_TRUE(result.completedByHorizon);
        EXPECT_EQ(digest(*result.completedByHorizon), c.horizonDigest);
        const auto tickets = result.ticketsByHorizon();
        ASSERT_TRUE(tickets);
        EXPECT_EQ((std::vector<double>{tickets->at(50), tickets->at(70), tickets->at(85), tickets->at(95)}),
                  c.ticketsByHorizon);
    } else {
        EXPECT_FALSE(result.completedByHorizon);
    }
}

ForecastResult run(const std::vector<double>& samples, const auto& c, const SimulationPlan& plan = {})
{
    return runForecast(plan, samples, c.backlog, c.iterations, c.maxPeriods,
                       c.seed ? std::optional<uint64_t>(c.seed) : std::nullopt,
                       c.horizon >= 0 ? std::optional<int64_t>(c.horizon) : std::nullopt);
}

// However a run is cut and spread over threads, the numbers stay numpy's.
struct NamedPlan {
    const char* name;
    SimulationPlan plan;
};

const NamedPlan threadPlans[] = {
    {"one thread", {1, 1, {}}},    {"five parts on one thread", {1, 5, {}}},
    {"two threads", {2, 2, {}}},   {"three threads, seven parts", {3, 7, {}}},
    {"eight threads", {8, 8, {}}}, {"eight threads, 33 parts", {8, 33, {}}},
    {"the default", {}},
};

// Fewer for long lists, whose runs are slow by the table's size: the one
// that cuts nothing, parts in turn on one thread, and more parts than threads.
const NamedPlan longListPlans[] = {
    {"one thread", {1, 1, {}}},
    {"five parts on one thread", {1, 5, {}}},
    {"eight threads, 33 parts", {8, 33, {}}},
};

// Guesses of where parts start that are off, as a rejected draw ahead of
// them makes them: by an odd count (the buffered half), backwards, for the
// first part, for every part, and far beyond the end of the stream.
const NamedPlan wrongGuesses[] = {
    {"second part one half on", {3, 6, [](int64_t part) -> int64_t { return part == 1 ? 1 : 0; }}},
    {"third part one half back", {3, 6, [](int64_t part) -> int64_t { return part == 2 ? -1 : 0; }}},
    {"first part three halves on", {2, 4, [](int64_t part) -> int64_t { return part == 0 ? 3 : 0; }}},
    {"every part two halves on", {8, 9, [](int64_t) -> int64_t { return 2; }}},
    {"every part back past the start", {8, 9, [](int64_t part) -> int64_t { return -1000000000 * part; }}},
    {"a part far beyond the end", {4, 5, [](int64_t part) -> int64_t { return part == 3 ? 1000000000 : 0; }}},
};

TEST(NumpyGolden, Forecasts)
{
    for (const auto& c : goldenRuns) {
        SCOPED_TRACE(testing::Message() << "samples " << c.samples.size() << ", backlog " << c.backlog
                                        << ", iterations " << c.iterations << ", periods " << c.maxPeriods
                                        << ", horizon " << c.horizon);
        if (c.seed == 0 && c.seedUsed != 0) {
            EXPECT_EQ(deriveSeed(c.samples, c.backlog), c.seedUsed);
        }
        expectSameAsNumpy(run(c.samples, c), c);
        for (const auto& [name, plan] : threadPlans) {
            SCOPED_TRACE(name);
            expectSameAsNumpy(run(c.samples, c, plan), c);
        }
    }
}

std::vector<double> longSamples(const GoldenLongRun& c)
{
    std::vector<double> samples(static_cast<size_t>(c.count));
    for (int64_t i = 0; i < c.count; ++i)
        samples[static_cast<size_t>(i)] = static_cast<double>((i * c.stride) % c.modulus) * c.scale;
    return samples;
}

// With millions of samples a bounded draw is rejected every few thousand
// draws, also where a simulation's remaining weeks are skipped: nearly every
// part of a run cut in parts starts later than first guessed.
TEST(NumpyGolden, ForecastsOverLongSampleLists)
{
    for (const auto& c : goldenLongRuns) {
        SCOPED_TRACE(testing::Message() << "samples " << c.count << ", backlog " << c.backlog << ", periods "
                                        << c.maxPeriods << ", seed " << c.seed << ", horizon " << c.horizon);
        const std::vector<double> samples = longSamples(c);
        expectSameAsNumpy(run(samples, c), c);
        for (const auto& [name, plan] : longListPlans) {
            SCOPED_TRACE(name);
            expectSameAsNumpy(run(samples, c, plan), c);
        }
    }
}

TEST(NumpyGolden, ForecastsWhenPartsStartAtAWrongGuess)
{
    // A short list, where rejections are rare, and a long one, where the
    // wrong guesses come on top of real ones.
    const GoldenRun& rare = goldenRuns[0];
    ASSERT_GE(rare.iterations, 1000);
    const GoldenLongRun& frequent = goldenLongRuns[4];
    ASSERT_EQ(frequent.maxPeriods, 520);
    const std::vector<double> longList = longSamples(frequent);
    for (const auto& [name, plan] : wrongGuesses) {
        SCOPED_TRACE(name);
        expectSameAsNumpy(run(rare.samples, rare, plan), rare);
        expectSameAsNumpy(run(longList, frequent, plan), frequent);
    }
}

TEST(NumpyGolden, ColdStartCounts)
{
    for (const auto& c : goldenColdStarts) {
        SCOPED_TRACE(c.lambda);
        EXPECT_EQ(ColdStart::syntheticThroughput(c.lambda, c.periods, c.seed), c.counts);
    }
}

TEST(NumpyGolden, SeedTexts)
{
    for (const auto& c : goldenSeedTexts) {
        EXPECT_EQ(seedText(c.backlog, c.samples), c.text);
        EXPECT_EQ(deriveSeed(c.samples, c.backlog), c.seed) << c.text;
    }
}

} // namespace
