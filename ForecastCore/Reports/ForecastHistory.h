#pragma once

// Logged "when" forecasts as a time series, and the plain-English sentences
// at the head of the one-page forecast report.

#include "Forecast/ForecastInput.h"
#include "Model/Instant.h"

#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

#include "CivilDate.h"

class Project;

struct ForecastHistoryPoint {
    QUuid id; // the forecast record's
    Instant runAt;
    CivilDate asOf;
    int64_t backlog = 0;
    CivilDate p50;
    CivilDate p85;
    CivilDate p95;
    std::optional<CivilDate> commitment;
    std::optional<double> confidencePct; // chance of meeting the commitment, in per cent

    friend bool operator==(const ForecastHistoryPoint&, const ForecastHistoryPoint&) = default;
};

// Every record not of kind "by_date" whose as-of day and first four result
// days read, oldest run first; equal run times keep the project's order.
std::vector<ForecastHistoryPoint> forecastHistory(const Project& project);

// The last point of `history` whose as-of day lies strictly before `asOf`:
// what a new forecast is compared with.
std::optional<ForecastHistoryPoint> previousForecast(const std::vector<ForecastHistoryPoint>& history, CivilDate asOf);

namespace ForecastNarrative {

// The forecast read aloud, each sentence ending with a full stop: a warning
// when inconclusive, the 85% date, the 50% and 95% dates, the agreed date
// with its chance, and how far the 85% date has moved since `previous`. One
// line alone when nothing remains or a date is missing. Pure; any thread.
QStringList lines(const WhenForecast& forecast, const std::optional<ForecastHistoryPoint>& previous);

} // namespace ForecastNarrative
