/*
 * Checks the chart kit from a chart's description through to its pixels. Most tests fill a Chart,
 * hand it to layoutChart with a rectangle, and compare the ticks, bars, rules and text rectangles
 * that come back, without painting. Others go on to draw: into a PDF read back as text, through
 * the widget, and into images compared pixel by pixel. Text sizes depend on the font in use, so
 * the checks on texts are relations between rectangles rather than fixed widths. A QApplication
 * has to exist before the tests run, since fonts and widgets depend on it.
 */
#include "Kit/ChartKit.h"

#include "Kit/ChartWidget.h"

#include <QApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <gtest/gtest.h>

using namespace ChartKit;

namespace {

// Drops positions and labels, so that a whole axis compares with a plain list of values in one
// EXPECT_EQ.
std::vector<double> values(const std::vector<Tick>& ticks)
{
    std::vector<double> result;
    for (const Tick& tick : ticks)
        result.push_back(tick.value);
    return result;
}

// A week axis labelled with the day the week ends, as the outcome chart has.
Chart weekChart()
{
    Chart chart;
    chart.font = QApplication::font();
    // The ends are whole weeks, so the first and last ticks fall exactly on the plot's edges; the
    // layout test relies on this.
    chart.x.domain = std::pair(2.0, 7.0);
    chart.x.desiredTicks = 5;
    chart.x.label = [](double weeks) { return QStringLiteral("w%1").arg(weeks); };
    chart.y.title = QStringLiteral("Simulated trials");
    // Room for the rule's two lines of text, which stand above the plot.
    chart.topPadding = 60;
    // The highest value, 175, is what makes an automatic value axis end at 200.
    chart.series.push_back(
        {{{2, 25}, {3, 125}, {4, 175}, {5, 100}, {6, 50}, {7, 25}}, {}, Qt::blue, 2.5, 0.15, Interpolation::smooth});
    QFont bold = chart.font;
    bold.setBold(true);
    // 4.5 is the middle of the domain 2 to 7, so the rule belongs at half the plot's width: (4.5 -
    // 2) / 5 = 0.5.
    chart.rules.push_back({RuleDirection::vertical,
                           4.5,
                           Qt::red,
                           1.5,
                           {5, 4},
                           Annotation{{{"P85", bold, Qt::red}, {"14 Nov", chart.font, Qt::red}}}});
    return chart;
}

} // namespace

TEST(ChartKit, NiceTicksAskForAboutTheirCount)
{
    // The count is a wish that sets the step: 10000 / 5 gives steps of 2000, which makes six ticks
    // because both ends are included.
    EXPECT_EQ(niceTicks(0, 10000, 5), (std::vector<double>{0, 2000, 4000, 6000, 8000, 10000}));
    EXPECT_EQ(niceTicks(2, 4, 8), (std::vector<double>{2, 2.25, 2.5, 2.75, 3, 3.25, 3.5, 3.75, 4}));
    // Ticks are multiples of the step inside the range, not steps counted from its start: with a
    // step of 2, neither -3 nor 3 gets one.
    EXPECT_EQ(niceTicks(-3, 3, 3), (std::vector<double>{-2, 0, 2}));
    // An empty range gives its one value instead of dividing by a zero span.
    EXPECT_EQ(niceTicks(5, 5, 4), (std::vector<double>{5}));
    EXPECT_EQ(niceCeiling(5001, 5), 6000);
    // 7 becomes 8, so the ceiling is a multiple of a step larger than 1; a step of 1 would have
    // left it at 7.
    EXPECT_EQ(niceCeiling(7, 5), 8);
    EXPECT_EQ(niceCeiling(0, 5), 0);
}

TEST(ChartKit, LayoutPlacesTicksRulesAndAnnotations)
{
    const Chart chart = weekChart();
    const ChartLayout layout = layoutChart(chart, QRectF(0, 0, 600, 300));
    EXPECT_EQ(layout.xDomain, std::pair(2.0, 7.0));
    EXPECT_EQ(values(layout.xTicks), (std::vector<double>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(layout.xTicks[2].label, "w4");
    // The position is a coordinate in the rectangle given to layoutChart, not an offset from the
    // plot's left edge.
    EXPECT_DOUBLE_EQ(layout.xTicks.front().position, layout.plot.left());
    EXPECT_DOUBLE_EQ(layout.xTicks.back().position, layout.plot.right());
    // An automatic value axis starts at 0 and ends on a round value.
    EXPECT_EQ(layout.yDomain, std::pair(0.0, 200.0));
    EXPECT_EQ(layout.yTicks.front().label, "0");
    EXPECT_EQ(layout.yTicks.back().label, "200");
    // The rectangle starts at 0, so the plot's top equals topPadding.
    EXPECT_DOUBLE_EQ(layout.plot.top(), 60);

    ASSERT_EQ(layout.rules.size(), 1u);
    const PlacedRule& rule = layout.rules[0];
    EXPECT_DOUBLE_EQ(rule.line.x1(), layout.plot.left() + 0.5 * layout.plot.width());
    EXPECT_DOUBLE_EQ(rule.line.y1(), layout.plot.top());
    EXPECT_DOUBLE_EQ(rule.line.y2(), layout.plot.bottom());
    // An assertion that stops the test, because the lines below index both texts.
    ASSERT_EQ(rule.annotation.size(), 2u);
    EXPECT_EQ(rule.annotation[0].text, "P85");
    EXPECT_EQ(rule.annotation[1].text, "14 Nov");
    // Centred on the rule, stacked, ending 2 points above the plot.
    EXPECT_NEAR(rule.annotation[0].rect.center().x(), rule.line.x1(), 0.01);
    EXPECT_NEAR(rule.annotation[1].rect.center().x(), rule.line.x1(), 0.01);
    // The first text is the upper one: its bottom edge is the top edge of the second.
    EXPECT_DOUBLE_EQ(rule.annotation[0].rect.bottom(), rule.annotation[1].rect.top());
    EXPECT_DOUBLE_EQ(rule.annotation[1].rect.bottom(), layout.plot.top() - 2);

    // The title is there only when the scale has one, so it is checked before it is dereferenced.
    ASSERT_TRUE(layout.yTitle);
    EXPECT_LT(layout.yTitle->rect.right(), layout.plot.left());
}

// Ticks whose labels would run into one another are fewer, each with its
// label; a category's bands, which cannot be fewer, leave labels out instead.
TEST(ChartKit, LabelCallbackCanLeaveATickBlankAndCrowdedTicksThinOut)
{
    Chart chart = weekChart();
    chart.x.label = [](double weeks) { return weeks == 3 ? QString() : QStringLiteral("label"); };
    ChartLayout layout = layoutChart(chart, QRectF(0, 0, 600, 300));
    // Index 1 is week 3, as the ticks begin at 2. The tick itself stays, with an empty label and
    // an empty rectangle.
    EXPECT_TRUE(layout.xTicks[1].label.isEmpty());
    EXPECT_TRUE(layout.xTicks[1].labelRect.isEmpty());
    EXPECT_FALSE(layout.xTicks[0].labelRect.isEmpty());

    // Compares every pair once, as j starts after i. The check for an empty rectangle matters:
    // QRectF::intersects is false for a rectangle without size, so missing labels would otherwise
    // pass as clear of one another.
    const auto expectEachShownClear = [](const std::vector<Tick>& ticks) {
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_FALSE(ticks[i].labelRect.isEmpty()) << ticks[i].value;
            for (std::size_t j = i + 1; j < ticks.size(); ++j)
                EXPECT_FALSE(ticks[i].labelRect.intersects(ticks[j].labelRect));
        }
    };
    chart.x.label = [](double) { return QStringLiteral("a rather long label"); };
    // The same six weeks in a third of the width. The long labels cannot stand side by side, so
    // ticks are given up, but at least one must remain.
    layout = layoutChart(chart, QRectF(0, 0, 200, 300));
    EXPECT_GE(layout.xTicks.size(), 1u);
    EXPECT_LT(layout.xTicks.size(), 6u);
    expectEachShownClear(layout.xTicks);

    // Days along both axes of a small chart, as a history of runs draws them.
    Chart days;
    days.font = QApplication::font();
    days.x.kind = ScaleKind::date;
    days.y.kind = ScaleKind::date;
    days.x.desiredTicks = days.y.desiredTicks = 6;
    const double day = 86400;
    // A date scale counts seconds since 1 Jan 1970, so a day's number times 86400 is its midnight.
    // These are spans of 300 and 400 days.
    days.x.domain = std::pair(20000 * day, 20300 * day);
    days.y.domain = std::pair(20000 * day, 20400 * day);
    layout = layoutChart(days, QRectF(0, 0, 320, 70));
    EXPECT_GE(layout.xTicks.size(), 2u);
    EXPECT_GE(layout.yTicks.size(), 2u);
    expectEachShownClear(layout.xTicks);
    expectEachShownClear(layout.yTicks);

    Chart bands;
    bands.font = QApplication::font();
    bands.x.kind = ScaleKind::category;
    for (int i = 0; i < 20; ++i)
        bands.x.categories << QStringLiteral("a rather long name %1").arg(i);
    layout = layoutChart(bands, QRectF(0, 0, 300, 100));
    // Twenty bands in at most 300 points leave 15 points or less for a long name. All the ticks
    // stay, one for each category, and the second one's label is dropped.
    ASSERT_EQ(layout.xTicks.size(), 20u);
    EXPECT_TRUE(layout.xTicks[1].labelRect.isEmpty());
}

TEST(ChartKit, CategoryBarsAndHorizontalRules)
{
    Chart chart;
    chart.font = QApplication::font();
    chart.x.kind = ScaleKind::category;
    chart.x.categories = {"5 Oct", "12 Oct", "19 Oct"};
    // A bar's first number is the index of its category and its second the value. The middle bar
    // is zero on purpose.
    chart.bars = {{0, 3, 0, Qt::blue, {}}, {1, 0, 0, Qt::blue, {}}, {2, 7, 0, Qt::blue, {}}};
    // 10 / 3 is the average of the bars' values 3, 0 and 7.
    chart.rules.push_back({RuleDirection::horizontal,
                           10.0 / 3,
                           QColor("orange"),
                           1,
                           {4, 3},
                           Annotation{{{"average 3.3", chart.font, Qt::black}}, AnnotationPlace::topTrailing}});
    chart.legend = {{"Finished work", Qt::blue}, {"Your estimate", QColor("orange")}};
    const ChartLayout layout = layoutChart(chart, QRectF(0, 0, 300, 150));
    // No domain is set, so it comes from the values: the highest, 7, is rounded up to 8.
    EXPECT_EQ(layout.yDomain, std::pair(0.0, 8.0));
    ASSERT_EQ(layout.xTicks.size(), 3u);
    EXPECT_EQ(layout.xTicks[1].label, "12 Oct");
    ASSERT_EQ(layout.bars.size(), 3u);
    // Categories share the plot's width equally, and a bar is centred in its band, so the first
    // centre lies half a band from the left edge.
    const double band = layout.plot.width() / 3;
    EXPECT_NEAR(layout.bars[0].rect.center().x(), layout.plot.left() + band / 2, 0.01);
    EXPECT_NEAR(layout.bars[2].rect.top(), layout.yPosition(7), 0.01);
    EXPECT_NEAR(layout.bars[2].rect.bottom(), layout.plot.bottom(), 0.01);
    // A zero value keeps its place in the list with no height, so indexes into layout.bars still
    // match those of chart.bars.
    EXPECT_DOUBLE_EQ(layout.bars[1].rect.height(), 0);
    EXPECT_NEAR(layout.rules[0].line.y1(), layout.yPosition(10.0 / 3), 0.01);
    // Grid lines at the value ticks only: a band of a category has no edge to line.
    ASSERT_EQ(layout.grid.size(), layout.yTicks.size());
    for (std::size_t i = 0; i < layout.grid.size(); ++i)
        EXPECT_EQ(layout.grid[i], QLineF(layout.plot.left(), layout.yTicks[i].position, layout.plot.right(),
                                         layout.yTicks[i].position));
    // The last bar rises through the rule's right end: its text stands clear of it, above the rule,
    // with a gap before the bar rather than flush against it.
    const QRectF text = layout.rules[0].annotation[0].rect;
    for (const PlacedBar& bar : layout.bars)
        EXPECT_FALSE(text.intersects(bar.rect));
    EXPECT_GE(layout.bars[2].rect.left() - text.right(), 3);
    EXPECT_NEAR(text.bottom(), layout.rules[0].line.y1() - 2, 0.01);
    ASSERT_EQ(layout.legend.size(), 2u);
    // The legend stands below the plot, with its entries clear of one another.
    EXPECT_GT(layout.legend[0].label.rect.top(), layout.plot.bottom());
    EXPECT_FALSE(layout.legend[0].label.rect.intersects(layout.legend[1].label.rect));
}

TEST(ChartKit, HorizontalBarsListTheirFirstCategoryOnTop)
{
    Chart chart;
    chart.font = QApplication::font();
    // Turning the bars swaps the axes' roles: the categories belong to y and the values to x,
    // while a bar's first number still picks its category.
    chart.barDirection = BarDirection::horizontal;
    chart.y.kind = ScaleKind::category;
    chart.y.categories = {"ABC-1", "ABC-2"};
    chart.x.title = "Days since work started";
    chart.x.domain = std::pair(0.0, 30.0);
    chart.bars = {{0, 12, 0, Qt::red, Annotation{{{"12 d", chart.font, Qt::black}}, AnnotationPlace::trailing}},
                  {1, 3, 0, Qt::blue, {}}};
    const ChartLayout layout = layoutChart(chart, QRectF(0, 0, 400, 160));
    // Painter coordinates grow downwards, so the smaller y is the upper bar.
    EXPECT_LT(layout.bars[0].rect.center().y(), layout.bars[1].rect.center().y());
    EXPECT_NEAR(layout.bars[0].rect.left(), layout.plot.left(), 0.01);
    // The text starts 2 points after the bar when the annotation sets no distance of its own.
    EXPECT_NEAR(layout.bars[0].annotation[0].rect.left(), layout.bars[0].rect.right() + 2, 0.01);
    ASSERT_TRUE(layout.xTitle);
    EXPECT_EQ(layout.xTitle->text, "Days since work started");
}

TEST(ChartKit, DateScalesTickOnWholeDays)
{
    Chart chart;
    chart.font = QApplication::font();
    chart.x.kind = ScaleKind::date;
    const double day = 86400;
    // The domain starts an hour into day 20000, so that day's midnight lies outside it and must
    // not get a tick.
    chart.x.domain = std::pair(20000 * day + 3600, 20010 * day);
    chart.x.desiredTicks = 5;
    chart.points = {{QPointF(20001 * day, 3), Qt::blue, 40}};
    const ChartLayout layout = layoutChart(chart, QRectF(0, 0, 500, 200));
    ASSERT_FALSE(layout.xTicks.empty());
    // A remainder of 0 means midnight: the value is a whole number of days.
    for (const Tick& tick : layout.xTicks)
        EXPECT_EQ(std::fmod(tick.value, day), 0.0);
    // Day 20001 is the first midnight inside, yet the first tick is 20002: ticks keep to the
    // step's own grid rather than starting at the first day available.
    EXPECT_GE(layout.xTicks.front().value, 20000 * day + 3600);
    // 20002 is 6 Oct 2024.
    EXPECT_EQ(layout.xTicks.front().label, "6 Oct");

    // About as many ticks as asked for over any span, decades and centuries too.
    chart.x.desiredTicks = 6;
    for (const double days : {1.0, 3.0, 40.0, 400.0, 4000.0, 25'000.0, 73'000.0, 1e7}) {
        SCOPED_TRACE(days);
        chart.x.domain = std::pair(20000 * day + 3600, (20000 + days) * day + 3600);
        const ChartLayout spanned = layoutChart(chart, QRectF(0, 0, 900, 200));
        // Short spans hold few midnights, so the lower bound is the number of days, up to 4. With
        // one day, from 01:00 to 01:00, only a single midnight lies inside. The upper bound of 7
        // is one more than the 6 asked for.
        EXPECT_GE(spanned.xTicks.size(), std::min<size_t>(size_t(days), 4));
        EXPECT_LE(spanned.xTicks.size(), 7u);
        for (const Tick& tick : spanned.xTicks)
            EXPECT_EQ(std::fmod(tick.value, day), 0.0);
    }
}

// Ticks of days carry their year, every one, once the days fall in more than
// one year, however close or far apart and whatever turns a value into its
// day (a date, weeks after a day, a band of a week); within a year they read
// "d MMM".
TEST(ChartKit, DayTicksInMoreThanOneYearCarryTheirYear)
{
    const double day = 86400;
    const double oct2024 = 20002 * day; // 6 Oct 2024
    const auto dates = [&](double from, double to, int desired) {
        Scale scale;
        scale.kind = ScaleKind::date;
        scale.domain = std::pair(from, to);
        scale.desiredTicks = desired;
        return scale;
    };
    // Weeks after 2 Sep 2031, the way a forecast's outcome is drawn.
    const auto weeksAfter = [](double to, int desired) {
        Scale scale;
        scale.domain = std::pair(0.0, to);
        scale.desiredTicks = desired;
        // Tick values may be fractions of a week, so the day is rounded: 2.5 weeks is 17.5 days
        // and becomes day 18.
        scale.day = [](double value) { return QDate(2031, 9, 2).addDays(qint64(std::round(value * 7))); };
        return scale;
    };
    const auto weekBands = [](CivilDate first, int count) {
        std::vector<CivilDate> ends;
        // Bands lie seven days apart, so 12 of them reach 77 days past the first: from 7 Aug to 23
        // Oct 2026, or from 20 Nov 2026 to 5 Feb 2027.
        for (int i = 0; i < count; ++i)
            ends.push_back(first.addingDays(7 * i));
        Scale scale;
        setDayBands(scale, ends);
        return scale;
    };
    // What counts is whether the days shown share a calendar year, not how long the span is. The
    // 363 days from 1 Jan to 30 Dec 2025 need no year, while the 15 days from 25 Dec 2024 to 9 Jan
    // 2025 do. Ticks 350 days apart, on 2 Sep 2031 and 17 Aug 2032, are less than a year apart and
    // still need it.
    const struct {
        const char* what;
        Scale scale;
        bool withYear;
        // 0 means the distance is not checked.
        int daysApart = 0; // between the first two ticks, where it matters
    } cases[] = {
        {"ten days", dates(oct2024, oct2024 + 10 * day, 6), false},
        {"all of one year", dates(20089 * day, 20452 * day, 6), false}, // 1 Jan to 30 Dec 2025
        {"across New Year, a week apart", dates(oct2024 + 70 * day, oct2024 + 110 * day, 6), true},
        {"across New Year, days apart", dates(oct2024 + 80 * day, oct2024 + 95 * day, 6), true},
        {"weeks within a year", weeksAfter(10, 5), false},
        {"ticks 350 days apart", weeksAfter(50, 1), true, 350},
        {"two years", dates(oct2024, oct2024 + 730 * day, 6), true},
        {"four years", dates(oct2024 - 3 * 364 * day, oct2024 + 364 * day, 6), true},
        {"weekly bands within a year", weekBands(CivilDate(2026, 8, 7), 12), false},
        {"weekly bands across New Year", weekBands(CivilDate(2026, 11, 20), 12), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Chart chart;
        chart.font = QApplication::font();
        chart.x = c.scale;
        // Gives each band a bar of value 1. A scale without categories gets no bars here.
        for (qsizetype i = 0; i < c.scale.categories.size(); ++i)
            chart.bars.push_back({double(i), 1, 0, Qt::blue, {}});
        const ChartLayout layout = layoutChart(chart, QRectF(0, 0, 900, 200));
        ASSERT_GE(layout.xTicks.size(), 2u);
        for (const Tick& tick : layout.xTicks) {
            // Works out the expected day from the tick's value, never from its label: through the
            // scale's own function if it has one, otherwise as days since 1970.
            const QDate shown =
                c.scale.day ? c.scale.day(tick.value) : QDate(1970, 1, 1).addDays(qint64(tick.value / day));
            // The C locale gives English month names whatever the machine's language is.
            const QString dayAndMonth =
                QString::number(shown.day()) + u' ' + QLocale::c().monthName(shown.month(), QLocale::ShortFormat);
            EXPECT_EQ(tick.label, c.withYear ? dayAndMonth + u' ' + QString::number(shown.year()) : dayAndMonth);
        }
        if (c.daysApart > 0) {
            EXPECT_EQ(c.scale.day(layout.xTicks[0].value).daysTo(c.scale.day(layout.xTicks[1].value)), c.daysApart);
        }
    }
    Chart tenDays;
    tenDays.font = QApplication::font();
    tenDays.x.kind = ScaleKind::date;
    tenDays.x.domain = std::pair(oct2024, oct2024 + 10 * day);
    // One label spelled out in full, as the loop above builds its expected texts by rule.
    EXPECT_EQ(layoutChart(tenDays, QRectF(0, 0, 900, 200)).xTicks.front().label, "6 Oct");

    // A scale of weeks whose values a function turns into days, written in its own way.
    Chart weeks;
    weeks.font = QApplication::font();
    // 104 weeks after 5 Jan 2026 is 3 Jan 2028, so the years differ and dayText is called with
    // withYear true. The 20 weeks set further down end on 25 May 2026, within one year.
    weeks.x.domain = std::pair(0.0, 104.0);
    weeks.x.day = [](double value) { return QDate(2026, 1, 5).addDays(qint64(value * 7)); };
    weeks.x.dayText = [](QDate day, bool withYear) {
        return day.toString(withYear ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("MM-dd"));
    };
    const ChartLayout layout = layoutChart(weeks, QRectF(0, 0, 900, 200));
    ASSERT_FALSE(layout.xTicks.empty());
    EXPECT_EQ(layout.xTicks.front().label, "2026-01-05");
    weeks.x.domain = std::pair(0.0, 20.0);
    EXPECT_EQ(layoutChart(weeks, QRectF(0, 0, 900, 200)).xTicks.front().label, "01-05");

    EXPECT_FALSE(daysNeedYear({}));
    // An invalid date in the list is passed over and does not count as another year.
    EXPECT_FALSE(daysNeedYear({QDate(2025, 1, 1), QDate(2025, 12, 31), QDate()}));
    // One day apart is enough when New Year lies between.
    EXPECT_TRUE(daysNeedYear({QDate(2024, 12, 31), QDate(2025, 1, 1)}));
}

TEST(ChartKit, APdfPageKeepsTheTextsAsText)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    // The check depends on an external program, so a machine without it skips the test instead of
    // failing it.
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir folder;
    const QString path = folder.filePath("chart.pdf");
    {
        // The inner block matters: the painter and then the writer are destroyed at its end, which
        // finishes the file before pdftotext opens it.
        QPdfWriter writer(path);
        // At 72 dots per inch one painter unit is one point, so the chart's rectangle is in the
        // same unit as the page size: 40 + 515 leaves 40 of the 595 points on the right.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(595, 842), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        Chart chart = weekChart();
        chart.font = QFont("DejaVu Sans", 8);
        drawChart(painter, chart, QRectF(40, 40, 515, 260));
    }
    QProcess process;
    // The dash sends the extracted text to standard output instead of a file.
    process.start(pdftotext, {path, "-"});
    ASSERT_TRUE(process.waitForFinished(10000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(text.contains("P85")) << text.toStdString();
    EXPECT_TRUE(text.contains("14 Nov")) << text.toStdString();
    EXPECT_TRUE(text.contains("w4")) << text.toStdString();
}

TEST(ChartKit, TheWidgetPaintsItsChart)
{
    ChartWidget widget;
    widget.resize(400, 200);
    widget.setChart(weekChart());
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Paints into the image without the widget being shown. The image has the widget's size, so
    // layout positions serve as pixel positions.
    widget.render(&image);
    // The area under the curve is tinted somewhere in the middle of the plot.
    const ChartLayout layout = widget.chartLayout();
    // At week 4 the curve stands at 175, so a value of 40 is well below it, and the rule at 4.5 is
    // half a week away.
    const QPoint inside(int(layout.xPosition(4)), int(layout.yPosition(40)));
    EXPECT_NE(image.pixelColor(inside), QColor(Qt::white));
}

TEST(ChartKit, TextAfterABarKeepsToOneLineInsideTheChart)
{
    Chart chart;
    chart.font = QApplication::font();
    chart.barDirection = BarDirection::horizontal;
    chart.y.kind = ScaleKind::category;
    chart.y.categories = {"ABC-1", "ABC-2", "ABC-3"};
    // The bars of 2, 5 and 10 fill a fifth, half and all of the plot's width, leaving plenty of
    // room, some room and next to none.
    chart.x.domain = std::pair(0.0, 10.0);
    const QString longTitle = QString("A title far too long to stand after its bar ").repeated(4);
    // The last field is the distance from the bar, 4 points here, which the check on the cut
    // text's left edge adds to the bar's right edge.
    const auto after = [&chart](const QString& text) {
        return Annotation{{{text, chart.font, Qt::black}}, AnnotationPlace::trailing, 4};
    };
    chart.bars = {{0, 2, 0, Qt::red, after("Short")},
                  {1, 5, 0, Qt::red, after(longTitle)},
                  {2, 10, 0, Qt::red, after("No room at all")}};
    const QRectF bounds(0, 0, 400, 160);
    const ChartLayout layout = layoutChart(chart, bounds);
    EXPECT_EQ(layout.bars[0].annotation[0].text, "Short");
    const PlacedText& cut = layout.bars[1].annotation[0];
    EXPECT_TRUE(cut.text.endsWith(QChar(0x2026))) << cut.text.toStdString();
    EXPECT_NEAR(cut.rect.left(), layout.bars[1].rect.right() + 4, 0.01);
    EXPECT_LE(cut.rect.right(), bounds.right() + 0.01);
    // A bar that fills the plot leaves its text a few points or none.
    EXPECT_LE(layout.bars[2].annotation[0].rect.right(), bounds.right() + 0.01);
    // The text keeps its entry in the list even when little or nothing of it fits, unlike a rule's
    // text, which is left out altogether.
    EXPECT_GE(layout.bars[2].annotation[0].rect.left(), layout.bars[2].rect.right());
}

TEST(ChartKit, APainterClippedToAStripDrawsTheSameThere)
{
    // A tall bar chart drawn whole and drawn through a clip of one strip agree inside the strip.
    Chart chart;
    chart.font = QApplication::font();
    chart.barDirection = BarDirection::horizontal;
    chart.y.kind = ScaleKind::category;
    for (int i = 0; i < 200; ++i) {
        chart.y.categories << QStringLiteral("T-%1").arg(i);
        chart.bars.push_back(
            {double(i), double(i % 17), 0, i % 2 ? Qt::red : Qt::blue,
             Annotation{{{QStringLiteral("Title %1").arg(i), chart.font, Qt::black}}, AnnotationPlace::trailing, 4}});
    }
    const QRect bounds(0, 0, 300, 200 * 20);
    // Both drawings share one layout, so the clip is the only difference between them.
    const ChartLayout layout = layoutChart(chart, QRectF(bounds));
    QImage whole(bounds.size(), QImage::Format_ARGB32);
    whole.fill(Qt::white);
    {
        // The painter has its own block so that it has finished with the image before the pixels
        // are read.
        QPainter painter(&whole);
        drawChart(painter, chart, layout);
    }
    const QRect strip(0, 1500, 300, 120);
    QImage clipped(bounds.size(), QImage::Format_ARGB32);
    clipped.fill(Qt::white);
    {
        QPainter painter(&clipped);
        painter.setClipRect(strip);
        drawChart(painter, chart, layout);
    }
    // Both images start out white, so whatever a clipped drawing skips inside the strip, such as a
    // bar or text crossing its edge, shows up as a difference.
    EXPECT_EQ(whole.copy(strip), clipped.copy(strip));
    EXPECT_EQ(clipped.pixelColor(150, 100), QColor(Qt::white)) << "nothing is drawn outside the clip";
}

// A rule's text over a bar keeps a halo of the background around its letters;
// without a halo colour nothing but the text is drawn there.
TEST(ChartKit, ARuleTextOverABarKeepsAHalo)
{
    Chart chart;
    chart.font = QApplication::font();
    chart.x.kind = ScaleKind::category;
    chart.x.categories = {"1", "2"};
    // Both bars rise to 8 and the rule lies at 4, so its text at the right end has to fall on the
    // second bar.
    chart.bars = {{0, 8, 0, Qt::blue, {}}, {1, 8, 0, Qt::blue, {}}};
    chart.rules.push_back({RuleDirection::horizontal,
                           4,
                           QColor("orange"),
                           1,
                           {},
                           Annotation{{{"average 4.0", chart.font, Qt::black}}, AnnotationPlace::topTrailing}});
    const QRectF bounds(0, 0, 300, 150);
    // Draws the chart with the given halo and counts the pixels of exact magenta, a colour nothing
    // else in the chart uses. Blended pixels at the letters' edges do not count. The chart is
    // captured by reference, so each call replaces the halo of the one before.
    const auto haloPixels = [&](const QColor& halo) {
        chart.textHalo = halo;
        const ChartLayout layout = layoutChart(chart, bounds);
        QImage image(bounds.size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            drawChart(painter, chart, layout);
        }
        // Rounded outwards to whole pixels. QRect's right and bottom are the last pixels inside,
        // hence the <= in the loops.
        const QRect text = layout.rules[0].annotation[0].rect.toAlignedRect();
        // Makes sure the text really lies over the bar; otherwise the count would say nothing
        // about this case.
        EXPECT_TRUE(layout.bars[1].rect.contains(layout.rules[0].annotation[0].rect.center()));
        int count = 0;
        for (int y = text.top(); y <= text.bottom(); ++y)
            for (int x = text.left(); x <= text.right(); ++x)
                count += image.pixelColor(x, y) == QColor(Qt::magenta);
        return count;
    };
    EXPECT_GT(haloPixels(Qt::magenta), 20);
    // A default QColor is invalid, which stands for no halo.
    EXPECT_EQ(haloPixels(QColor()), 0);
}

// Percentile rules close together over points that crowd their right ends,
// as on a cycle-time chart: every text stands clear of the points and of
// the other texts, and one with no room left is left out.
TEST(ChartKit, RuleTextsKeepClearOfPointsAndOfOneAnother)
{
    Chart chart;
    chart.font = QApplication::font();
    chart.x.domain = std::pair(0.0, 100.0);
    chart.y.domain = std::pair(0.0, 20.0);
    chart.topPadding = 16;
    // Finished lately, at about the percentiles' values.
    for (double x = 70; x <= 100; x += 3)
        for (double y : {9.0, 10.0, 11.0, 12.0})
            chart.points.push_back({QPointF(x, y), Qt::blue, 70});
    for (const auto& [text, value] :
         {std::pair("P50 9.0 d", 9.0), std::pair("P85 10 d", 10.4), std::pair("P95 12 d", 12.0)})
        chart.rules.push_back({RuleDirection::horizontal,
                               value,
                               Qt::red,
                               1.5,
                               {5, 4},
                               Annotation{{{text, chart.font, Qt::red}}, AnnotationPlace::topTrailing}});
    // The points fill x from 70 to 100, where the rules' texts would normally end, so the texts
    // have to move left.
    const ChartLayout layout = layoutChart(chart, QRectF(0, 0, 500, 240));

    std::vector<QRectF> points;
    for (const PointMark& point : chart.points) {
        // A point's size is the square of its diameter: 70 gives a diameter of about 8.4 and a
        // radius of about 4.2.
        const double radius = std::sqrt(point.size) / 2;
        const QPointF centre(layout.xPosition(point.point.x()), layout.yPosition(point.point.y()));
        points.emplace_back(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    }
    std::vector<QRectF> texts;
    // Compares each text with those placed before it, which covers every pair once.
    for (const PlacedRule& rule : layout.rules) {
        ASSERT_EQ(rule.annotation.size(), 1u) << "there is room left of the points";
        const QRectF& text = rule.annotation[0].rect;
        EXPECT_GE(text.left(), layout.plot.left());
        EXPECT_LE(text.right(), layout.plot.right() + 0.01);
        // Still beside its own rule: just above or just below it.
        EXPECT_LT(std::min(std::abs(text.bottom() - rule.line.y1()), std::abs(text.top() - rule.line.y1())), 2.5);
        for (const QRectF& point : points)
            EXPECT_FALSE(text.intersects(point)) << rule.annotation[0].text.toStdString();
        for (const QRectF& other : texts)
            EXPECT_FALSE(text.intersects(other)) << rule.annotation[0].text.toStdString();
        texts.push_back(text);
    }
    // Nothing in the way: the text keeps its place at the right end.
    Chart clear = chart;
    clear.points.clear();
    const ChartLayout clearLayout = layoutChart(clear, QRectF(0, 0, 500, 240));
    EXPECT_NEAR(clearLayout.rules[0].annotation[0].rect.right(), clearLayout.plot.right(), 0.01);

    // Points everywhere near the rules: no room anywhere, the texts are left out.
    Chart crowded = chart;
    // In at most 500 by 240 points, neighbours are no more than 5 points apart across and 6 down.
    // That is less than their diameter of 8.4, so they leave no gap for a text.
    crowded.points.clear();
    for (double x = 0; x <= 100; x += 1)
        for (double y = 7; y <= 15; y += 0.5)
            crowded.points.push_back({QPointF(x, y), Qt::blue, 70});
    // The rules themselves remain and lose only their texts. The loop binds to a data member of
    // the returned layout, which keeps that temporary alive until the loop ends.
    for (const PlacedRule& rule : layoutChart(crowded, QRectF(0, 0, 500, 240)).rules)
        EXPECT_TRUE(rule.annotation.empty());
}
