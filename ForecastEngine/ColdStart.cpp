#include "ColdStart.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "MonteCarlo.h"
#include "PCG64.h"

namespace ColdStart {

namespace {

// Knuth's multiplication method: the number of uniforms drawn before their
// product falls to e^-mean or below. Exact for small means only, hence the
// chunks below.
int64_t poissonCount(PCG64& generator, double mean)
{
    const double limit = std::exp(-mean);
    double product = 1.0;
    int64_t count = 0;
    while (true) {
        product *= generator.nextDouble();
        if (product <= limit)
            return count;
        ++count;
    }
}

} // namespace

std::vector<int64_t> syntheticThroughput(double lambda, int64_t periods, uint64_t seed)
{
    constexpr double chunkSize = 30.0;
    // A rate read back from a store or a backup can be infinite, or so large
    // that taking chunks off it no longer changes it; either would draw for ever.
    if (!(lambda >= 0) || !std::isfinite(lambda) || lambda - chunkSize == lambda)
        throw ForecastException(ForecastError::invalidLambda);
    if (periods < 1)
        throw ForecastException(ForecastError::invalidPeriods);

    PCG64 generator(seed);
    std::vector<int64_t> counts;
    counts.reserve(static_cast<size_t>(periods));
    for (int64_t period = 0; period < periods; ++period) {
        int64_t total = 0;
        if (lambda != 0) {
            double remaining = lambda;
            do {
                const double chunk = std::min(remaining, chunkSize);
                total += poissonCount(generator, chunk);
                remaining -= chunk;
            } while (remaining > 0);
        }
        counts.push_back(total);
    }
    return counts;
}

std::vector<PeriodWindow> windows(CivilDate endingOn, int64_t periods, int64_t periodDays)
{
    assert(periods >= 0);
    std::vector<PeriodWindow> result;
    if (periods <= 0)
        return result;
    result.reserve(static_cast<size_t>(periods));
    const int64_t lastDay = endingOn.daysSinceEpoch();
    for (int64_t i = 0; i < periods; ++i) {
        const int64_t endDay = lastDay - periodDays * (periods - 1 - i);
        const int64_t startDay = endDay - (periodDays - 1);
        result.push_back({CivilDate::fromDaysSinceEpoch(startDay), CivilDate::fromDaysSinceEpoch(endDay)});
    }
    return result;
}

} // namespace ColdStart
