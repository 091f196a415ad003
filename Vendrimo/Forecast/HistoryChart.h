#pragma once

#include "Kit/ChartKit.h"

#include <QWidget>

#include <vector>

#include "ThroughputHistory.h"

class ChartWidget;

// "Weekly throughput used": one bar per week of a forecast's history, by the
// day the week ends, coloured by where its count comes from.
class HistoryChart : public QWidget {
    Q_OBJECT
public:
    explicit HistoryChart(const std::vector<PeriodCount>& history, QWidget* parent = nullptr);

    static ChartKit::Chart chart(const std::vector<PeriodCount>& history);

private:
    ChartWidget* m_chart;
};
