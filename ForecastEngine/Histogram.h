#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "CivilDate.h"

// The outcome histogram of a "when" forecast: one bar per number of periods
// that at least one simulation needed, with its share, the cumulative share,
// its date and the confidence band in which the bar starts.

enum class HistogramBand { p50, p70, p85, p95, tail };

std::string_view rawValue(HistogramBand band);
std::optional<HistogramBand> histogramBandFromRawValue(std::string_view raw);

struct HistogramBin {
    int64_t period = 0;
    int64_t count = 0;
    double probabilityPct = 0; // rounded to two decimals
    double cumulativePct = 0;  // this outcome or a smaller one, rounded to two decimals
    HistogramBand band = HistogramBand::p50;
    CivilDate date;

    friend bool operator==(const HistogramBin&, const HistogramBin&) = default;
};

// Bins ordered by period. The shares are of `iterations`, or of the number of
// outcomes when `iterations` is 0.
std::vector<HistogramBin> buildHistogram(std::span<const int64_t> periodsDistribution, int64_t iterations,
                                         CivilDate runAt, int64_t periodDays);
