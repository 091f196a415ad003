// The engine against numpy: streams, bounded draws, whole forecasts, cold-start
// counts and seed texts, as tools/numpy_golden.py computed them with numpy's
// PCG64, SeedSequence and Generator.
#include <gtest/gtest.h>

#include "ColdStart.h"
#include "MonteCarlo.h"
#include "PCG64.h"
#include "SeedDerivation.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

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

struct GoldenRun {
    std::vector<double> samples;
    int64_t backlog;
    int64_t iterations;
    int64_t maxPeriods;
    uint64_t seed; // 0: derived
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
                                   result.periodsDistribution.begin()
                                       + static_cast<ptrdiff_t>(c.firstOutcomes.size())),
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

ForecastResult run(const std::vector<double>& samples, const auto& c)
{
    return runForecast(samples, c.backlog, c.iterations, c.maxPeriods,
                       c.seed ? std::optional<uint64_t>(c.seed) : std::nullopt,
                       c.horizon >= 0 ? std::optional<int64_t>(c.horizon) : std::nullopt);
}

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
    }
}

// With millions of samples a bounded draw is rejected every few thousand
// draws, also where a simulation's remaining weeks are skipped.
TEST(NumpyGolden, ForecastsOverLongSampleLists)
{
    for (const auto& c : goldenLongRuns) {
        SCOPED_TRACE(testing::Message() << "samples " << c.count << ", backlog " << c.backlog << ", periods "
                                        << c.maxPeriods << ", seed " << c.seed << ", horizon " << c.horizon);
        std::vector<double> samples(static_cast<size_t>(c.count));
        for (int64_t i = 0; i < c.count; ++i)
            samples[static_cast<size_t>(i)] = static_cast<double>((i * c.stride) % c.modulus) * c.scale;
        expectSameAsNumpy(run(samples, c), c);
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
