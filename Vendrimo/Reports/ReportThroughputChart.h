#pragma once

#include "Forecast/FlowMetrics.h"
#include "Kit/ChartKit.h"

#include <QRectF>

#include <vector>

class QPainter;

// Tickets finished per week as bars labelled by each week's last day, with
// the weekly average as a dashed orange rule.
class ReportThroughputChart {
public:
    ReportThroughputChart(std::vector<WeekThroughput> weeks, double average);

    ChartKit::Chart chart() const;
    void paint(QPainter& painter, const QRectF& rect) const;

private:
    std::vector<WeekThroughput> m_weeks;
    double m_average = 0;
};
