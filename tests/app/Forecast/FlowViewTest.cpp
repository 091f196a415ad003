/*
 * Checks the Flow tab by building a small board, opening a FlowView on it with a fixed clock and
 * reading back its tiles, its series and the marks of its charts. FlowFixture supplies the board
 * and the helpers that add tickets with exact start and finish times. Tickets normally have to be
 * added and saved before the view is built, since the view reads the project then; the test of
 * passes changes the data afterwards on purpose. Expected day counts depend on the pinned day and
 * on ranges that include today.
 */
#include "Forecast/FlowView.h"

#include "Board/BoardService.h"
#include "Board/ColumnTemplate.h"
#include "Forecast/FlowCharts.h"
#include "Forecast/FlowSeries.h"
#include "Forecast/Tile.h"
#include "Kit/Appearance.h"
#include "Kit/Chance.h"
#include "Kit/ChartWidget.h"
#include "Kit/Clock.h"
#include "Kit/ViewHelpers.h"
#include "Model/CivilDateConversions.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr CivilDate today{2026, 3, 5};
constexpr double day = 86'400;

// An empty board of three columns; today is pinned at noon UTC on 5 Mar 2026.
struct FlowFixture {
    // The initialisers run in the order in which the members are declared, so the container has to
    // stay ahead of the context and the context ahead of the service. The body can already use
    // `created`, because the default member initialisers have run by then. The column pointers
    // rely on sortedColumns() keeping the order given here.
    FlowFixture() : container(Persistence::makeContainer(true)), context(container->mainContext()), service(context)
    {
        project = service.createProject(QStringLiteral("Flow"), QStringLiteral("FLO"), created,
                                        {{QStringLiteral("Backlog"), ColumnType::backlog, std::nullopt},
                                         {QStringLiteral("Doing"), ColumnType::inProgress, std::nullopt},
                                         {QStringLiteral("Done"), ColumnType::done, std::nullopt}});
        const auto columns = project->sortedColumns();
        backlog = columns[0];
        doing = columns[1];
        done = columns[2];
    }

    // Sets both times after the ticket is created, so they replace whatever the service recorded
    // for the column; passing nullopt clears a time. Saves at once, so a view built next sees the
    // finished state.
    Ticket* add(const QString& title, BoardColumn* column, std::optional<Instant> started,
                std::optional<Instant> completed)
    {
        Ticket* ticket = service.createTicket(*project, title, QString(), TicketPriority::medium, column, nullptr,
                                              std::nullopt, {}, created);
        ticket->setStartedAt(started);
        ticket->setCompletedAt(completed);
        context.save();
        return ticket;
    }
    // Finished `days` after it started, at `finished`.
    Ticket* finished(const QString& title, Instant finished, double days)
    {
        // A negative `days` puts the start after the finish, which the percentile test uses for
        // one of its tickets.
        return add(title, done, finished.addingSeconds(-days * day), finished);
    }
    Ticket* inProgress(const QString& title, double ageDays)
    {
        return add(title, doing, now.addingSeconds(-ageDays * day), std::nullopt);
    }

    Clock clock() const { return Clock::fixed(now); }

    std::unique_ptr<ModelContainer> container;
    ModelContext& context;
    BoardService service;
    Instant now = utcMidnight(today).addingSeconds(12 * 3600);
    // Well before the longest range, which starts 181 days back, so no window in these tests
    // reaches past the start of the project.
    Instant created = utcMidnight(today.addingDays(-400));
    Project* project = nullptr;
    BoardColumn* backlog = nullptr;
    BoardColumn* doing = nullptr;
    BoardColumn* done = nullptr;
};

// One line per tile in the order shown, so a single comparison covers title, value and detail, and
// a failure prints all of them.
QStringList tileTexts(const FlowView& view)
{
    QStringList texts;
    for (const Tile* tile : view.tiles())
        texts << tile->titleText() + " | " + tile->valueText() + " | " + tile->detailText();
    return texts;
}

// Adds up the weekly bars. Compared with the number of cycle points, it shows that both count the
// same finished tickets.
int64_t barTotal(const FlowView& view)
{
    int64_t total = 0;
    for (const WeekThroughput& week : view.series().throughput)
        total += week.count;
    return total;
}

} // namespace

TEST(FlowView, AnEmptyProjectShowsZerosDashesAndTheEmptyTexts)
{
    FlowFixture f;
    FlowView view(f.context, *f.project, f.clock());
    view.resize(1000, 800);
    view.show();
    // With nothing finished there are no percentiles, so the two cycle tiles show a dash, while
    // throughput is a true zero and keeps its number.
    EXPECT_EQ(tileTexts(view),
              QStringList({"Throughput | 0.0 | tickets per week", "Median cycle time | – | P50",
                           "85% finish within | – | P85 cycle time", "In progress | 0 | nothing started"}));
    EXPECT_TRUE(view.cycleEmptyText()->isVisible());
    EXPECT_FALSE(view.cycleChart()->isVisible());
    EXPECT_EQ(view.cycleEmptyText()->text(), "No tickets finished in this range.");
    EXPECT_TRUE(view.ageEmptyText()->isVisible());
    EXPECT_FALSE(view.ageChart()->isVisible());
    EXPECT_EQ(view.ageEmptyText()->text(), "Nothing is in progress.");

    // Twelve empty bars under an average rule of 0.0; every day of the flow still there.
    const ChartKit::Chart& throughput = view.throughputChart()->chart();
    EXPECT_EQ(throughput.bars.size(), 12u);
    ASSERT_EQ(throughput.rules.size(), 1u);
    EXPECT_EQ(throughput.rules[0].annotation->lines[0].text, "average 0.0");
    // Twelve weeks of seven days, which also shows that 12 weeks is the range the tab opens with.
    EXPECT_EQ(view.series().flow.size(), 84u);
    EXPECT_TRUE(view.flowChart()->isVisible());
}

// A range of n weeks includes today, so it starts 7 * n - 1 days back: 7 * 26 - 1 = 181. For each
// range one ticket finishes exactly at that first midnight and one a minute earlier, which pins
// down the edge of the window.
TEST(FlowView, TheRangeSetsBarsCycleWindowAndFlowDays)
{
    FlowFixture f;
    // The oldest window of 26 weeks starts 181 days before today; of 12, 83; of 8, 55.
    for (int daysBack : {181, 83, 55}) {
        const Instant first = utcMidnight(today.addingDays(-daysBack));
        f.finished(QStringLiteral("At %1").arg(daysBack), first, 2);
        f.finished(QStringLiteral("Before %1").arg(daysBack), first.addingSeconds(-60), 2);
    }
    FlowView view(f.context, *f.project, f.clock());

    struct Case {
        int64_t weeks;
        std::size_t bars;
        int startDaysBack;
        std::size_t flowDays;
        std::size_t cyclePoints; // finished at or after the first window's midnight
        int64_t oldestBar;
    };
    // The 26-week window misses only the ticket a minute before its start, so 5 of 6 remain; 12
    // weeks keep 3 and 8 weeks keep 1. The 12 comes last because it is the opening range, and
    // after 8 the click is a real change.
    for (const Case& c : {Case{26, 26, 181, 182, 5, 1}, Case{8, 8, 55, 56, 1, 1}, Case{12, 12, 83, 84, 3, 1}}) {
        SCOPED_TRACE(c.weeks);
        QTest::mouseClick(view.rangeButton(c.weeks), Qt::LeftButton);
        EXPECT_EQ(view.weeks(), c.weeks);
        EXPECT_TRUE(view.rangeButton(c.weeks)->isChecked());
        EXPECT_EQ(view.throughputChart()->chart().bars.size(), c.bars);
        EXPECT_EQ(view.series().start, utcMidnight(today.addingDays(-c.startDaysBack)));
        EXPECT_EQ(view.series().flow.size(), c.flowDays);
        EXPECT_EQ(view.series().cycleTimes.size(), c.cyclePoints);
        EXPECT_EQ(view.cycleChart()->chart().points.size(), c.cyclePoints);
        // The ticket at the first midnight is in the oldest bar; the one a minute earlier in none.
        EXPECT_EQ(view.series().throughput.front().count, c.oldestBar);
        EXPECT_EQ(barTotal(view), int64_t(c.cyclePoints));
    }
}

// Covers a finished and an unfinished ticket, since they reach the tab by different ways: one
// through the bars and cycle points, the other through the ages and the in-progress tile. Both
// would count if they were not archived.
TEST(FlowView, ArchivedTicketsAppearNowhere)
{
    FlowFixture f;
    Ticket* archived = f.finished("Archived", f.now.addingSeconds(-3 * day), 4);
    archived->setArchivedAt(f.now.addingSeconds(-day));
    Ticket* archivedDoing = f.inProgress("Archived in progress", 3);
    archivedDoing->setArchivedAt(f.now.addingSeconds(-day));
    f.context.save();
    FlowView view(f.context, *f.project, f.clock());
    EXPECT_EQ(barTotal(view), 0);
    EXPECT_TRUE(view.series().cycleTimes.empty());
    EXPECT_TRUE(view.series().ages.empty());
    EXPECT_EQ(view.series().flow.back().total(), 0);
    EXPECT_EQ(view.tiles()[3]->valueText(), "0");
}

// The percentiles interpolate between neighbours in the sorted list. With 17 values P85 stands at
// 0.85 * 16 = 13.6, so it is 12.0 + 0.6 * (15.2 - 12.0) = 13.92. The ticket of -0.75 days counts
// as well: without it the throughput would be 16 / 12, shown as 1.3 and not 1.4.
TEST(FlowView, TilesReadTheLinearPercentilesOfTheRange)
{
    FlowFixture f;
    // Golden values from tools/cycle_time_summary_golden.py: P50 4.125, P85 13.92.
    const double days[] = {3.25, 0.5,  12.0, 7.75, 1.0 / 3.0, 2.0, 2.0, 19.5, 4.125, -0.75, 6.0, 0.041666666666666664,
                           9.9,  15.2, 3.25, 28.0, 5.5};
    int n = 0;
    for (double value : days) {
        ++n;
        // An hour apart, so all of them finish within the last day and fall in the range.
        f.finished(QStringLiteral("T%1").arg(n), f.now.addingSeconds(-double(n) * 3600), value);
    }
    f.inProgress("Young", 2);
    f.inProgress("Old", 12.6);
    FlowView view(f.context, *f.project, f.clock());
    ASSERT_TRUE(view.series().summary);
    EXPECT_NEAR(view.series().summary->p50, 4.125, 1e-9);
    EXPECT_NEAR(view.series().summary->p85, 13.92, 1e-9);
    EXPECT_NEAR(view.series().summary->p95, 21.2, 1e-9);
    // 17 tickets over 12 weeks.
    EXPECT_EQ(tileTexts(view),
              QStringList({"Throughput | 1.4 | tickets per week", "Median cycle time | 4.1 d | P50",
                           "85% finish within | 14 d | P85 cycle time", "In progress | 2 | oldest 13 d"}));

    // The percentile rules of the cycle chart and the P85 rule of the age chart.
    QStringList rules;
    for (const ChartKit::RuleMark& rule : view.cycleChart()->chart().rules)
        rules << rule.annotation->lines[0].text;
    EXPECT_EQ(rules, QStringList({"P50 4.1 d", "P85 14 d", "P95 21 d"}));
    ASSERT_EQ(view.ageChart()->chart().rules.size(), 1u);
    EXPECT_EQ(view.ageChart()->chart().rules[0].annotation->lines[0].text, "P85 cycle time 14 d");
    EXPECT_EQ(view.ageChart()->chart().rules[0].annotation->place, ChartKit::AnnotationPlace::topLeading);
}

// The choice between one decimal and none is made before rounding. So 9.96 is still below ten and
// becomes "10.0 d", while exactly 10 becomes "10 d".
TEST(FlowView, DaysTextKeepsADecimalBelowTenOnTheUnroundedValue)
{
    FlowFixture f;
    struct Case {
        double age;
        const char* detail;
    };
    for (const Case& c : {Case{9.94, "oldest 9.9 d"}, Case{9.96, "oldest 10.0 d"}, Case{10, "oldest 10 d"},
                          Case{12.6, "oldest 13 d"}, Case{0, "oldest 0.0 d"}}) {
        SCOPED_TRACE(c.age);
        Ticket* ticket = f.inProgress("Aged", c.age);
        FlowView view(f.context, *f.project, f.clock());
        EXPECT_EQ(view.tiles()[3]->detailText(), c.detail);
        // The tile shows the oldest ticket, so each one has to go before the next case; otherwise
        // the last case, age 0, would still read "oldest 13 d".
        f.context.remove(ticket);
        f.context.save();
    }
}

// Red needs an age above the P85: at a P85 of 10, an age of 10 is still orange. Orange already
// applies at 7.5 but not at 7. Without a P85 there is nothing to judge against, and the accent
// colour is used at any age.
TEST(FlowView, AgeBarsAreColouredAgainstTheP85AndTheChartGrowsWithThem)
{
    struct Colour {
        double age;
        QColor colour;
    };
    const QColor red = colourOf(NamedColour::red), orange = colourOf(NamedColour::orange);
    for (const Colour& c : {Colour{10.5, red}, Colour{10, orange}, Colour{7.5, orange}, Colour{7, accentColour()}}) {
        SCOPED_TRACE(c.age);
        EXPECT_EQ(ageColour(c.age, 10.0), c.colour);
        EXPECT_EQ(ageColour(c.age, std::nullopt), accentColour());
    }
    // One to three rows share the same height, so a short list does not squash the chart; the two
    // bars below therefore give 162 as well.
    for (auto [rows, height] : {std::pair(1, 162), std::pair(2, 162), std::pair(3, 162), std::pair(10, 400)})
        EXPECT_EQ(ageChartHeight(std::size_t(rows)), height) << rows;

    // Without a finished ticket in the range every bar takes the accent colour and no rule is drawn.
    FlowFixture f;
    f.inProgress("A long-running <b>ticket</b>", 30);
    f.inProgress("Fresh", 1);
    FlowView view(f.context, *f.project, f.clock());
    const ChartKit::Chart& chart = view.ageChart()->chart();
    ASSERT_EQ(chart.bars.size(), 2u);
    EXPECT_TRUE(chart.rules.empty());
    for (const ChartKit::BarMark& bar : chart.bars)
        EXPECT_EQ(bar.colour, accentColour());
    EXPECT_EQ(chart.y.categories, QStringList({"FLO-1", "FLO-2"}));
    // Titles go through as plain text at the trailing end of each bar.
    EXPECT_EQ(chart.bars[0].annotation->lines[0].text, "A long-running <b>ticket</b>");
    EXPECT_EQ(chart.bars[0].annotation->place, ChartKit::AnnotationPlace::trailing);
    EXPECT_EQ(view.ageChart()->height(), 162);
}

// passes() counts how often the tab works out its figures. The exact counts matter: a higher one
// means needless work on a repaint or on a save elsewhere, a lower one means the tab shows old
// figures.
TEST(FlowView, OnePassPerChangeOfTheProjectNoneForPaintingOrOtherProjects)
{
    FlowFixture f;
    // Added before the view exists, so the saves made here are not among the passes counted.
    Ticket* ticket = f.add("Moving", f.backlog, std::nullopt, std::nullopt);
    Project* other =
        f.service.createProject(QStringLiteral("Other"), std::nullopt, f.created, ColumnTemplate::standard());
    FlowView view(f.context, *f.project, f.clock());
    view.resize(1000, 800);
    view.show();
    EXPECT_EQ(view.passes(), 1);

    view.repaint();
    view.scrollArea()->verticalScrollBar()->setValue(300);
    QApplication::processEvents();
    EXPECT_EQ(view.passes(), 1);

    f.service.createTicket(*other, "Elsewhere", QString(), TicketPriority::medium, nullptr, nullptr, std::nullopt, {},
                           f.now);
    EXPECT_EQ(view.passes(), 1);

    // A move to In Progress is saved once, and the tab follows it.
    f.service.moveTicket(*ticket, *f.doing, std::nullopt, f.now);
    EXPECT_EQ(view.passes(), 2);
    EXPECT_EQ(view.tiles()[3]->valueText(), "1");

    // The second click picks the range that is already chosen, so the two clicks add one pass and
    // not two.
    QTest::mouseClick(view.rangeButton(26), Qt::LeftButton);
    QTest::mouseClick(view.rangeButton(26), Qt::LeftButton);
    EXPECT_EQ(view.passes(), 3);
}

TEST(FlowView, TheAverageTextStandsClearOfTheBars)
{
    FlowFixture f;
    // A busy last week over quiet ones: the last bar rises through the
    // average line where its text would stand.
    for (int i = 0; i < 5; ++i)
        f.finished(QStringLiteral("Late %1").arg(i), f.now.addingSeconds(-day), 2);
    // With the five late ones this makes 7 tickets in 12 weeks, an average of about 0.6, so the
    // last bar of 5 stands far above the line.
    f.finished(QStringLiteral("Early"), f.now.addingSeconds(-30 * day), 2);
    f.finished(QStringLiteral("Earlier"), f.now.addingSeconds(-50 * day), 2);
    FlowView view(f.context, *f.project, f.clock());
    view.show();
    for (int width : {1000, 820, 640}) {
        SCOPED_TRACE(width);
        view.resize(width, 800);
        // Lets the resize take effect before the layout is read.
        QApplication::processEvents();
        const ChartKit::ChartLayout& layout = view.throughputChart()->chartLayout();
        ASSERT_EQ(layout.rules.size(), 1u);
        ASSERT_EQ(layout.rules[0].annotation.size(), 1u) << "the average keeps its text";
        const QRectF text = layout.rules[0].annotation[0].rect;
        // The text has to stay inside the plot as well, so it cannot dodge the bars by running off
        // an edge. The 0.01 allows for rounding in the sum of position and width.
        EXPECT_TRUE(text.left() >= layout.plot.left() && text.right() <= layout.plot.right() + 0.01);
        for (const ChartKit::PlacedBar& bar : layout.bars)
            EXPECT_FALSE(text.intersects(bar.rect));
    }
}
