#pragma once

#include "Kit/Chance.h"

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

#include "Histogram.h"
#include "ThroughputHistory.h"

// The series behind the forecast charts, as plain values computed from a
// forecast's histogram and history.

// One week of the outcome chart: the runs that finished in it (or the
// smoothed value) and the band of the last bin at or before it.
struct WeekPoint {
    int64_t period = 0;
    double count = 0;
    HistogramBand band = HistogramBand::p50;

    friend bool operator==(const WeekPoint&, const WeekPoint&) = default;
};

// A dashed line at the weeks of one confidence level.
struct LevelMarker {
    int64_t level = 0;
    double period = 0;
    NamedColour colour = NamedColour::green;

    friend bool operator==(const LevelMarker&, const LevelMarker&) = default;
};

namespace OutcomeSeries {

// Every week from one before the first bin to one after the last, empty
// weeks at 0; empty for an empty histogram.
std::vector<WeekPoint> weekly(const std::vector<HistogramBin>& histogram);
// Each count weighted ½ with ¼ of each neighbour (an end stands in for its
// missing neighbour); fewer than three points come back unchanged.
std::vector<WeekPoint> smoothed(const std::vector<WeekPoint>& weekly);
// 50 green, 85 orange, 95 red, for the levels the forecast has weeks for.
std::vector<LevelMarker> markers(const std::map<int64_t, double>& periods);

} // namespace OutcomeSeries

// "P50", "P70", "P85", "P95", "Beyond P95" and green, yellow, orange, red, grey.
QString bandLabel(HistogramBand band);
NamedColour bandColour(HistogramBand band);
// "Finished work", "Your estimate", "Default estimate", "Carried forward" and
// blue, orange, grey, grey.
QString sourceLabel(ProvenanceTier tier);
NamedColour sourceColour(ProvenanceTier tier);
