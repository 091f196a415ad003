#pragma once

#include "Kit/ChartKit.h"
#include "Kit/PageContent.h"
#include "Kit/StatTile.h"
#include "Model/UserCalendar.h"
#include "Reports/ReportData.h"

#include <optional>
#include <vector>

// The second page of the full project report: throughput, cycle time and
// work in progress as tiles, then the weekly throughput, the cycle times and
// the cumulative flow of the report's weeks.
class FlowPage : public PageContent {
public:
    explicit FlowPage(ReportData data, UserCalendar calendar = UserCalendar::current());

    // What the page computes from the data once.
    struct Figures {
        std::vector<WeekThroughput> weeks;
        Instant since; // 00:00 UTC, weeks × 7 − 1 days before the as-of day
        std::vector<CycleTimePoint> cycle;
        std::optional<CycleTimeSummary> summary;
        std::vector<FlowDay> flow;
        double average = 0;
    };
    const Figures& figures() const { return m_figures; }

    std::vector<StatTile> tiles() const;
    // Done, in progress and not started stacked day by day.
    ChartKit::Chart flowChart() const;
    static QString noCycleText();

    double heightFor(double width) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    double layOut(QPainter* painter, const QRectF& rect) const;

    ReportData m_data;
    UserCalendar m_calendar;
    Figures m_figures;
};
