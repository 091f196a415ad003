/*
 * Turns a flow series into four chart descriptions: weekly throughput, cycle times, ages of open
 * work and cumulative flow. Nothing is painted here; each function fills in axes, marks and
 * colours and returns the chart by value. They share a base style and one helper for labelled
 * rules, and a chart that gets a rule also reserves room above the plot for its text. Percentile
 * rules appear only when the series has a summary.
 */
#include "Forecast/FlowCharts.h"

#include "Forecast/FlowSeries.h"
#include "Kit/Appearance.h"
#include "Kit/Chance.h"
#include "Kit/ReportText.h"
#include "Kit/ViewHelpers.h"
#include "Model/CivilDateConversions.h"

#include <QFontMetricsF>

#include <algorithm>

#include "NumberText.h"

namespace {

ChartKit::Chart base(const QString& valueTitle)
{
    ChartKit::Chart chart;
    chart.font = fontFor(TextStyle::caption);
    chart.textColour = secondaryTextColour();
    chart.y.title = valueTitle;
    return chart;
}

QFont boldCaption()
{
    QFont font = fontFor(TextStyle::caption);
    font.setBold(true);
    return font;
}

// A dashed percentile or average line with its text above one end.
ChartKit::RuleMark rule(ChartKit::RuleDirection direction, double value, const QColor& colour, const QString& text,
                        const QFont& font, ChartKit::AnnotationPlace place)
{
    return {direction, value, colour, 1.5, {5, 4}, ChartKit::Annotation{{{text, font, colour}}, place, 2}};
}

// One line of text plus 4 pixels. It must be given the same font as the rule's text, or the room
// will not match.
double ruleRoom(const QFont& font) { return QFontMetricsF(font).height() + 4; }

} // namespace

namespace FlowCharts {

ChartKit::Chart throughput(const FlowSeries& series)
{
    ChartKit::Chart chart = base(QStringLiteral("Tickets finished"));
    chart.y.desiredTicks = 4;
    chart.y.wholeNumbers = true;
    QColor bar = accentColour();
    bar.setAlphaF(0.8f);
    std::vector<CivilDate> ends;
    for (const WeekThroughput& week : series.throughput)
        ends.push_back(week.end);
    // The bars below are placed by index, 0 for the first week, so the bands have to be set from
    // the same weeks in the same order.
    ChartKit::setDayBands(chart.x, ends);
    for (std::size_t i = 0; i < series.throughput.size(); ++i) {
        chart.bars.push_back({double(i), double(series.throughput[i].count), 0, bar, {}});
    }
    const QColor orange = colourOf(NamedColour::orange);
    // The average rule is added even when there are no weeks, unlike the percentile rules in the
    // other charts.
    chart.rules.push_back(
        rule(ChartKit::RuleDirection::horizontal, series.averageThroughput, orange,
             QStringLiteral("average ") + QString::fromStdString(NumberText::fixed(series.averageThroughput, 1)),
             fontFor(TextStyle::caption), ChartKit::AnnotationPlace::topTrailing));
    chart.topPadding = ruleRoom(fontFor(TextStyle::caption));
    return chart;
}

ChartKit::Chart cycleTime(const FlowSeries& series)
{
    ChartKit::Chart chart = base(QStringLiteral("Days from start to finish"));
    chart.x.kind = ChartKit::ScaleKind::date;
    // The domain runs from the start to now but is at least a day, 86,400 seconds, wide. If now is
    // only 3,600 seconds after the start, it still ends 86,400 seconds after it, so the axis never
    // has zero width.
    const double from = series.start.secondsSince1970;
    chart.x.domain = std::pair(from, std::max(series.now.secondsSince1970, from + 86'400));
    for (const CycleTimePoint& point : series.cycleTimes)
        chart.points.push_back({QPointF(point.completedAt.secondsSince1970, point.days), accentColour(), 70});
    // Without a summary the points stand alone and no room is kept above them.
    if (series.summary) {
        const QFont font = boldCaption();
        const std::pair<const char*, std::pair<double, NamedColour>> markers[] = {
            {"P50", {series.summary->p50, NamedColour::green}},
            {"P85", {series.summary->p85, NamedColour::orange}},
            {"P95", {series.summary->p95, NamedColour::red}},
        };
        // The marker's value serves as both the height of the line and the number in its text, so
        // the two cannot disagree.
        for (const auto& [label, marker] : markers)
            chart.rules.push_back(rule(ChartKit::RuleDirection::horizontal, marker.first, colourOf(marker.second),
                                       QLatin1String(label) + QLatin1Char(' ') + ReportText::days(marker.first), font,
                                       ChartKit::AnnotationPlace::topTrailing));
        chart.topPadding = ruleRoom(font);
    }
    return chart;
}

ChartKit::Chart workItemAge(const FlowSeries& series)
{
    ChartKit::Chart chart = base(QString());
    chart.x.title = QStringLiteral("Days since work started");
    chart.y.kind = ChartKit::ScaleKind::category;
    chart.y.grid = false;
    chart.barDirection = ChartKit::BarDirection::horizontal;
    const std::optional<double> p85 = series.summary ? std::optional(series.summary->p85) : std::nullopt;
    const QFont titleFont = fontFor(TextStyle::caption2);
    // Starting from P85 keeps its line inside the axis even when every bar is shorter. With a P85
    // of 6 and ages 3 and 10, longest ends at 10 and the axis is rounded up from 14. With neither
    // ages nor P85, the floor of 1 gives 1.4, so the axis still has a width.
    double longest = p85.value_or(0);
    for (std::size_t i = 0; i < series.ages.size(); ++i) {
        const AgePoint& age = series.ages[i];
        // Each ticket adds one category and one bar in the same pass, so the bar's index i is also
        // its category's position. Skipping one without the other would shift the names against
        // the bars.
        chart.y.categories << age.reference;
        chart.bars.push_back({double(i), age.ageDays, 0, ageColour(age.ageDays, p85),
                              ChartKit::Annotation{{{age.title, titleFont, secondaryTextColour()}},
                                                   ChartKit::AnnotationPlace::trailing,
                                                   4}});
        longest = std::max(longest, age.ageDays);
    }
    // Room after the longest bar for the start of its title.
    chart.x.domain = std::pair(0.0, ChartKit::niceCeiling(std::max(longest, 1.0) * 1.4, chart.x.desiredTicks));
    if (p85) {
        const QFont font = boldCaption();
        chart.rules.push_back(rule(ChartKit::RuleDirection::vertical, *p85, colourOf(NamedColour::orange),
                                   QStringLiteral("P85 cycle time ") + ReportText::days(*p85), font,
                                   ChartKit::AnnotationPlace::topLeading));
        chart.topPadding = ruleRoom(font);
    }
    return chart;
}

ChartKit::Chart cumulativeFlow(const FlowSeries& series)
{
    ChartKit::Chart chart = base(QStringLiteral("Tickets"));
    chart.x.kind = ChartKit::ScaleKind::date;
    chart.y.wholeNumbers = true;
    // The order runs from the bottom of the stack to the top and has to match tops below, since
    // both are read by the same index.
    const struct {
        QString label;
        QColor colour;
        double opacity;
    } stages[] = {{QStringLiteral("Done"), colourOf(NamedColour::green), 1.0},
                  {QStringLiteral("In progress"), colourOf(NamedColour::blue), 1.0},
                  {QStringLiteral("Not started"), colourOf(NamedColour::grey), 0.6}};
    ChartKit::Series layers[3];
    for (const FlowDay& day : series.flow) {
        // The day's bands sit on its UTC midnight, the instant the date axis names it by.
        const double x = utcMidnight(day.date).secondsSince1970;
        // The tops are running sums. With 5 done, 2 in progress and a total of 10 they are 5, 7
        // and 10, and the bands fill 0 to 5, 5 to 7 and 7 to 10. Each lower edge is the top of the
        // layer below, so the bands meet without overlapping.
        const double tops[] = {double(day.done), double(day.done + day.inProgress), double(day.total())};
        for (int i = 0; i < 3; ++i) {
            layers[i].points.emplace_back(x, tops[i]);
            layers[i].lower.push_back(i == 0 ? 0.0 : tops[i - 1]);
        }
    }
    // front() and back() need at least one day, so an empty flow leaves the domain unset. They
    // also take the days to be in date order. A single day is widened to a full 86,400 seconds.
    if (!series.flow.empty())
        chart.x.domain = std::pair(utcMidnight(series.flow.front().date).secondsSince1970,
                                   std::max(utcMidnight(series.flow.back().date).secondsSince1970,
                                            utcMidnight(series.flow.front().date).secondsSince1970 + 86'400));
    // Colour and opacity are set before the layer is moved into the chart, as it must not be read
    // afterwards. The legend swatch takes the same opacity, so it matches its band.
    for (int i = 0; i < 3; ++i) {
        layers[i].colour = stages[i].colour;
        layers[i].lineWidth = 0;
        layers[i].areaOpacity = stages[i].opacity;
        chart.series.push_back(std::move(layers[i]));
        QColor swatch = stages[i].colour;
        swatch.setAlphaF(float(stages[i].opacity));
        chart.legend.push_back({stages[i].label, swatch});
    }
    return chart;
}

} // namespace FlowCharts
