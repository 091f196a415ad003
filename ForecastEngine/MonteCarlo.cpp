#include "MonteCarlo.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "PCG64.h"
#include "SeedDerivation.h"
#include "TaskPool.h"

namespace {

// Below this magnitude every sum of whole-number doubles is exact, so adding
// them as integers gives bit for bit the same totals, faster.
constexpr double exactIntegerLimit = 4503599627370496.0; // 2^52, well inside the 2^53 of exact doubles

// A run of fewer draws than this is quicker on one thread than spread
// over threads that must first wake up.
constexpr uint64_t minimumDrawsToSpread = uint64_t(1) << 17;
// Parts of a spread run: at least this many draws each, and several per
// thread, so that threads the machine holds back leave their share to the
// others instead of being waited for. Each part costs a jump of the
// generator, a microsecond.
constexpr uint64_t minimumDrawsPerPart = uint64_t(1) << 15;
constexpr int64_t partsPerThread = 8;

// What every part of one run shares.
template <typename Total>
struct Simulation {
    std::vector<Total> table;
    uint64_t bound = 1;
    Total backlog = 0;
    bool trackBacklog = false;
    int64_t maxPeriods = 0;
    int64_t horizon = -1;
    int64_t* outcomes = nullptr;
    double* horizonTotals = nullptr;
};

// A stretch of consecutive simulations run from some place in the
// generator's stream, counted in 32-bit halves since seeding.
struct PartRun {
    uint64_t start = 0;
    uint64_t end = 0;               // the first half it left unused
    bool inconclusive = false;      // some simulation never reached the backlog
    std::vector<uint64_t> rejected; // the halves its bounded draws rejected, ascending
};

// Notes which of the 32-bit halves of the stream, used one after the other
// after `accepted` accepted draws of a part, a bounded draw rejects. Every
// half used is an accepted draw or a rejected one, so a rejected half lies
// as far into the stream as the draws and rejections before it. Out of line:
// rejections are rare, and the simulation loop keeps its registers.
[[gnu::cold, gnu::noinline]] void noteRejectedHalves(PartRun& run, uint64_t accepted,
                                                     std::initializer_list<uint64_t> halves, uint64_t bound,
                                                     uint64_t threshold)
{
    for (uint64_t half : halves) {
        if (static_cast<uint32_t>(half * bound) >= threshold)
            ++accepted;
        else
            run.rejected.push_back(run.start + accepted + run.rejected.size());
    }
}

// The simulation loop, with the generator held in locals. Draws exactly
// `maxPeriods` bounded indices per simulation whatever happens, so later
// simulations stay on the same stream; only the weeks up to the later of the
// backlog's week and the horizon need the totals, the rest only advance the
// generator. Runs simulations first ..< first + count from half `start` of
// the stream of `seeded`; with `Logging` notes every rejected half, which
// costs nothing until a draw is rejected.
template <typename Total, bool Drawing, bool Logging>
PartRun simulate(const Simulation<Total>& simulation, const PCG64& seeded, int64_t first, int64_t count, uint64_t start)
{
    PartRun run;
    run.start = start;
    PCG64 generator = seeded;
    generator.advance((start + 1) / 2);
    if (start % 2 == 1) {
        generator.hasBuffered = true;
        generator.buffered = static_cast<uint32_t>(PCG64::output(generator.state) >> 32);
    }

    const uint64_t bound = simulation.bound;
    const Total* table = simulation.table.data();
    const Total backlog = simulation.backlog;
    const bool trackBacklog = simulation.trackBacklog;
    const int64_t maxPeriods = simulation.maxPeriods;
    const int64_t horizon = simulation.horizon;
    int64_t* outcomes = simulation.outcomes;
    double* horizonTotals = simulation.horizonTotals;

    UInt128 state = generator.state;
    const UInt128 increment = generator.increment;
    bool hasBuffered = generator.hasBuffered;
    uint32_t buffered = generator.buffered;
    const uint64_t threshold = ((uint64_t(1) << 32) - bound) % bound;

    const UInt128 doubleStepMultiplier = PCG64::multiplier * PCG64::multiplier;
    const UInt128 doubleStepIncrement = increment * (PCG64::multiplier + 1);

    const auto nextWord = [&]() -> uint64_t {
        state = state * PCG64::multiplier + increment;
        return PCG64::output(state);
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

    int64_t i = first; // the simulation running
    // The part's accepted draws before draw `drawInSimulation` of the current simulation.
    const auto acceptedBefore = [&](int64_t drawInSimulation) {
        return static_cast<uint64_t>((i - first) * maxPeriods + drawInSimulation);
    };
    // A bounded draw as Lemire's method makes it; the threshold is below the
    // bound, so checking it alone rejects exactly the same draws.
    const auto draw = [&](int64_t drawInSimulation) -> uint64_t {
        if constexpr (!Drawing) {
            return 0;
        } else {
            uint64_t half = next32();
            uint64_t product = half * bound;
            while (static_cast<uint32_t>(product) < threshold)
                [[unlikely]]
                {
                    if constexpr (Logging)
                        noteRejectedHalves(run, acceptedBefore(drawInSimulation), {half}, bound, threshold);
                    half = next32();
                    product = half * bound;
                }
            return product >> 32;
        }
    };
    // How many of the two 32-bit halves of a word would be accepted draws.
    const auto acceptedHalves = [&](uint64_t word) -> int64_t {
        return int64_t(static_cast<uint32_t>((word & 0xFFFFFFFFu) * bound) >= threshold)
               + int64_t(static_cast<uint32_t>((word >> 32) * bound) >= threshold);
    };
    bool inconclusive = false;
    for (; i < first + count; ++i) {
        int64_t week = 0;
        Total total = 0;
        Total horizonTotal = 0;
        if (trackBacklog) {
            int64_t outcome = maxPeriods;
            bool reached = false;
            while (week < maxPeriods) {
                total += table[draw(week)];
                ++week;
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
                total += table[draw(week)];
                ++week;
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
                draw(maxPeriods - remaining);
                --remaining;
            }
            while (remaining >= 4) {
                // Two steps at once from the same state: the second is one
                // multiply-add by the squared multiplier, so the two words do
                // not wait on each other.
                const UInt128 firstState = state * PCG64::multiplier + increment;
                state = state * doubleStepMultiplier + doubleStepIncrement;
                const uint64_t words[2] = {PCG64::output(firstState), PCG64::output(state)};
                const int64_t accepted = acceptedHalves(words[0]) + acceptedHalves(words[1]);
                if constexpr (Logging) {
                    if (accepted < 4) [[unlikely]]
                        noteRejectedHalves(
                            run, acceptedBefore(maxPeriods - remaining),
                            {words[0] & 0xFFFFFFFFu, words[0] >> 32, words[1] & 0xFFFFFFFFu, words[1] >> 32}, bound,
                            threshold);
                }
                remaining -= accepted;
            }
            while (remaining >= 2) {
                const uint64_t word = nextWord();
                const int64_t accepted = acceptedHalves(word);
                if constexpr (Logging) {
                    if (accepted < 2) [[unlikely]]
                        noteRejectedHalves(run, acceptedBefore(maxPeriods - remaining),
                                           {word & 0xFFFFFFFFu, word >> 32}, bound, threshold);
                }
                remaining -= accepted;
            }
            if (remaining > 0)
                draw(maxPeriods - remaining);
        }
    }

    run.end = start + static_cast<uint64_t>(count * (Drawing ? maxPeriods : 0)) + run.rejected.size();
    run.inconclusive = inconclusive;
    return run;
}

// Where in the stream the draws of a part start that follows `accepted`
// accepted draws, given the rejected halves known (ascending): each of them
// before that place pushes it one half on. Exact when every rejected half
// before the answer is known.
uint64_t startAfter(uint64_t accepted, const std::vector<uint64_t>& rejected)
{
    uint64_t start = accepted;
    for (uint64_t half : rejected) {
        if (half >= start)
            break;
        ++start;
    }
    return start;
}

// How far from the start of the stream every half is known, accepted or
// rejected, from the stretches that runs have used.
uint64_t knownPrefix(std::vector<std::pair<uint64_t, uint64_t>> stretches)
{
    std::sort(stretches.begin(), stretches.end());
    uint64_t known = 0;
    for (const auto& [start, end] : stretches) {
        if (start > known)
            break;
        known = std::max(known, end);
    }
    return known;
}

// Runs the simulations in parts side by side, each from the place in the
// stream it would start at if no draw before it were rejected, where the
// generator jumps in logarithmic time. Every part notes the halves it
// rejected; together the parts cover the stream from its start, so after
// one round the true start of every part is known and only the parts whose
// guess was off run again, from there. A rejection ahead of every part is
// the rare case for short sample lists and the usual one for very long ones;
// either way two rounds suffice, and any further round settles at least the
// first part not yet settled.
template <typename Total, bool Drawing>
bool simulateInParts(const Simulation<Total>& simulation, const PCG64& seeded, int64_t iterations,
                     const SimulationPlan& plan)
{
    TaskPool& pool = TaskPool::shared();
    const int threads = plan.threads > 0 ? std::min(plan.threads, pool.threadCount()) : pool.threadCount();
    const uint64_t drawsPerSimulation = Drawing ? static_cast<uint64_t>(simulation.maxPeriods) : 0;
    const uint64_t draws = static_cast<uint64_t>(iterations) * std::max<uint64_t>(drawsPerSimulation, 1);
    const uint64_t partsBySize =
        draws < minimumDrawsToSpread ? 1 : std::min<uint64_t>(draws / minimumDrawsPerPart, threads * partsPerThread);
    const int64_t parts =
        std::clamp<int64_t>(plan.parts > 0 ? plan.parts : static_cast<int64_t>(partsBySize), 1, iterations);
    if ((parts == 1 || threads == 1) && plan.parts <= 0 && !plan.startShift)
        return simulate<Total, Drawing, false>(simulation, seeded, 0, iterations, 0).inconclusive;

    const auto firstOf = [&](int64_t part) {
        return static_cast<int64_t>(static_cast<UInt128>(iterations) * static_cast<uint64_t>(part)
                                    / static_cast<uint64_t>(parts));
    };
    const auto acceptedBefore = [&](int64_t part) { return static_cast<uint64_t>(firstOf(part)) * drawsPerSimulation; };

    std::vector<uint64_t> starts(static_cast<size_t>(parts));
    std::vector<int64_t> pending(static_cast<size_t>(parts));
    for (int64_t part = 0; part < parts; ++part) {
        const int64_t shift = plan.startShift ? plan.startShift(part) : 0;
        const uint64_t guess = acceptedBefore(part);
        starts[static_cast<size_t>(part)] =
            shift < 0 && static_cast<uint64_t>(-shift) > guess ? 0 : guess + static_cast<uint64_t>(shift);
        pending[static_cast<size_t>(part)] = part;
    }

    std::vector<PartRun> runs(static_cast<size_t>(parts));
    std::vector<uint64_t> rejected;
    std::vector<std::pair<uint64_t, uint64_t>> stretches;
    for (;;) {
        pool.forEachIndex(pending.size(), threads, [&](size_t task) {
            const int64_t part = pending[task];
            const int64_t first = firstOf(part);
            runs[static_cast<size_t>(part)] = simulate<Total, Drawing, true>(
                simulation, seeded, first, firstOf(part + 1) - first, starts[static_cast<size_t>(part)]);
        });
        for (int64_t part : pending) {
            const PartRun& run = runs[static_cast<size_t>(part)];
            rejected.insert(rejected.end(), run.rejected.begin(), run.rejected.end());
            stretches.emplace_back(run.start, run.end);
        }
        std::sort(rejected.begin(), rejected.end());
        rejected.erase(std::unique(rejected.begin(), rejected.end()), rejected.end());

        // A part that ran where it should start is settled once every half
        // before it is known. The first part not settled always has its
        // predecessor settled, and so every half before it known: it runs
        // again from its true start, and the rounds end.
        [[maybe_unused]] const uint64_t known = knownPrefix(stretches);
        pending.clear();
        for (int64_t part = 0; part < parts; ++part) {
            const uint64_t start = startAfter(acceptedBefore(part), rejected);
            if (start != runs[static_cast<size_t>(part)].start) {
                starts[static_cast<size_t>(part)] = start;
                pending.push_back(part);
            } else {
                assert(start <= known || !pending.empty());
            }
        }
        if (pending.empty())
            break;
    }
    return std::any_of(runs.begin(), runs.end(), [](const PartRun& run) { return run.inconclusive; });
}

template <typename Total>
bool simulateWith(const PCG64& seeded, std::span<const double> samples, int64_t backlog, int64_t iterations,
                  int64_t maxPeriods, int64_t horizon, int64_t* outcomes, double* horizonTotals,
                  const SimulationPlan& plan)
{
    Simulation<Total> simulation;
    simulation.table.assign(samples.begin(), samples.end());
    simulation.bound = samples.size();
    simulation.trackBacklog = backlog > 0;
    simulation.backlog = static_cast<Total>(backlog);
    simulation.maxPeriods = maxPeriods;
    simulation.horizon = horizon;
    simulation.outcomes = outcomes;
    simulation.horizonTotals = horizonTotals;
    if (samples.size() == 1)
        return simulateInParts<Total, false>(simulation, seeded, iterations, plan);
    return simulateInParts<Total, true>(simulation, seeded, iterations, plan);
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
    return runForecast(SimulationPlan{}, throughputSamples, backlogSize, iterations, maxPeriods, seed, horizonPeriods);
}

ForecastResult runForecast(const SimulationPlan& plan, std::span<const double> throughputSamples, int64_t backlogSize,
                           int64_t iterations, int64_t maxPeriods, std::optional<uint64_t> seed,
                           std::optional<int64_t> horizonPeriods)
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
        const PCG64 seeded(seed ? *seed : deriveSeed(throughputSamples, backlogSize));
        const int64_t horizon = horizonPeriods.value_or(-1);
        int64_t* outcomes = result.periodsDistribution.data();
        double* horizonTotals = result.completedByHorizon ? result.completedByHorizon->data() : nullptr;
        result.inconclusive = sumsAreExactIntegers(throughputSamples, maxPeriods)
                                  ? simulateWith<int64_t>(seeded, throughputSamples, backlogSize, iterations,
                                                          maxPeriods, horizon, outcomes, horizonTotals, plan)
                                  : simulateWith<double>(seeded, throughputSamples, backlogSize, iterations, maxPeriods,
                                                         horizon, outcomes, horizonTotals, plan);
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

std::map<int64_t, double> ForecastResult::percentiles() const { return {{50, p50}, {70, p70}, {85, p85}, {95, p95}}; }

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
