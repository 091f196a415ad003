/*
 * Draws a forecast's histogram as a smoothed curve, with a dashed upright rule for each of three
 * levels the forecast holds. chart() assembles the drawing from points(), markers() and domain(),
 * and paint() hands it to the chart kit. Curve and axis range come from the same points, so the
 * curve spans the full axis. Nothing is kept between calls but the forecast itself.
 */
#include "Reports/ReportCurveChart.h"

#include "Kit/DayText.h"
#include "Kit/ReportColours.h"
#include "Kit/ReportText.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"

#include <QPainter>

#include <map>

namespace {

constexpr double ruleWidth = 1.2;
const std::vector<double> dashes{4, 3};

} // namespace

ReportCurveChart::ReportCurveChart(WhenForecast forecast) : m_forecast(std::move(forecast)) {}

// Expects the bins in ascending order of period, since the range is read from the first and last.
// Weeks without a bin count as 0, and one such week is added at each end so the curve runs down. A
// single bin of 8 in week 5 gives 0, 8, 0 for weeks 4 to 6, smoothed to 2, 4, 2; the total stays
// 8.
std::vector<ReportWeekPoint> ReportCurveChart::points(const std::vector<HistogramBin>& histogram)
{
    if (histogram.empty())
        return {};
    const int64_t first = histogram.front().period;
    const int64_t last = histogram.back().period;
    std::map<int64_t, double> counts;
    for (const HistogramBin& bin : histogram)
        counts[bin.period] = double(bin.count);

    std::vector<double> raw;
    for (int64_t week = first - 1; week <= last + 1; ++week) {
        const auto found = counts.find(week);
        raw.push_back(found == counts.end() ? 0 : found->second);
    }
    std::vector<ReportWeekPoint> smoothed;
    smoothed.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        // At either end the missing neighbour is replaced by the week's own value.
        const double before = i == 0 ? raw[i] : raw[i - 1];
        const double after = i + 1 == raw.size() ? raw[i] : raw[i + 1];
        smoothed.push_back({first - 1 + int64_t(i), 0.5 * raw[i] + 0.25 * before + 0.25 * after});
    }
    return smoothed;
}

std::vector<ReportLevelMarker> ReportCurveChart::markers() const
{
    const std::pair<int64_t, QColor> levels[] = {
        {50, ReportColours::green()}, {85, ReportColours::orange()}, {95, ReportColours::red()}};
    std::vector<ReportLevelMarker> markers;
    for (const auto& [level, colour] : levels) {
        // A level the forecast does not hold gets no rule.
        const auto found = m_forecast.periods.find(level);
        if (found != m_forecast.periods.end())
            markers.push_back({level, found->second, colour});
    }
    return markers;
}

// Without a curve the range is 0 to 1, so the axis still has a width. Otherwise it includes the
// added weeks: bins from 3 to 9 give 2 to 10.
std::pair<double, double> ReportCurveChart::domain() const
{
    const std::vector<ReportWeekPoint> curve = points(m_forecast.histogram);
    if (curve.empty())
        return {0, 1};
    return {double(curve.front().period), double(curve.back().period)};
}

ChartKit::Chart ReportCurveChart::chart() const
{
    ChartKit::Chart chart;
    chart.font = ReportText::font(8);
    chart.textColour = ReportColours::secondary();
    chart.gridColour = ReportColours::divider();
    // Leaves room above the plot for the two-line labels of the rules.
    chart.topPadding = 30;

    chart.x.kind = ChartKit::ScaleKind::linear;
    chart.x.domain = domain();
    chart.x.desiredTicks = 7;
    chart.x.grid = true;
    // Positions are weeks and are labelled as days counted from the forecast's date, which is
    // copied so the chart does not depend on this object.
    chart.x.day = [asOf = m_forecast.asOf](double weeks) { return dayAfterWeeks(asOf, weeks); };
    chart.y.title = QStringLiteral("Simulated trials");
    chart.y.wholeNumbers = true;

    ChartKit::Series curve;
    for (const ReportWeekPoint& point : points(m_forecast.histogram))
        curve.points.emplace_back(double(point.period), point.count);
    curve.colour = ReportColours::blue();
    curve.lineWidth = 2;
    curve.areaOpacity = 0.15;
    curve.interpolation = ChartKit::Interpolation::smooth;
    chart.series.push_back(std::move(curve));

    for (const ReportLevelMarker& marker : markers()) {
        ChartKit::RuleMark rule;
        rule.direction = ChartKit::RuleDirection::vertical;
        rule.value = marker.period;
        rule.colour = marker.colour;
        rule.width = ruleWidth;
        rule.dashes = dashes;
        // Looked up apart from the period: a level without a date keeps its rule and its P label
        // over an empty second line.
        const auto date = m_forecast.dates.find(marker.level);
        rule.annotation = ChartKit::Annotation{
            {{QStringLiteral("P") + plainIntegerText(marker.level), ReportText::font(8, true), marker.colour},
             {date == m_forecast.dates.end() ? QString() : displayShort(date->second), ReportText::font(7),
              marker.colour}},
            ChartKit::AnnotationPlace::top,
            2};
        chart.rules.push_back(std::move(rule));
    }
    return chart;
}

void ReportCurveChart::paint(QPainter& painter, const QRectF& rect) const
{
    ChartKit::drawChart(painter, chart(), rect);
}
