#pragma once

#include "Kit/ChartKit.h"

struct FlowSeries;

// The four charts of the Flow tab, as chart values made from one series.
namespace FlowCharts {

// A bar per week ending on its last day, and the dashed average rule.
ChartKit::Chart throughput(const FlowSeries& series);
// Each finished ticket at its finish instant on a date scale from the range's
// start, and the P50, P85 and P95 rules.
ChartKit::Chart cycleTime(const FlowSeries& series);
// A bar per ticket in progress, oldest on top, named by its reference and
// carrying its title at the end; coloured against the P85 cycle time, which
// is ruled too.
ChartKit::Chart workItemAge(const FlowSeries& series);
// Done, in progress and not started stacked day by day.
ChartKit::Chart cumulativeFlow(const FlowSeries& series);

} // namespace FlowCharts
