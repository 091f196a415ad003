/*
 * Checks the charts a report draws, mostly in two stages: a report chart turns its figures into a
 * ChartKit::Chart, and layoutChart then places that chart in a rectangle. Assertions on the first
 * stage read rules, bars and axis days; those on the second read positions, tick labels and the
 * room left for text. The helpers build small histograms and a forecast with a fixed day, so that
 * expected dates can be counted by hand. Texts for durations and the cutting and wrapping of long
 * text are checked here too.
 */
#include "Kit/ReportColours.h"
#include "Kit/ReportText.h"
#include "Model/CivilDateConversions.h"
#include "Model/Text.h"
#include "Reports/ReportCurveChart.h"
#include "Reports/ReportCycleChart.h"
#include "Reports/ReportThroughputChart.h"

#include <gtest/gtest.h>

namespace {

std::vector<HistogramBin> bins(std::initializer_list<std::pair<int64_t, int64_t>> counts)
{
    std::vector<HistogramBin> made;
    for (const auto& [period, count] : counts) {
        HistogramBin bin;
        bin.period = period;
        bin.count = count;
        made.push_back(bin);
    }
    return made;
}

// The day 31 October 2026 is week 0 on the curve's axis, and the dates expected below are counted
// from it. Levels and dates come in separate maps, so a level can have weeks but no date.
WhenForecast forecast(std::vector<HistogramBin> histogram, std::map<int64_t, double> periods,
                      std::map<int64_t, CivilDate> dates)
{
    WhenForecast made;
    made.asOf = CivilDate(2026, 10, 31);
    made.backlog = 20;
    made.iterations = 10000;
    made.histogram = std::move(histogram);
    made.periods = std::move(periods);
    made.dates = std::move(dates);
    return made;
}

// Points into the layout, which must outlive the result. An index past the end gives null, so
// callers assert the number of rules before they dereference.
const ChartKit::PlacedRule* ruleAt(const ChartKit::ChartLayout& layout, size_t index)
{
    return index < layout.rules.size() ? &layout.rules[index] : nullptr;
}

} // namespace

// A count is spread as a quarter, a half and a quarter over the week before, its own week and the
// week after, and overlapping shares add up. For counts of 100, 300 and 100 in weeks 3, 4 and 6,
// week 4 gets 25 + 150 = 175 and the empty week 5 gets 75 + 25 = 100. The total stays 500.
TEST(ReportCurveChart, PointsRunAWeekBeyondTheBinsSmoothedAQuarterHalfQuarter)
{
    struct Case {
        const char* name;
        std::vector<HistogramBin> histogram;
        std::vector<ReportWeekPoint> points;
    };
    const Case cases[] = {
        {"a gap inside",
         bins({{3, 100}, {4, 300}, {6, 100}}),
         {{2, 25}, {3, 125}, {4, 175}, {5, 100}, {6, 50}, {7, 25}}},
        {"a single bin", bins({{5, 10000}}), {{4, 2500}, {5, 5000}, {6, 2500}}},
        {"no bins", {}, {}},
        {"a period twice keeps the later count", bins({{1, 40}, {1, 80}}), {{0, 20}, {1, 40}, {2, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReportCurveChart::points(c.histogram), c.points);
    }
    // The domain runs from the first to the last smoothed point, so it is a week wider on each
    // side than the bins 3 to 6.
    EXPECT_EQ(ReportCurveChart(forecast(bins({{3, 100}, {4, 300}, {6, 100}}), {}, {})).domain(),
              std::make_pair(2.0, 7.0));
    EXPECT_EQ(ReportCurveChart(forecast({}, {}, {})).domain(), std::make_pair(0.0, 1.0));
}

TEST(ReportCurveChart, MarkersAtFiftyEightyFiveAndNinetyFiveOnlyWhereTheForecastHasWeeks)
{
    // Level 70 has weeks but is not one of the marked levels, and 95 has none, so two markers
    // remain. Only 50 gets a date.
    const ReportCurveChart chart(forecast(bins({{3, 100}, {4, 300}, {6, 100}}), {{50, 3.5}, {70, 4}, {85, 4.5}},
                                          {{50, CivilDate(2026, 11, 25)}}));
    const std::vector<ReportLevelMarker> expected{{50, 3.5, ReportColours::green()},
                                                  {85, 4.5, ReportColours::orange()}};
    EXPECT_EQ(chart.markers(), expected);

    const ChartKit::ChartLayout layout = ChartKit::layoutChart(chart.chart(), QRectF(0, 0, 500, 230));
    ASSERT_EQ(layout.rules.size(), 2u);
    EXPECT_NEAR(ruleAt(layout, 0)->line.x1(), layout.xPosition(3.5), 0.01);
    ASSERT_EQ(ruleAt(layout, 0)->annotation.size(), 2u);
    EXPECT_EQ(ruleAt(layout, 0)->annotation[0].text, "P50");
    EXPECT_EQ(ruleAt(layout, 0)->annotation[1].text, "25 Nov");
    // A level without a date keeps its label over an empty second line.
    EXPECT_EQ(ruleAt(layout, 1)->annotation[0].text, "P85");
    EXPECT_EQ(ruleAt(layout, 1)->annotation[1].text, "");
    // Room above the plot for the labels.
    EXPECT_GE(layout.plot.top(), 30);
}

TEST(ReportCurveChart, AxisReadsWeeksAsDaysAfterTheForecastDay)
{
    const ChartKit::Chart chart = ReportCurveChart(forecast(bins({{1, 10}, {9, 10}}), {}, {})).chart();
    EXPECT_EQ(chart.x.day(2), QDate(2026, 11, 14));
    EXPECT_EQ(chart.x.day(1.5), QDate(2026, 11, 11));  // 10.5 days, the half away from zero
    EXPECT_EQ(chart.x.day(-0.5), QDate(2026, 10, 27)); // −3.5 days
    EXPECT_EQ(chart.x.day(0), QDate(2026, 10, 31));
    EXPECT_FALSE(chart.x.day(std::nan("")).isValid());
    // Within a year the ticks read "14 Nov"; a forecast that runs into the next
    // year writes the year of each.
    for (const auto& [last, withYear] : {std::pair(4, false), std::pair(9, true), std::pair(80, true)}) {
        // The points end a week after the last bin, counted from 31 October: bin 4 gives 35 days,
        // 5 December 2026, while bin 9 gives 70 days, 9 January 2027.
        const ChartKit::Chart made = ReportCurveChart(forecast(bins({{1, 10}, {last, 10}}), {}, {})).chart();
        const ChartKit::ChartLayout layout = ChartKit::layoutChart(made, QRectF(0, 0, 500, 230));
        ASSERT_FALSE(layout.xTicks.empty());
        for (const ChartKit::Tick& tick : layout.xTicks) {
            const QDate day = made.x.day(tick.value);
            const CivilDate civil(day.year(), day.month(), day.day());
            EXPECT_EQ(tick.label, withYear ? displayText(civil) : displayShort(civil));
        }
    }
}

TEST(ReportCycleChart, RulesAtThePercentilesWithTheirDays)
{
    CycleTimeSummary summary;
    summary.count = 3;
    summary.p50 = 3.5;
    // Lies below ten but rounds to it, so the label keeps its decimal and reads 10.0.
    summary.p85 = 9.96;
    summary.p95 = 12;
    const ReportCycleChart chart({}, summary, Instant(86'400 * 100), Instant(86'400 * 184));
    const ChartKit::Chart drawn = chart.chart();
    ASSERT_EQ(drawn.rules.size(), 3u);
    EXPECT_EQ(drawn.rules[0].annotation->lines[0].text, "P50 3.5 d");
    EXPECT_EQ(drawn.rules[1].annotation->lines[0].text, "P85 10.0 d");
    EXPECT_EQ(drawn.rules[2].annotation->lines[0].text, "P95 12 d");
    EXPECT_EQ(drawn.rules[1].colour, ReportColours::orange());

    const ReportCycleChart pointsOnly({}, std::nullopt, Instant(86'400 * 100), Instant(86'400 * 50));
    EXPECT_TRUE(pointsOnly.chart().rules.empty());
    // A range that ends before it starts runs one day from its start.
    EXPECT_EQ(pointsOnly.timeDomain(), std::make_pair(86'400.0 * 100, 86'400.0 * 101));
}

TEST(ReportText, DaysKeepADecimalBelowTen)
{
    // The unrounded value decides between one decimal and none: 9.96 is below ten and reads 10.0,
    // while 99.5 is above it and rounds to 100.
    const std::pair<double, const char*> cases[] = {{9.96, "10.0 d"}, {10, "10 d"},   {3.5, "3.5 d"},
                                                    {0, "0.0 d"},     {12.4, "12 d"}, {99.5, "100 d"}};
    for (const auto& [days, text] : cases)
        EXPECT_EQ(ReportText::days(days), text) << days;
}

// A page measures and draws the shown part of a text of any length: a line cut
// to its width, a wrapped block no taller than that part takes.
TEST(ReportText, APageLaysOutTheShownPartOfAHugeText)
{
    const QFont font = ReportText::font(10);
    const QString huge = QStringLiteral("Words on a page, über alles. ").repeated(100'000);
    const QString line = ReportText::elided(font, huge, 300);
    EXPECT_TRUE(line.endsWith(QChar(0x2026)));
    EXPECT_LT(line.size(), 100);
    // The text is 2.9 million characters long, yet its height must equal that of the part
    // shownPart keeps.
    EXPECT_EQ(ReportText::wrappedHeight(font, huge, 400), ReportText::wrappedHeight(font, Text::shownPart(huge), 400));
    EXPECT_GT(ReportText::wrappedHeight(font, huge, 400), 10 * ReportText::lineHeight(font));
}

TEST(ReportThroughputChart, BarPerWeekLabelledByItsLastDayAndTheAverageRule)
{
    std::vector<WeekThroughput> weeks;
    // The counts run 0, 1, 2, 3 three times, 18 tickets in 12 weeks, which is the average of 1.5
    // passed below. The last week ends 77 days after 7 August, on 23 October.
    for (int i = 0; i < 12; ++i)
        weeks.push_back({CivilDate(2026, 8, 1).addingDays(7 * i), CivilDate(2026, 8, 7).addingDays(7 * i), i % 4});
    const ReportThroughputChart chart(weeks, 1.5);
    const ChartKit::Chart drawn = chart.chart();
    ASSERT_EQ(drawn.bars.size(), 12u);
    EXPECT_EQ(drawn.x.categories.front(), "7 Aug");
    EXPECT_EQ(drawn.x.categories.back(), "23 Oct");
    ASSERT_EQ(drawn.rules.size(), 1u);
    EXPECT_EQ(drawn.rules[0].value, 1.5);

    std::vector<WeekThroughput> idle = weeks;
    for (WeekThroughput& week : idle)
        week.count = 0;
    const ReportThroughputChart flat(idle, 0);
    const ChartKit::ChartLayout layout = ChartKit::layoutChart(flat.chart(), QRectF(0, 0, 500, 200));
    ASSERT_EQ(layout.rules.size(), 1u);
    EXPECT_NEAR(layout.rules[0].line.y1(), layout.yPosition(0), 0.01);
}

// A few tickets, or a few runs: no tick may read 0.2 of one.
TEST(ReportCharts, ChartsOfCountsTickOnWholeNumbersOnly)
{
    const auto throughput = [](std::initializer_list<int64_t> counts, double average) {
        std::vector<WeekThroughput> weeks;
        CivilDate end(2026, 8, 7);
        for (int64_t count : counts) {
            weeks.push_back({end.addingDays(-6), end, count});
            end = end.addingDays(7);
        }
        return ReportThroughputChart(weeks, average).chart();
    };
    // The smoothed curve of 1 and 2 runs has points of 0.25, 1, 1.25 and 0.5, so whole ticks do
    // not simply follow from whole data.
    const struct {
        const char* name;
        ChartKit::Chart chart;
    } cases[] = {
        {"one ticket", throughput({0, 1, 0, 0}, 0.25)},
        {"three tickets", throughput({1, 3, 2}, 2)},
        {"forty tickets", throughput({12, 40, 25}, 25.7)},
        {"a few runs", ReportCurveChart(forecast(bins({{3, 1}, {4, 2}}), {{50, 3.5}}, {})).chart()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (double height : {120.0, 300.0}) {
            const ChartKit::ChartLayout layout = ChartKit::layoutChart(c.chart, QRectF(0, 0, 500, height));
            // With fewer than two ticks the checks below could pass on an axis that shows no
            // scale.
            ASSERT_GE(layout.yTicks.size(), 2u);
            for (const ChartKit::Tick& tick : layout.yTicks) {
                EXPECT_EQ(tick.value, std::floor(tick.value));
                EXPECT_FALSE(tick.label.contains(u'.')) << tick.label.toStdString();
            }
        }
    }
}
