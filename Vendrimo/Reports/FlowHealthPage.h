#pragma once

#include "Forecast/FlowMetrics.h"
#include "Kit/PageContent.h"
#include "Kit/StatTile.h"
#include "Model/Instant.h"
#include "Reports/FlowHealth.h"

#include <memory>
#include <vector>

// The page of the flow health report: throughput with its trend, the median
// and 85th-percentile cycle times and the work in progress as tiles, the
// plain reading of those numbers, and charts of the weekly throughput of the
// last 12 weeks and of the cycle times finished in them. There is a note for
// every column over its limit, so the notes can outgrow the page: they then
// continue on the next, and the charts follow them.
class FlowHealthPage : public PageContent {
public:
    // Everything on one page.
    FlowHealthPage(FlowHealth health, std::vector<WeekThroughput> weeks, std::vector<CycleTimePoint> cycle,
                   Instant since, Instant generated);

    // The report on as many pages as the room needs; never fewer than one.
    static std::vector<std::shared_ptr<FlowHealthPage>> pages(const FlowHealthPage& whole, double width, double room);

    // What this page shows.
    bool showsHead() const { return m_head; }
    qsizetype notesFrom() const { return m_notesFrom; }
    qsizetype notesTo() const { return m_notesTo; }
    bool showsCharts() const { return m_charts; }

    // The mean of the weekly counts, weeks without tickets counting as 0.
    static double averageThroughput(const std::vector<WeekThroughput>& weeks);
    std::vector<StatTile> tiles() const;
    static QString noCycleText();

    double heightFor(double width) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    FlowHealthPage(const FlowHealthPage& whole, bool head, qsizetype notesFrom, qsizetype notesTo, bool charts);

    double layOut(QPainter* painter, const QRectF& rect) const;

    FlowHealth m_health;
    std::vector<WeekThroughput> m_weeks;
    std::vector<CycleTimePoint> m_cycle;
    Instant m_since;
    Instant m_generated;
    bool m_head = true;
    qsizetype m_notesFrom = 0;
    qsizetype m_notesTo = 0;
    bool m_charts = true;
};
