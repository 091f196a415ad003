#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "CivilDate.h"
#include "Histogram.h"
#include "MonteCarlo.h"
#include "ThroughputHistory.h"

// The project forecasts on plain values: an input built on the main thread by
// the forecast service, and two runs that read nothing but that input, so they
// can run on any thread and give the same answer for the same input.

namespace ForecastConstants {
constexpr int64_t historyPeriods = 12;
constexpr int64_t periodDays = 7;
constexpr int64_t simulations = 10000;
constexpr int64_t maxWeeks = 520;
// The longest target distance whose whole weeks still fit in maxWeeks.
constexpr int64_t maxTargetDays = 3646;
} // namespace ForecastConstants

// How many windows of a history hold real finished work rather than filler.
int64_t actualPeriodCount(const std::vector<PeriodCount>& history);

// The weekly counts as samples, scaled by the what-if percentage unless it is 0.
// Throws ForecastException(invalidMultiplier) for −100 or less.
std::vector<double> forecastSamples(const std::vector<PeriodCount>& history, double whatIfPercent);

struct WhenForecast {
    CivilDate asOf;
    int64_t backlog = 0;
    double whatIfPercent = 0;
    std::vector<PeriodCount> history;
    int64_t iterations = 0;
    std::map<int64_t, double> periods;  // level → weeks to finish
    std::map<int64_t, CivilDate> dates; // level → day done
    std::vector<HistogramBin> histogram;
    bool inconclusive = false;
    std::optional<CivilDate> commitment;
    std::optional<double> commitmentConfidencePct;

    int64_t actualPeriods() const { return actualPeriodCount(history); }

    friend bool operator==(const WhenForecast&, const WhenForecast&) = default;
};

struct ByDateForecast {
    CivilDate asOf;
    CivilDate target;
    int64_t wholePeriods = 0; // whole weeks from asOf to target; the rest of a week is not simulated
    int64_t backlog = 0;
    double whatIfPercent = 0;
    std::vector<PeriodCount> history;
    int64_t iterations = 0;
    std::map<int64_t, int64_t> counts; // level → tickets done by the target
    double backlogDonePct = 0;

    int64_t actualPeriods() const { return actualPeriodCount(history); }

    friend bool operator==(const ByDateForecast&, const ByDateForecast&) = default;
};

struct ForecastInput {
    CivilDate asOf;
    int64_t backlog = 0;
    double whatIfPercent = 0;
    std::vector<PeriodCount> history;
    std::optional<CivilDate> commitment;
    std::optional<CivilDate> target;

    // When the backlog will be done. Throws ForecastException.
    WhenForecast runWhen() const;
    // How many tickets will be done by the target. Throws ForecastServiceError
    // (missing target, target not after asOf, target too far, in that order)
    // before simulating, then ForecastException.
    ByDateForecast runByDate() const;

    friend bool operator==(const ForecastInput&, const ForecastInput&) = default;
};
