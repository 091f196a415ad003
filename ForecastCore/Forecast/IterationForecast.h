#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "CivilDate.h"
#include "ThroughputHistory.h"

// Whether an iteration's open tickets will be done by its last day, from the
// project's weekly throughput. The days left need not be whole weeks: the last
// partial week is interpolated along the same simulated paths.

enum class IterationOutlook { done, onTrack, atRisk, offTrack };

// "done", "onTrack", "atRisk", "offTrack".
QString rawValue(IterationOutlook outlook);
std::optional<IterationOutlook> iterationOutlookFromRawValue(const QString& text);
// "Nothing open", "On track", "At risk", "Unlikely".
QString label(IterationOutlook outlook);

// Longest span from the start day through the last day, both counted, whose
// extra interpolation week still fits in the simulated weeks.
constexpr int64_t maxIterationDays = 3639;

struct IterationForecast {
    CivilDate asOf;
    CivilDate lastDay;
    int64_t daysLeft = 0; // start day through last day, both counted; never negative
    int64_t open = 0;
    std::vector<PeriodCount> history;
    int64_t iterations = 0; // 0 when nothing was simulated
    double probabilityPct = 0;
    std::map<int64_t, int64_t> counts; // level → tickets done within the days left

    int64_t actualPeriods() const;
    IterationOutlook outlook() const;

    friend bool operator==(const IterationForecast&, const IterationForecast&) = default;
};

struct IterationForecastInput {
    CivilDate asOf;
    CivilDate lastDay;
    std::optional<CivilDate> firstDay; // only for an iteration that has not started yet
    int64_t open = 0;
    double whatIfPercent = 0;
    std::vector<PeriodCount> history;

    // Pure; any thread. Throws ForecastServiceError(horizonTooFar) for more
    // than maxIterationDays left with tickets open, or ForecastException.
    IterationForecast run() const;

    friend bool operator==(const IterationForecastInput&, const IterationForecastInput&) = default;
};
