#pragma once

#include "Forecast/FlowMetrics.h"
#include "Kit/PageContent.h"
#include "Kit/StatTile.h"
#include "Model/Instant.h"
#include "Reports/FlowHealth.h"

#include <vector>

// The page of the flow health report: throughput with its trend, the median
// and 85th-percentile cycle times and the work in progress as tiles, the
// plain reading of those numbers, and charts of the weekly throughput of the
// last 12 weeks and of the cycle times finished in them.
class FlowHealthPage : public PageContent {
public:
    FlowHealthPage(FlowHealth health, std::vector<WeekThroughput> weeks, std::vector<CycleTimePoint> cycle,
                   Instant since, Instant generated);

    // The mean of the weekly counts, weeks without tickets counting as 0.
    static double averageThroughput(const std::vector<WeekThroughput>& weeks);
    std::vector<StatTile> tiles() const;
    static QString noCycleText();

    double heightFor(double width) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    double layOut(QPainter* painter, const QRectF& rect) const;

    FlowHealth m_health;
    std::vector<WeekThroughput> m_weeks;
    std::vector<CycleTimePoint> m_cycle;
    Instant m_since;
    Instant m_generated;
};
