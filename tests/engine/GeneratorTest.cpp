/*
 * Pins the random stream bit by bit, from seed to pool to generator state to draws, together with
 * the seed that is derived from a forecast's inputs. Seeded forecasts repeat only while this
 * holds, so comparisons are exact, doubles included. The draws depend on their order, since 32-bit
 * draws share a buffered half-word.
 */
#include <gtest/gtest.h>
#include <vector>

#include "PCG64.h"
#include "SeedDerivation.h"

namespace {

TEST(SeedSequence, Pools)
{
    EXPECT_EQ(SeedSequence::pool(0), (SeedSequence::Pool{0xfe40eb07, 0x4f363a36, 0x4eb2009d, 0xc89a7aa7}));
    EXPECT_EQ(SeedSequence::pool(42), (SeedSequence::Pool{0x631d3606, 0x07ae90ae, 0x6fc4be28, 0x2ced5c75}));
    // A seed of 2^32 or more contributes a second entropy word.
    EXPECT_NE(SeedSequence::pool((uint64_t(1) << 32) + 5), SeedSequence::pool(5));
}

TEST(PCG64, SeededStateAndFirstWords)
{
    PCG64 generator(42);
    // The high half is widened before the shift, because shifting a 64-bit value by 64 is
    // undefined.
    EXPECT_EQ(generator.state, (UInt128(0xcea44f6798798f2aULL) << 64 | 0xacbc7c9d68860ac8ULL));
    EXPECT_EQ(generator.increment, (UInt128(0xfa505436c9a8416eULL) << 64 | 0x66caf2e28d25abffULL));
    EXPECT_FALSE(generator.hasBuffered);
    EXPECT_EQ(generator.buffered, 0u);
    EXPECT_EQ(generator.nextUInt64(), 0xc621fbcd16d92688ULL);
    EXPECT_EQ(generator.nextUInt64(), 0x705a5661a791ffc1ULL);
    EXPECT_EQ(generator.nextUInt64(), 0xdbcd12c26eda1624ULL);

    EXPECT_EQ(PCG64((uint64_t(1) << 32) + 5).nextUInt64(), 0xc6323ec321deb8d1ULL);
}

TEST(PCG64, Doubles)
{
    struct Case {
        uint64_t seed;
        std::vector<double> doubles;
    };
    // A double is the 64-bit word as a fraction of 2^64: the first word for seed 42 starts 0xc621,
    // about 0.774. numpy's default_rng gives the same values for these seeds.
    const Case cases[] = {
        {0, {0.6369616873214543, 0.2697867137638703, 0.04097352393619469}},
        {42, {0.7739560485559633, 0.4388784397520523, 0.8585979199113825}},
    };
    for (const auto& c : cases) {
        PCG64 generator(c.seed);
        for (double expected : c.doubles)
            EXPECT_EQ(generator.nextDouble(), expected);
    }
}

TEST(PCG64, HalfWordsShareOneBufferThatDoublesLeaveAlone)
{
    PCG64 halves(42);
    // The low half of a word comes first and the high half waits in the buffer: 0xc621fbcd16d92688
    // gives 0x16d92688, then 0xc621fbcd.
    EXPECT_EQ(halves.nextUInt32(), 0x16d92688u);
    EXPECT_EQ(halves.nextUInt32(), 0xc621fbcdu);
    EXPECT_EQ(halves.nextUInt32(), 0xa791ffc1u);
    EXPECT_EQ(halves.nextUInt32(), 0x705a5661u);

    PCG64 mixed(42);
    EXPECT_EQ(mixed.nextUInt32(), 0x16d92688u);
    // The double takes the whole second word and passes over the waiting half, which the next
    // 32-bit draw still returns.
    EXPECT_EQ(mixed.nextDouble(), 0.4388784397520523);
    EXPECT_EQ(mixed.nextUInt32(), 0xc621fbcdu);
}

TEST(PCG64, BoundedDraws)
{
    PCG64 generator(42);
    std::vector<int64_t> draws;
    for (int i = 0; i < 10; ++i)
        draws.push_back(generator.nextBounded(10));
    // Each value here is a half-word scaled to the bound: 0x16d92688 is about 0.089 of 2^32,
    // giving 0, and 0xc621fbcd about 0.774, giving 7.
    EXPECT_EQ(draws, (std::vector<int64_t>{0, 7, 6, 4, 4, 8, 0, 6, 2, 0}));

    // A bound of 1 draws nothing.
    PCG64 skipping(42);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(skipping.nextBounded(1), 0);
    // 0 and 7 again, as at the start of the sequence above, so the three calls used up nothing.
    EXPECT_EQ(skipping.nextBounded(10), 0);
    EXPECT_EQ(skipping.nextBounded(10), 7);

    // A bound of 2^32 is the 32-bit draw itself.
    PCG64 full(42);
    EXPECT_EQ(full.nextBounded(int64_t(1) << 32), 0x16d92688);
    EXPECT_EQ(full.nextBounded(int64_t(1) << 32), 0xc621fbcd);
}

TEST(PCG64, CopiesContinueIndependently)
{
    PCG64 original(7);
    // Leaves half a word in the buffer, so the copy has to carry that as well as the state.
    original.nextUInt32();
    PCG64 copy = original;
    EXPECT_EQ(copy.nextUInt32(), original.nextUInt32());
    EXPECT_EQ(copy.nextUInt64(), original.nextUInt64());
}

TEST(SeedDerivation, TextsAndSeeds)
{
    struct Case {
        int64_t backlog;
        std::vector<double> samples;
        const char* text;
        // 0 means that only the text is checked for this case.
        uint64_t seed;
    };
    // The text has the form of a Python tuple: a single sample keeps its comma, whole numbers end
    // in .0, and small ones turn to exponents such as 1e-05. The seed hangs on every character of
    // it.
    const Case cases[] = {
        {42, {5.0, 3.0}, "(42, (5.0, 3.0))", 0x4121b1ea},
        {42, {5.0}, "(42, (5.0,))", 0x84c185be}, // top bit set: read unsigned
        {42, {}, "(42, ())", 0},
        {42, {3.0, 5.0}, "(42, (3.0, 5.0))", 0},
        {-3, {7.0}, "(-3, (7.0,))", 0},
        {42, {5.5, 3.3000000000000003}, "(42, (5.5, 3.3000000000000003))", 0},
        {30,
         {5, 3, 0, 7, 4, 6, 5, 5, 8, 2, 4, 6},
         "(30, (5.0, 3.0, 0.0, 7.0, 4.0, 6.0, 5.0, 5.0, 8.0, 2.0, 4.0, 6.0))",
         1380529928},
        {1, {0.00001, 0.000025, 0.0005}, "(1, (1e-05, 2.5e-05, 0.0005))", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(seedText(c.backlog, c.samples), c.text);
        if (c.seed != 0) {
            // The arguments are the other way round from seedText: samples first, then the
            // backlog.
            EXPECT_EQ(deriveSeed(c.samples, c.backlog), c.seed) << c.text;
        }
    }
    // The order of the samples is part of the seed.
    EXPECT_NE(deriveSeed(std::vector<double>{3.0, 5.0}, 42), deriveSeed(std::vector<double>{5.0, 3.0}, 42));
    EXPECT_LT(deriveSeed(std::vector<double>{}, 0), uint64_t(1) << 32);
}

} // namespace
