/*
 * Translates weekly counts and their average into a ChartKit description and draws that. The
 * description is rebuilt from the stored weeks on each paint, so nothing drawn is cached.
 */
#include "Reports/ReportThroughputChart.h"

#include "Kit/ReportColours.h"
#include "Kit/ReportText.h"

#include <QPainter>

ReportThroughputChart::ReportThroughputChart(std::vector<WeekThroughput> weeks, double average)
    : m_weeks(std::move(weeks)), m_average(average)
{
}

ChartKit::Chart ReportThroughputChart::chart() const
{
    ChartKit::Chart chart;
    chart.font = ReportText::font(8);
    chart.textColour = ReportColours::secondary();
    chart.gridColour = ReportColours::divider();
    chart.x.grid = false;
    chart.y.wholeNumbers = true;
    std::vector<CivilDate> ends;
    for (const WeekThroughput& week : m_weeks)
        ends.push_back(week.end);
    ChartKit::setDayBands(chart.x, ends);
    for (size_t i = 0; i < m_weeks.size(); ++i) {
        // A bar stands at its week's index, in the order the week ends were given to the day
        // bands: three weeks give bars at 0, 1 and 2. Skipping a week in one loop only would part
        // bars from labels.
        chart.bars.push_back(
            {double(i), double(m_weeks[i].count), 0, ReportColours::tinted(ReportColours::blue(), 0.8), std::nullopt});
    }
    ChartKit::RuleMark average;
    average.direction = ChartKit::RuleDirection::horizontal;
    average.value = m_average;
    average.colour = ReportColours::orange();
    average.width = 1;
    average.dashes = {4, 3};
    chart.rules.push_back(std::move(average));
    return chart;
}

void ReportThroughputChart::paint(QPainter& painter, const QRectF& rect) const
{
    ChartKit::drawChart(painter, chart(), rect);
}
