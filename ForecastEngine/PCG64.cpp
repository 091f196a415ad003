/*
 * Expands a 64-bit seed into the generator's starting state and lets the generator jump ahead. The
 * seed is hashed and mixed into a pool, the pool yields four 64-bit words, and the constructor
 * makes the state and increment from them. The hashing constants change with every word, so the
 * order of the calls is part of the result.
 */
#include "PCG64.h"

namespace SeedSequence {

namespace {

// One instance must serve the whole pool: equal inputs hash differently at each call.
struct Hasher {
    uint32_t constant = initA;

    uint32_t operator()(uint32_t value)
    {
        value ^= constant;
        constant *= multA;
        value *= constant;
        return value ^ (value >> xorShift);
    }
};

uint32_t mix(uint32_t x, uint32_t y)
{
    const uint32_t result = x * mixMultL - y * mixMultR;
    return result ^ (result >> xorShift);
}

} // namespace

Pool pool(uint64_t seed)
{
    // Seed 0 is the single word 0; a seed of 2^32 or more has a second word.
    uint32_t entropy[2] = {static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32)};
    const int entropyWords = seed >> 32 ? 2 : 1;

    Hasher hash;
    Pool words{};
    for (int i = 0; i < poolSize; ++i)
        words[i] = hash(i < entropyWords ? entropy[i] : 0);
    // Updates in place, so later sources are read already mixed.
    for (int source = 0; source < poolSize; ++source)
        for (int target = 0; target < poolSize; ++target)
            if (source != target)
                words[target] = mix(words[target], hash(words[source]));
    return words;
}

std::vector<uint64_t> generateState64(const Pool& pool, size_t count)
{
    uint32_t constant = initB;
    const auto nextWord = [&](size_t i) {
        uint32_t value = pool[i % pool.size()];
        value ^= constant;
        constant *= multB;
        value *= constant;
        return value ^ (value >> xorShift);
    };
    std::vector<uint64_t> state(count);
    for (size_t k = 0; k < count; ++k) {
        // Low before high, in separate statements, because each draw moves `constant` on.
        const uint64_t low = nextWord(2 * k);
        const uint64_t high = nextWord(2 * k + 1);
        state[k] = low | (high << 32);
    }
    return state;
}

} // namespace SeedSequence

PCG64::PCG64(uint64_t seed)
{
    const std::vector<uint64_t> words = SeedSequence::generateState64(SeedSequence::pool(seed), 4);
    const UInt128 initialState = (UInt128(words[0]) << 64) | words[1];
    const UInt128 sequence = (UInt128(words[2]) << 64) | words[3];
    // The low bit is forced to 1 because the full period needs an odd increment.
    increment = (sequence << 1) | 1;
    state = 0;
    step();
    state += initialState;
    step();
}

void PCG64::advance(UInt128 steps)
{
    // Composes the affine maps x -> m x + c for powers of two of the step.
    UInt128 totalMultiplier = 1;
    UInt128 totalIncrement = 0;
    UInt128 stepMultiplier = multiplier;
    UInt128 stepIncrement = increment;
    for (; steps > 0; steps >>= 1) {
        if (steps & 1) {
            totalMultiplier *= stepMultiplier;
            totalIncrement = totalIncrement * stepMultiplier + stepIncrement;
        }
        // Doubling a map gives m(mx + c) + c = m²x + (m + 1)c, so the increment must be updated
        // before the multiplier. Five steps combine the one-step and four-step maps.
        stepIncrement = (stepMultiplier + 1) * stepIncrement;
        stepMultiplier *= stepMultiplier;
    }
    state = totalMultiplier * state + totalIncrement;
    // The buffered half belongs to the position just left.
    hasBuffered = false;
    buffered = 0;
}
