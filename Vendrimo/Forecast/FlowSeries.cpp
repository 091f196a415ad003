/*
 * Turns tickets into the plain figures the charts and tiles show, and holds the two rules that
 * colour and size the age chart. All figures share one `now` and the UTC day taken from it, so
 * they agree on where the range ends.
 */
#include "Forecast/FlowSeries.h"

#include "Kit/Appearance.h"
#include "Kit/Chance.h"
#include "Kit/ViewHelpers.h"
#include "Model/CivilDateConversions.h"

#include <algorithm>
#include <numeric>

FlowSeries FlowSeries::compute(const std::vector<FlowTicket>& tickets, int64_t weeks, Instant now)
{
    FlowSeries series;
    series.weeks = weeks;
    series.now = now;
    series.asOf = civilDateUTC(now);
    series.throughput = FlowMetrics::weeklyThroughput(tickets, series.asOf, weeks);
    // Counts asOf itself: 12 weeks go back 7 × 12 - 1 = 83 days, which makes 84 days in all.
    series.start = utcMidnight(series.asOf.addingDays(-(7 * weeks - 1)));
    series.cycleTimes = FlowMetrics::cycleTimes(tickets, series.start);
    series.summary = FlowMetrics::summary(series.cycleTimes);
    series.ages = FlowMetrics::ages(tickets, now);
    series.flow = FlowMetrics::cumulativeFlow(tickets, series.asOf, 7 * weeks);
    if (!series.throughput.empty()) {
        const int64_t total = std::accumulate(series.throughput.begin(), series.throughput.end(), int64_t(0),
                                              [](int64_t sum, const WeekThroughput& week) { return sum + week.count; });
        series.averageThroughput = double(total) / double(series.throughput.size());
    }
    return series;
}

// With a P85 of 10 days, 8 is orange, exactly 10 is still orange and 10.5 is red.
QColor ageColour(double ageDays, std::optional<double> p85)
{
    if (p85) {
        if (ageDays > *p85)
            return colourOf(NamedColour::red);
        if (ageDays > 0.7 * *p85)
            return colourOf(NamedColour::orange);
    }
    return accentColour();
}

// One row still gets 3 × 34 + 60 = 162; ten rows get 400.
int ageChartHeight(std::size_t rows) { return int(std::max<std::size_t>(rows, 3)) * 34 + 60; }
