/*
 * Works out the flow figures of a report once, on construction, and lays them out down a page as
 * tiles and three charts. Later calls read the stored figures and the data without changing them,
 * so measuring and painting can come in either order. Both go through layOut(), measuring with a
 * null painter, so that the height and the drawn page come from the same steps.
 */
#include "Reports/FlowPage.h"

#include "Kit/DayText.h"
#include "Kit/ReportColours.h"
#include "Kit/ReportCursor.h"
#include "Kit/ReportText.h"
#include "Kit/ViewHelpers.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"
#include "Reports/ReportCycleChart.h"
#include "Reports/ReportThroughputChart.h"

#include <QPainter>

#include "NumberText.h"

namespace {

constexpr double sectionSpacing = 12;
constexpr double throughputHeight = 150;
constexpr double cycleHeight = 170;
constexpr double noCycleHeight = 40;
constexpr double flowHeight = 170;

} // namespace

FlowPage::FlowPage(ReportData data, UserCalendar calendar) : m_data(std::move(data)), m_calendar(std::move(calendar))
{
    // Each step feeds a later one, so the order matters: the start of the range bounds the cycle
    // times, and the summary is made from those. The parameter has been moved from by now, so the
    // figures read m_data.
    Figures& f = m_figures;
    f.weeks = FlowMetrics::weeklyThroughput(m_data.flowTickets, m_data.asOf, m_data.weeks);
    // The as-of day is itself one of the days, hence the 1 taken off below: 12 weeks are 84 days
    // and start 83 days before it.
    const int64_t days = m_data.weeks * 7;
    f.since = utcMidnight(m_data.asOf.addingDays(-(days - 1)));
    f.cycle = FlowMetrics::cycleTimes(m_data.flowTickets, f.since);
    f.summary = FlowMetrics::summary(f.cycle);
    f.flow = FlowMetrics::cumulativeFlow(m_data.flowTickets, m_data.asOf, days);
    // Weeks with 2, 0 and 4 tickets average 6 / 3 = 2. Without any weeks the average is 0, which
    // avoids dividing by zero.
    int64_t total = 0;
    for (const WeekThroughput& week : f.weeks)
        total += week.count;
    f.average = f.weeks.empty() ? 0 : double(total) / double(f.weeks.size());
}

std::vector<StatTile> FlowPage::tiles() const
{
    const auto& summary = m_figures.summary;
    // Stands in both cycle time tiles when the summary holds no value.
    const QString none = QStringLiteral("\u2013");
    return {
        {QStringLiteral("THROUGHPUT"), QString::fromStdString(NumberText::fixed(m_figures.average, 1)),
         QStringLiteral("tickets per week"), ReportColours::blue()},
        {QStringLiteral("MEDIAN CYCLE TIME"), summary ? ReportText::days(summary->p50) : none, QStringLiteral("P50"),
         ReportColours::green()},
        {QStringLiteral("85% FINISH WITHIN"), summary ? ReportText::days(summary->p85) : none, QStringLiteral("P85"),
         ReportColours::orange()},
        {QStringLiteral("IN PROGRESS"), plainIntegerText(m_data.summary.inProgress), QStringLiteral("tickets"),
         ReportColours::indigo()},
    };
}

ChartKit::Chart FlowPage::flowChart() const
{
    ChartKit::Chart chart;
    chart.font = ReportText::font(8);
    chart.textColour = ReportColours::secondary();
    chart.gridColour = ReportColours::divider();
    chart.x.kind = ChartKit::ScaleKind::date;
    chart.y.wholeNumbers = true;
    // A local copy, so that the lambda owns its calendar and the returned chart does not depend on
    // this page staying alive.
    const UserCalendar calendar = m_calendar;
    chart.x.day = [calendar](double value) { return calendar.dayOf(Instant(value)); };
    chart.x.dayText = [](QDate day, bool withYear) { return axisDayText(day, withYear); };
    struct Stage {
        QString name;
        QColor colour;
        double opacity;
    };
    const Stage stages[] = {{QStringLiteral("Done"), ReportColours::green(), 1},
                            {QStringLiteral("In progress"), ReportColours::blue(), 1},
                            {QStringLiteral("Not started"), ReportColours::gray(), 0.5}};
    // The top of the stack so far, one entry per day. A day with 5 done, 3 in progress and 4 not
    // started gives the bands 0 to 5, 5 to 8 and 8 to 12.
    std::vector<double> base(m_figures.flow.size(), 0.0);
    for (size_t s = 0; s < 3; ++s) {
        ChartKit::Series series;
        series.colour = stages[s].colour;
        series.lineWidth = 0;
        series.areaOpacity = stages[s].opacity;
        for (size_t i = 0; i < m_figures.flow.size(); ++i) {
            const FlowDay& day = m_figures.flow[i];
            // The index picks the count, so this has to follow the order of `stages`; otherwise a
            // band would carry another stage's name and colour.
            const int64_t value = s == 0 ? day.done : s == 1 ? day.inProgress : day.backlog;
            const double x = localNoon(day.date, m_calendar).secondsSince1970;
            // The lower edge is taken before the base is raised; afterwards both edges would be
            // equal and the band would have no height.
            series.lower.push_back(base[i]);
            base[i] += double(value);
            series.points.emplace_back(x, base[i]);
        }
        chart.series.push_back(std::move(series));
        chart.legend.push_back({stages[s].name, stages[s].colour});
    }
    return chart;
}

QString FlowPage::noCycleText() { return QStringLiteral("No tickets finished in this range."); }

double FlowPage::heightFor(double width) const { return layOut(nullptr, QRectF(0, 0, width, 0)); }

void FlowPage::paint(QPainter& painter, const QRectF& rect) const { layOut(&painter, rect); }

// The advances stand outside the painter checks, so a pass without a painter moves the cursor just
// as far as one that draws.
double FlowPage::layOut(QPainter* painter, const QRectF& rect) const
{
    ReportCursor cursor(painter, rect);
    // Reads the cursor when called, so each chart has to be drawn before the advance that steps
    // past it.
    const auto chartRect = [&](double height) { return QRectF(cursor.left(), cursor.y(), cursor.width(), height); };
    cursor.tiles(tiles());
    cursor.advance(sectionSpacing);
    cursor.section(QStringLiteral("Throughput, last ") + plainIntegerText(m_data.weeks) + QStringLiteral(" weeks"));
    cursor.advance(sectionSpacing);
    if (painter)
        ReportThroughputChart(m_figures.weeks, m_figures.average).paint(*painter, chartRect(throughputHeight));
    cursor.advance(throughputHeight + sectionSpacing);
    cursor.section(QStringLiteral("Cycle time (days from start to finish)"));
    cursor.advance(sectionSpacing);
    // Without cycle times a line of text takes 40 instead of the chart's 170, so the page comes
    // out 130 shorter.
    if (m_figures.cycle.empty()) {
        if (painter)
            ReportText::drawLine(*painter, chartRect(0), ReportCursor::bodyFont(), ReportColours::secondary(),
                                 noCycleText());
        cursor.advance(noCycleHeight);
    } else {
        if (painter)
            ReportCycleChart(m_figures.cycle, m_figures.summary, m_figures.since, m_data.generated)
                .paint(*painter, chartRect(cycleHeight));
        cursor.advance(cycleHeight);
    }
    cursor.advance(sectionSpacing);
    cursor.section(QStringLiteral("Cumulative flow"));
    cursor.advance(sectionSpacing);
    if (painter)
        ChartKit::drawChart(*painter, flowChart(), chartRect(flowHeight));
    cursor.advance(flowHeight);
    return cursor.used();
}
