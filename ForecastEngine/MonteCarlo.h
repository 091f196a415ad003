#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "CivilDate.h"

// The Monte Carlo forecast: each simulation draws one past weekly count per
// future week, with replacement, and adds them up; the week in which the
// running total first reaches the backlog is that simulation's outcome.

constexpr int64_t defaultIterations = 10000;
constexpr int64_t defaultMaxPeriods = 520;
constexpr std::array<int64_t, 4> confidenceLevels = {50, 70, 85, 95};

// The engine's refusals. They carry no text: the services check the user's
// input first, so these reach no user in normal use.
enum class ForecastError {
    nonPositiveIterations,
    negativeBacklog,
    emptySamples,
    invalidHorizon,
    invalidMultiplier,
    invalidLambda,
    invalidPeriods,
};

// Thrown by every engine operation that can refuse its arguments.
class ForecastException : public std::exception {
public:
    explicit ForecastException(ForecastError error) : m_error(error) {}
    ForecastError error() const { return m_error; }
    // A generic sentence, since the error has no text of its own.
    const char* what() const noexcept override;

private:
    ForecastError m_error;
};

struct ForecastResult {
    int64_t iterations = 0;
    int64_t backlogSize = 0;
    double p50 = 0; // percentiles of the outcomes, in periods
    double p70 = 0;
    double p85 = 0;
    double p95 = 0;
    bool inconclusive = false;                // some simulation never reached the backlog
    std::vector<int64_t> periodsDistribution; // one outcome per simulation, in run order
    // With a horizon: per simulation, the running total after the horizon's last period.
    std::optional<std::vector<double>> completedByHorizon;

    // Level (50, 70, 85, 95) → periods.
    std::map<int64_t, double> percentiles() const;
    // Level → the date of that percentile, counted from runAt.
    std::map<int64_t, CivilDate> dates(CivilDate runAt, int64_t periodDays) const;
    // Level L → how many tickets are done by the horizon with confidence L
    // (the (100 − L)th percentile of the totals, rounded down); no value
    // without a horizon.
    std::optional<std::map<int64_t, double>> ticketsByHorizon() const;

    friend bool operator==(const ForecastResult&, const ForecastResult&) = default;
};

// How one run spreads over the shared pool's threads. Every plan gives bit
// for bit the same result; the default suits the run's size and the machine,
// and keeps small runs on the calling thread.
struct SimulationPlan {
    int threads = 0;   // at most this many threads, the caller's included; 0: as many as the pool has
    int64_t parts = 0; // the simulations cut into this many runs of consecutive ones; 0: chosen by size
    // For tests: moves the first guess of where part k starts in the
    // generator's stream by startShift(k) 32-bit draws, as a wrong guess would.
    std::function<int64_t(int64_t part)> startShift;
};

// Runs `iterations` simulations of `maxPeriods` weeks each, a large run
// spread over the shared pool's threads with the same result as on one.
// Without a seed the seed is derived from the samples and the backlog. Throws ForecastException
// for no iterations, a negative backlog, no samples or a horizon outside
// 0 ... maxPeriods, checked in that order.
ForecastResult runForecast(std::span<const double> throughputSamples, int64_t backlogSize,
                           int64_t iterations = defaultIterations, int64_t maxPeriods = defaultMaxPeriods,
                           std::optional<uint64_t> seed = std::nullopt,
                           std::optional<int64_t> horizonPeriods = std::nullopt);
// The same, spread over threads as `plan` says.
ForecastResult runForecast(const SimulationPlan& plan, std::span<const double> throughputSamples, int64_t backlogSize,
                           int64_t iterations = defaultIterations, int64_t maxPeriods = defaultMaxPeriods,
                           std::optional<uint64_t> seed = std::nullopt,
                           std::optional<int64_t> horizonPeriods = std::nullopt);

// Scales every sample by 1 + percent / 100, unrounded. Throws
// ForecastException(invalidMultiplier) unless percent is above −100.
std::vector<double> applyThroughputMultiplier(std::span<const double> samples, double percent);

// The linear-interpolation percentile (q in per cent) of values sorted
// ascending, as numpy's default method computes it. At least one value.
double percentile(std::span<const double> sorted, double q);
