/*
 * Turns the plain values of a ForecastInput into its two forecasts. Both runs scale the history
 * into samples, hand them to runForecast and copy the input's settings beside the outcome, so a
 * forecast can be logged without its input. runWhen reads how many weeks the backlog takes;
 * runByDate first checks its target, then reads how many tickets fit in the whole weeks before it.
 */
#include "Forecast/ForecastInput.h"

#include "Forecast/ForecastServiceError.h"

#include <algorithm>
#include <cmath>

using namespace ForecastConstants;

int64_t actualPeriodCount(const std::vector<PeriodCount>& history)
{
    return std::count_if(history.begin(), history.end(),
                         [](const PeriodCount& period) { return period.provenance == ProvenanceTier::actual; });
}

std::vector<double> forecastSamples(const std::vector<PeriodCount>& history, double whatIfPercent)
{
    std::vector<double> samples = ThroughputHistory::samples(history);
    if (whatIfPercent != 0)
        samples = applyThroughputMultiplier(samples, whatIfPercent);
    return samples;
}

namespace {

// The share of simulated runs that finish by the committed day, in per cent. An empty backlog is
// tested before the date, so it gives 100 even when the commitment has already passed.
std::optional<double> commitmentConfidence(const ForecastInput& input, const ForecastResult& result)
{
    if (!input.commitment)
        return std::nullopt;
    if (input.backlog == 0)
        return 100.0;
    const int64_t days = input.commitment->daysSinceEpoch() - input.asOf.daysSinceEpoch();
    const auto& outcomes = result.periodsDistribution;
    if (days < 0 || outcomes.empty())
        return 0.0;
    // Division drops the part week: a commitment 20 days away allows 2 weeks. With outcomes of 1,
    // 2, 2 and 3 weeks, three of four are in time, giving 75.
    const int64_t weeks = days / periodDays;
    const auto inTime = std::count_if(outcomes.begin(), outcomes.end(), [&](int64_t week) { return week <= weeks; });
    return static_cast<double>(inTime) / static_cast<double>(outcomes.size()) * 100.0;
}

} // namespace

WhenForecast ForecastInput::runWhen() const
{
    const std::vector<double> samples = forecastSamples(history, whatIfPercent);
    const ForecastResult result = runForecast(samples, backlog, simulations, maxWeeks);

    WhenForecast forecast;
    forecast.asOf = asOf;
    forecast.backlog = backlog;
    forecast.whatIfPercent = whatIfPercent;
    forecast.history = history;
    forecast.iterations = result.iterations;
    forecast.periods = result.percentiles();
    forecast.dates = result.dates(asOf, periodDays);
    forecast.histogram = buildHistogram(result.periodsDistribution, result.iterations, asOf, periodDays);
    forecast.inconclusive = result.inconclusive;
    forecast.commitment = commitment;
    forecast.commitmentConfidencePct = commitmentConfidence(*this, result);
    return forecast;
}

ByDateForecast ForecastInput::runByDate() const
{
    if (!target)
        throw ForecastServiceError::missingTarget();
    const int64_t days = target->daysSinceEpoch() - asOf.daysSinceEpoch();
    if (days <= 0)
        throw ForecastServiceError::targetNotInFuture();
    // 3646 days still make 520 whole weeks, the most a run simulates; 3647 would make 521.
    if (days > maxTargetDays)
        throw ForecastServiceError::horizonTooFar();
    const std::vector<double> samples = forecastSamples(history, whatIfPercent);
    const int64_t wholeWeeks = days / periodDays;
    const ForecastResult result = runForecast(samples, backlog, simulations, maxWeeks, std::nullopt, wholeWeeks);

    ByDateForecast forecast;
    forecast.asOf = asOf;
    forecast.target = *target;
    forecast.wholePeriods = wholeWeeks;
    forecast.backlog = backlog;
    forecast.whatIfPercent = whatIfPercent;
    forecast.history = history;
    forecast.iterations = result.iterations;
    // The cast drops fractions, so 7.8 tickets count as 7.
    if (const auto tickets = result.ticketsByHorizon())
        for (const auto& [level, count] : *tickets)
            forecast.counts.emplace(level, static_cast<int64_t>(count));

    const auto& totals = result.completedByHorizon;
    if (backlog < 1 || !totals || totals->empty()) {
        forecast.backlogDonePct = 100.0;
    } else {
        const auto backlogAsDouble = static_cast<double>(backlog);
        const auto done =
            std::count_if(totals->begin(), totals->end(), [&](double total) { return total >= backlogAsDouble; });
        forecast.backlogDonePct = static_cast<double>(done) / static_cast<double>(totals->size()) * 100.0;
    }
    return forecast;
}
