#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

// The seeded generator behind every forecast: a 128-bit permuted congruential
// generator (XSL-RR output) seeded through a SeedSequence-style entropy pool.
// Its streams are bit for bit those of NumPy's PCG64 bit generator seeded with
// the same integer, so a forecast can be checked against numpy, and the same
// inputs give the same dates on every machine, now and later.

__extension__ using UInt128 = unsigned __int128;

// Spreads a 64-bit seed over a pool of four 32-bit words and draws the
// generator's initial words from it. All word arithmetic wraps modulo 2^32.
namespace SeedSequence {

constexpr int poolSize = 4;
constexpr uint32_t initA = 0x43b0d7e5;
constexpr uint32_t multA = 0x931e8875;
constexpr uint32_t initB = 0x8b51f9dd;
constexpr uint32_t multB = 0x58f38ded;
constexpr uint32_t mixMultL = 0xca01f9dd;
constexpr uint32_t mixMultR = 0x4973f715;
constexpr int xorShift = 16;

using Pool = std::array<uint32_t, poolSize>;

Pool pool(uint64_t seed);
std::vector<uint64_t> generateState64(const Pool& pool, size_t count);

} // namespace SeedSequence

struct PCG64 {
    static constexpr UInt128 multiplier = (UInt128(0x2360ED051FC65DA4ULL) << 64) | 0x4385DF649FCCF645ULL;

    UInt128 state = 0;
    UInt128 increment = 1; // always odd
    bool hasBuffered = false;
    uint32_t buffered = 0; // the unused upper half of the last 64-bit draw

    explicit PCG64(uint64_t seed);

    void step() { state = state * multiplier + increment; }

    // Moves on by `steps` 64-bit words as that many step() calls would, in
    // time logarithmic in `steps`. Like numpy's advance, it drops the buffered
    // 32-bit half.
    void advance(UInt128 steps);

    // The 64-bit word a state gives: the XSL-RR output permutation.
    static uint64_t output(UInt128 value)
    {
        const auto high = static_cast<uint64_t>(value >> 64);
        const auto rotation = static_cast<unsigned>(high >> 58);
        const uint64_t mixed = high ^ static_cast<uint64_t>(value);
        return (mixed >> rotation) | (mixed << ((64 - rotation) & 63));
    }

    uint64_t nextUInt64()
    {
        step();
        return output(state);
    }

    // The low half of a fresh 64-bit draw, then its high half.
    uint32_t nextUInt32()
    {
        if (hasBuffered) {
            hasBuffered = false;
            return buffered;
        }
        const uint64_t word = nextUInt64();
        buffered = static_cast<uint32_t>(word >> 32);
        hasBuffered = true;
        return static_cast<uint32_t>(word);
    }

    // The top 53 bits of a fresh 64-bit draw as a fraction in [0, 1); leaves
    // the 32-bit buffer alone.
    double nextDouble() { return static_cast<double>(nextUInt64() >> 11) * 0x1.0p-53; }

    // Uniform in 0 ..< bound for 1 <= bound <= 2^32, by Lemire's
    // multiply-and-reject on 32-bit draws. A bound of 1 draws nothing.
    int64_t nextBounded(int64_t bound)
    {
        assert(bound >= 1 && bound <= (int64_t(1) << 32));
        if (bound == 1)
            return 0;
        const auto n = static_cast<uint64_t>(bound);
        uint64_t product = uint64_t(nextUInt32()) * n;
        if (static_cast<uint32_t>(product) < n) {
            const uint64_t threshold = ((uint64_t(1) << 32) - n) % n;
            while (static_cast<uint32_t>(product) < threshold)
                product = uint64_t(nextUInt32()) * n;
        }
        return static_cast<int64_t>(product >> 32);
    }
};
