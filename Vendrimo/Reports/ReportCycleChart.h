#pragma once

#include "Forecast/FlowMetrics.h"
#include "Kit/ChartKit.h"
#include "Model/Instant.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

// The cycle time of every finished ticket as a point over the day it was
// finished, with dashed rules at the 50th, 85th and 95th percentiles.
class ReportCycleChart {
public:
    ReportCycleChart(std::vector<CycleTimePoint> cycle, std::optional<CycleTimeSummary> summary, Instant since,
                     Instant until);

    // The time axis runs from `since` for at least one day.
    std::pair<double, double> timeDomain() const;
    // A percentile rule labelled "P85 12 d".
    static ChartKit::RuleMark rule(const QString& label, double days, const QColor& colour);

    ChartKit::Chart chart() const;
    void paint(QPainter& painter, const QRectF& rect) const;

private:
    std::vector<CycleTimePoint> m_cycle;
    std::optional<CycleTimeSummary> m_summary;
    Instant m_since;
    Instant m_until;
};
