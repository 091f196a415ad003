/*
 * Turns finished tickets into points of cycle time in days over completion time, with horizontal
 * percentile rules across them. chart() assembles a new ChartKit description from the
 * constructor's values at each call, taking the axis range from timeDomain() and the lines from
 * rule(). paint() hands that description to ChartKit, so nothing is cached between paints.
 */
#include "Reports/ReportCycleChart.h"

#include "Kit/ReportColours.h"
#include "Kit/ReportText.h"

#include <QPainter>

#include <algorithm>

ReportCycleChart::ReportCycleChart(std::vector<CycleTimePoint> cycle, std::optional<CycleTimeSummary> summary,
                                   Instant since, Instant until)
    : m_cycle(std::move(cycle)), m_summary(summary), m_since(since), m_until(until)
{
}

std::pair<double, double> ReportCycleChart::timeDomain() const
{
    // A period shorter than a day, or one that ends before it starts, is stretched to 86,400
    // seconds so the axis keeps a positive width: since 1,000 and until 1,000 give 1,000 to
    // 87,400.
    const double from = m_since.secondsSince1970;
    return {from, std::max(m_until.secondsSince1970, from + 86'400)};
}

ChartKit::RuleMark ReportCycleChart::rule(const QString& label, double days, const QColor& colour)
{
    ChartKit::RuleMark rule;
    rule.direction = ChartKit::RuleDirection::horizontal;
    rule.value = days;
    rule.colour = colour;
    rule.width = 1;
    rule.dashes = {4, 3};
    rule.annotation = ChartKit::Annotation{{{label + u' ' + ReportText::days(days), ReportText::font(8, true), colour}},
                                           ChartKit::AnnotationPlace::topTrailing,
                                           2};
    return rule;
}

ChartKit::Chart ReportCycleChart::chart() const
{
    ChartKit::Chart chart;
    chart.font = ReportText::font(8);
    chart.textColour = ReportColours::secondary();
    chart.gridColour = ReportColours::divider();
    chart.x.kind = ChartKit::ScaleKind::date;
    chart.x.domain = timeDomain();
    // Points use seconds since 1970 across, like the axis domain, and days upwards, like the
    // rules.
    for (const CycleTimePoint& point : m_cycle)
        chart.points.push_back({QPointF(point.completedAt.secondsSince1970, point.days), ReportColours::blue(), 40});
    if (m_summary) {
        chart.rules.push_back(rule(QStringLiteral("P50"), m_summary->p50, ReportColours::green()));
        chart.rules.push_back(rule(QStringLiteral("P85"), m_summary->p85, ReportColours::orange()));
        chart.rules.push_back(rule(QStringLiteral("P95"), m_summary->p95, ReportColours::red()));
    }
    return chart;
}

void ReportCycleChart::paint(QPainter& painter, const QRectF& rect) const
{
    ChartKit::drawChart(painter, chart(), rect);
}
