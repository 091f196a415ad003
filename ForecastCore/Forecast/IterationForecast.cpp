/*
 * Turns a backlog, a throughput history and a last day into the chance of finishing in time and
 * the ticket counts reached at each confidence level. A run settles the cases that need no
 * simulation first, then simulates the whole weeks left and, for a partial week, blends in a
 * second simulation one week longer. The outlook is derived from the stored result on demand, and
 * its raw text converts both ways.
 */
#include "Forecast/IterationForecast.h"

#include "Forecast/ForecastInput.h"
#include "Forecast/ForecastServiceError.h"

#include <QLatin1String>

#include <algorithm>
#include <array>
#include <cmath>

#include "MonteCarlo.h"

namespace {

// Indexed by the enumerator's value, so the order must match the declaration of IterationOutlook.
constexpr std::array<const char*, 4> outlookRawValues = {"done", "onTrack", "atRisk", "offTrack"};

std::map<int64_t, int64_t> zeroCounts()
{
    std::map<int64_t, int64_t> counts;
    // Gives every level an entry, so results that return before simulating still hold a zero for
    // each.
    for (int64_t level : confidenceLevels)
        counts.emplace(level, 0);
    return counts;
}

} // namespace

QString rawValue(IterationOutlook outlook) { return QLatin1String(outlookRawValues[static_cast<size_t>(outlook)]); }

std::optional<IterationOutlook> iterationOutlookFromRawValue(const QString& text)
{
    for (size_t i = 0; i < outlookRawValues.size(); ++i)
        if (QLatin1String(outlookRawValues[i]) == text)
            return static_cast<IterationOutlook>(i);
    return std::nullopt;
}

QString label(IterationOutlook outlook)
{
    switch (outlook) {
    case IterationOutlook::done:
        return QStringLiteral("Nothing open");
    case IterationOutlook::onTrack:
        return QStringLiteral("On track");
    case IterationOutlook::atRisk:
        return QStringLiteral("At risk");
    case IterationOutlook::offTrack:
        return QStringLiteral("Unlikely");
    }
    return {};
}

int64_t IterationForecast::actualPeriods() const { return actualPeriodCount(history); }

IterationOutlook IterationForecast::outlook() const
{
    if (open == 0)
        return IterationOutlook::done;
    if (probabilityPct >= 85)
        return IterationOutlook::onTrack;
    if (probabilityPct >= 50)
        return IterationOutlook::atRisk;
    return IterationOutlook::offTrack; // also a probability that is not a number
}

IterationForecast IterationForecastInput::run() const
{
    IterationForecast forecast;
    forecast.asOf = asOf;
    forecast.lastDay = lastDay;
    forecast.open = open;
    forecast.history = history;
    forecast.counts = zeroCounts();

    // A first day in the past is ignored: days already gone cannot be worked.
    const CivilDate start = firstDay && *firstDay > asOf ? *firstDay : asOf;
    const int64_t rawDaysLeft = lastDay.daysSinceEpoch() - start.daysSinceEpoch() + 1;
    forecast.daysLeft = std::max<int64_t>(rawDaysLeft, 0);

    // Tested before the deadline and the horizon, so an empty backlog gives 100 even when the last
    // day has passed or lies too far off.
    if (open == 0) {
        forecast.probabilityPct = 100;
        return forecast;
    }
    if (rawDaysLeft <= 0) {
        forecast.probabilityPct = 0;
        return forecast;
    }
    if (rawDaysLeft > maxIterationDays)
        throw ForecastServiceError::horizonTooFar();

    using namespace ForecastConstants;
    const std::vector<double> samples = forecastSamples(history, whatIfPercent);
    // With seven-day periods, 17 days left make 2 whole weeks and a partial week of 3/7.
    const int64_t wholeWeeks = rawDaysLeft / periodDays;
    const double partialWeek = static_cast<double>(rawDaysLeft % periodDays) / static_cast<double>(periodDays);

    const ForecastResult first = runForecast(samples, open, simulations, maxWeeks, std::nullopt, wholeWeeks);
    std::vector<double> totals = first.completedByHorizon.value_or(std::vector<double>{});
    if (partialWeek > 0) {
        // Same samples and backlog give the same derived seed, so each
        // simulation draws the same weeks again plus one more.
        const ForecastResult second = runForecast(samples, open, simulations, maxWeeks, std::nullopt, wholeWeeks + 1);
        const std::vector<double> nextTotals = second.completedByHorizon.value_or(std::vector<double>{});
        if (nextTotals.size() != totals.size())
            throw ForecastException(ForecastError::invalidHorizon);
        // Pairs the runs by index: one with 10 tickets after 2 weeks and 17 after 3 gets 10 + 3/7
        // × 7 = 13.
        for (size_t i = 0; i < totals.size(); ++i)
            totals[i] += partialWeek * (nextTotals[i] - totals[i]);
    }

    const auto openAsDouble = static_cast<double>(open);
    const auto finished = std::count_if(totals.begin(), totals.end(), [&](double t) { return t >= openAsDouble; });
    forecast.probabilityPct = static_cast<double>(finished) / static_cast<double>(totals.size()) * 100.0;

    if (!totals.empty()) {
        // The percentile is mirrored because more tickets is the harder goal: level 85 reads the
        // 15th percentile, which about 85% of runs reach or exceed. Rounding down counts only
        // whole tickets.
        std::sort(totals.begin(), totals.end());
        for (int64_t level : confidenceLevels)
            forecast.counts[level] =
                static_cast<int64_t>(std::floor(percentile(totals, static_cast<double>(100 - level))));
    }
    forecast.iterations = first.iterations;
    return forecast;
}
