#pragma once

#include "Forecast/FlowMetrics.h"
#include "Model/Instant.h"

#include <QColor>

#include <cstdint>
#include <optional>
#include <vector>

#include "CivilDate.h"

// Everything the Flow tab shows for one range, worked out in one pass over the
// project's non-archived tickets. A plain value: the tab keeps the last one and
// paints from it, so painting, hovering and scrolling compute nothing.
struct FlowSeries {
    int64_t weeks = 12;
    CivilDate asOf; // today's UTC day, the last day of the range
    Instant start;  // 00:00 UTC of the oldest window's first day
    Instant now;
    std::vector<WeekThroughput> throughput; // oldest week first
    double averageThroughput = 0;           // tickets per week; 0 for no weeks
    std::vector<CycleTimePoint> cycleTimes; // finished since `start`
    std::optional<CycleTimeSummary> summary;
    std::vector<AgePoint> ages; // in progress now, oldest first
    std::vector<FlowDay> flow;  // 7 × weeks days, oldest first

    static FlowSeries compute(const std::vector<FlowTicket>& tickets, int64_t weeks, Instant now);
};

// How far a ticket in progress has run against the 85th percentile of cycle
// times: past it red, past 70% of it orange, else the accent colour; the accent
// colour when there is no percentile.
QColor ageColour(double ageDays, std::optional<double> p85);

// Points of the work-item-age chart: 34 a row for at least three rows, and 60
// for the axis.
int ageChartHeight(std::size_t rows);
