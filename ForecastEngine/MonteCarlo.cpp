#include "MonteCarlo.h"

#include "PCG64.h"
#include "SeedDerivation.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this magnitude every sum of whole-number doubles is exact, so adding
// them as integers gives bit for bit the same totals, faster.
constexpr double exactIntegerLimit = 4503599627370496.0; // 2^52, well inside the 2^53 of exact doubles

// The simulation loop, with the generator held in locals. Draws exactly
// `maxPeriods` bounded indices per simulation whatever happens, so later
// simulations stay on the same stream; only the weeks up to the later of the
// backlog's week and the horizon need the totals, the rest only advance the
// generator. Returns whether some simulation never reached the backlog.
template <typename Total, bool Drawing>
bool simulate(PCG64& generator, uint64_t bound, const Total* table, Total backlog, bool trackBacklog,
              int64_t iterations, int64_t maxPeriods, int64_t horizon, int64_t* outcomes, double* horizonTotals)
{
    UInt128 state = generator.state;
    const UInt128 increment = generator.increment;
    bool hasBuffered = generator.hasBuffered;
    uint32_t buffered = generator.buffered;
    const uint64_t threshold = ((uint64_t(1) << 32) - bound) % bound;

    const UInt128 doubleStepMultiplier = PCG64::multiplier * PCG64::multiplier;
    const UInt128 doubleStepIncrement = increment * (PCG64::multiplier + 1);

    const auto output = [](UInt128 word) -> uint64_t {
        const auto high = static_cast<uint64_t>(word >> 64);
        const auto rotation = static_cast<unsigned>(high >> 58);
        const uint64_t mixed = high ^ static_cast<uint64_t>(word);
        return (mixed >> rotation) | (mixed << ((64 - rotation) & 63));
    };
    const auto nextWord = [&]() -> uint64_t {
        state = state * PCG64::multiplier + increment;
        return output(state);
    };
    const auto next32 = [&]() -> uint64_t {
        if (hasBuffered) {
            hasBuffered = false;
            return buffered;
        }
        const uint64_t word = nextWord();
        buffered = static_cast<uint32_t>(word >> 32);
        hasBuffered = true;
        return static_cast<uint32_t>(word);
    };
    // A bounded draw as Lemire's method makes it; the threshold is below the
    // bound, so checking it alone rejects exactly the same draws.
    const auto draw = [&]() -> uint64_t {
        if constexpr (!Drawing) {
            return 0;
        } else {
            uint64_t product = next32() * bound;
            while (static_cast<uint32_t>(product) < threshold) [[unlikely]]
                product = next32() * bound;
            return product >> 32;
        }
    };

    // How many of the two 32-bit halves of a word would be accepted draws.
    const auto acceptedHalves = [&](uint64_t word) -> int64_t {
        return int64_t(static_cast<uint32_t>((word & 0xFFFFFFFFu) * bound) >= threshold)
            + int64_t(static_cast<uint32_t>((word >> 32) * bound) >= threshold);
    };

    bool inconclusive = false;
    for (int64_t i = 0; i < iterations; ++i) {
        int64_t week = 0;
        Total total = 0;
        Total horizonTotal = 0;
        if (trackBacklog) {
            int64_t outcome = maxPeriods;
            bool reached = false;
            while (week < maxPeriods) {
                ++week;
                total += table[draw()];
                if (week == horizon)
                    horizonTotal = total;
                if (total >= backlog) {
                    reached = true;
                    outcome = week;
                    break;
                }
            }
            outcomes[i] = outcome;
            inconclusive |= !reached;
        }
        if (horizon > week) {
            while (week < horizon) {
                ++week;
                total += table[draw()];
            }
            horizonTotal = total;
        }
        if (horizonTotals)
            horizonTotals[i] = static_cast<double>(horizonTotal);
        if constexpr (Drawing) {
            // Nothing more to record: only the stream must advance by the
            // remaining draws. Whole words at a time, without the buffer's
            // branch; a rejected half simply does not count as a draw.
            int64_t remaining = maxPeriods - week;
            // The words below are skipped whole, so the skip must start on a
            // word boundary: a draw that rejects the buffered half takes a
            // fresh word and buffers its other half again.
            while (remaining > 0 && hasBuffered) {
                draw();
                --remaining;
            }
            while (remaining >= 4) {
                // Two steps at once from the same state: the second is one
                // multiply-add by the squared multiplier, so the two words do
                // not wait on each other.
                const UInt128 first = state * PCG64::multiplier + increment;
                state = state * doubleStepMultiplier + doubleStepIncrement;
                const uint64_t words[2] = {output(first), output(state)};
                remaining -= acceptedHalves(words[0]) + acceptedHalves(words[1]);
            }
            while (remaining >= 2)
                remaining -= acceptedHalves(nextWord());
            if (remaining > 0)
                draw();
        }
    }

    generator.state = state;
    generator.hasBuffered = hasBuffered;
    generator.buffered = buffered;
    return inconclusive;
}

template <typename Total>
bool simulateWith(PCG64& generator, std::span<const double> samples, int64_t backlog, int64_t iterations,
                  int64_t maxPeriods, int64_t horizon, int64_t* outcomes, double* horizonTotals)
{
    std::vector<Total> table(samples.begin(), samples.end());
    const bool trackBacklog = backlog > 0;
    const auto backlogTotal = static_cast<Total>(backlog);
    if (samples.size() == 1)
        return simulate<Total, false>(generator, 1, table.data(), backlogTotal, trackBacklog, iterations,
                                      maxPeriods, horizon, outcomes, horizonTotals);
    return simulate<Total, true>(generator, samples.size(), table.data(), backlogTotal, trackBacklog, iterations,
                                 maxPeriods, horizon, outcomes, horizonTotals);
}

// Whether every running total of up to `maxPeriods` samples is an integer
// that a double holds exactly, with room to spare: a backlog above 2^53 then
// compares the same way as an integer and as the double it rounds to.
bool sumsAreExactIntegers(std::span<const double> samples, int64_t maxPeriods)
{
    const double limit = exactIntegerLimit / static_cast<double>(std::max<int64_t>(maxPeriods, 1));
    return std::all_of(samples.begin(), samples.end(),
                       [&](double sample) { return std::trunc(sample) == sample && std::fabs(sample) <= limit; });
}

// Outcomes lie in 0 ... maxPeriods; counting them sorts in one pass.
std::vector<double> sortedOutcomes(const std::vector<int64_t>& outcomes, int64_t maxPeriods)
{
    std::vector<double> sorted;
    sorted.reserve(outcomes.size());
    if (maxPeriods >= 0 && static_cast<uint64_t>(maxPeriods) <= 4 * outcomes.size() + 1024) {
        std::vector<int64_t> counts(static_cast<size_t>(maxPeriods) + 1);
        for (int64_t outcome : outcomes)
            ++counts[static_cast<size_t>(outcome)];
        for (size_t value = 0; value < counts.size(); ++value)
            sorted.insert(sorted.end(), static_cast<size_t>(counts[value]), static_cast<double>(value));
        return sorted;
    }
    std::vector<int64_t> copy = outcomes;
    std::sort(copy.begin(), copy.end());
    for (int64_t outcome : copy)
        sorted.push_back(static_cast<double>(outcome));
    return sorted;
}

} // namespace

const char* ForecastException::what() const noexcept
{
    static const char* const sentences[] = {
        "The operation could not be completed. (ForecastError error 0.)",
        "The operation could not be completed. (ForecastError error 1.)",
        "The operation could not be completed. (ForecastError error 2.)",
        "The operation could not be completed. (ForecastError error 3.)",
        "The operation could not be completed. (ForecastError error 4.)",
        "The operation could not be completed. (ForecastError error 5.)",
        "The operation could not be completed. (ForecastError error 6.)",
    };
    return sentences[static_cast<int>(m_error)];
}

ForecastResult runForecast(std::span<const double> throughputSamples, int64_t backlogSize, int64_t iterations,
                           int64_t maxPeriods, std::optional<uint64_t> seed, std::optional<int64_t> horizonPeriods)
{
    if (iterations < 1)
        throw ForecastException(ForecastError::nonPositiveIterations);
    if (backlogSize < 0)
        throw ForecastException(ForecastError::negativeBacklog);
    if (throughputSamples.empty())
        throw ForecastException(ForecastError::emptySamples);
    if (horizonPeriods && (*horizonPeriods < 0 || *horizonPeriods > maxPeriods))
        throw ForecastException(ForecastError::invalidHorizon);
    assert(maxPeriods >= 0);
    assert(throughputSamples.size() <= (size_t(1) << 32));

    ForecastResult result;
    result.iterations = iterations;
    result.backlogSize = backlogSize;
    result.periodsDistribution.assign(static_cast<size_t>(iterations), 0);
    if (horizonPeriods)
        result.completedByHorizon.emplace(static_cast<size_t>(iterations), 0.0);

    if (horizonPeriods || backlogSize > 0) {
        PCG64 generator(seed ? *seed : deriveSeed(throughputSamples, backlogSize));
        const int64_t horizon = horizonPeriods.value_or(-1);
        int64_t* outcomes = result.periodsDistribution.data();
        double* horizonTotals = result.completedByHorizon ? result.completedByHorizon->data() : nullptr;
        result.inconclusive =
            sumsAreExactIntegers(throughputSamples, maxPeriods)
                ? simulateWith<int64_t>(generator, throughputSamples, backlogSize, iterations, maxPeriods, horizon,
                                        outcomes, horizonTotals)
                : simulateWith<double>(generator, throughputSamples, backlogSize, iterations, maxPeriods, horizon,
                                       outcomes, horizonTotals);
    }

    const std::vector<double> sorted = sortedOutcomes(result.periodsDistribution, maxPeriods);
    result.p50 = percentile(sorted, 50);
    result.p70 = percentile(sorted, 70);
    result.p85 = percentile(sorted, 85);
    result.p95 = percentile(sorted, 95);
    return result;
}

std::vector<double> applyThroughputMultiplier(std::span<const double> samples, double percent)
{
    if (!(percent > -100))
        throw ForecastException(ForecastError::invalidMultiplier);
    const double factor = percent / 100 + 1;
    std::vector<double> scaled;
    scaled.reserve(samples.size());
    for (double sample : samples)
        scaled.push_back(factor * sample);
    return scaled;
}

double percentile(std::span<const double> sorted, double q)
{
    assert(!sorted.empty());
    const size_t count = sorted.size();
    const double position = q / 100 * static_cast<double>(count - 1);
    const auto lower = static_cast<size_t>(std::floor(position));
    const size_t upper = std::min(lower + 1, count - 1);
    const double fraction = position - static_cast<double>(lower);
    const double a = sorted[lower];
    const double b = sorted[upper];
    const double difference = b - a;
    return fraction < 0.5 ? a + fraction * difference : b - (1 - fraction) * difference;
}

std::map<int64_t, double> ForecastResult::percentiles() const
{
    return {{50, p50}, {70, p70}, {85, p85}, {95, p95}};
}

std::map<int64_t, CivilDate> ForecastResult::dates(CivilDate runAt, int64_t periodDays) const
{
    std::map<int64_t, CivilDate> result;
    for (const auto& [level, periods] : percentiles())
        result.emplace(level, forecastDate(runAt, periods, periodDays));
    return result;
}

std::optional<std::map<int64_t, double>> ForecastResult::ticketsByHorizon() const
{
    if (!completedByHorizon)
        return std::nullopt;
    std::vector<double> sorted = *completedByHorizon;
    // Not-a-number totals (from not-a-number samples) sort last rather than
    // break the sort.
    std::sort(sorted.begin(), sorted.end(),
              [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
    std::map<int64_t, double> tickets;
    for (int64_t level : confidenceLevels)
        tickets.emplace(level, std::floor(percentile(sorted, static_cast<double>(100 - level))));
    return tickets;
}
