// The Forecast tab. Prints, in milliseconds: the demo project's run from the
// click to the painted result (target: at most 50); the first paint of a
// project of 50,000 tickets with 1,000 logged forecasts (at most 300); one
// keystroke of a 20-character note (at most 16, and the accuracy report must
// not be worked out again while typing: the counter "accuracy" says how often
// it was); the outcome chart of 523 weeks laid out and drawn (at most 8); and
// the longest stall of the main thread while a worst-case run (almost no
// throughput, 5,000 tickets left) is under way (at most 16).
//
// The Flow tab and the scenario sheet: one data pass over 50,000 tickets at 26
// weeks (at most 50); the tab's first paint on them (at most 200); the passes
// made per saved change (1) and per paint or scroll (0); a scroll frame with
// 2,000 tickets in progress (at most 16); today and three scenarios from the
// click to the painted table (at most 80).

#include "Board/BoardService.h"
#include "Board/ColumnTemplate.h"
#include "Board/DemoProject.h"
#include "Forecast/FlowMetricsSnapshot.h"
#include "Forecast/FlowSeries.h"
#include "Forecast/FlowView.h"
#include "Forecast/ForecastService.h"
#include "Forecast/ForecastView.h"
#include "Forecast/ScenarioSheet.h"
#include "Forecast/WhenResultView.h"
#include "Kit/Appearance.h"
#include "Kit/BackgroundRun.h"
#include "Kit/ChartKit.h"
#include "Kit/ChartWidget.h"
#include "Kit/Clock.h"
#include "Model/CivilDateConversions.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int ticketCount = 50'000;
constexpr int recordCount = 1'000;

struct Store {
    QTemporaryDir folder;
    std::unique_ptr<ModelContainer> container;
    Project* demo = nullptr;
    Project* big = nullptr;
    Project* starved = nullptr;
    // Read once, as the store is made. The ticket and record dates count back from it and the
    // views get it through Clock::fixed, so data and views agree on the time however long the
    // program runs.
    Instant now = Instant::now();
};

// Made by the first benchmark that asks for it, outside that benchmark's timed loop. The
// benchmarks share one context, so projects, titles and records that one of them changes stay
// changed for those that run after it.
Store& store()
{
    static Store* made = [] {
        auto* s = new Store;
        s->container = Persistence::openContainer(s->folder.filePath("bench.store"));
        ModelContext& context = s->container->mainContext();
        BoardService service(context);
        // Off while the data is built and on again before the store is returned, so that a save
        // inside a timed loop runs with the setting on.
        context.setWaitForDisk(false);
        s->demo = DemoProject::build(service, s->now);

        const Instant created = s->now.addingSeconds(-400 * 86400.0);
        s->big = service.createProject("Big", std::nullopt, created, ColumnTemplate::standard());
        const std::vector<BoardColumn*> columns = s->big->sortedColumns();
        BoardColumn* done = columns.back();
        for (int i = 0; i < ticketCount; ++i) {
            // Three tickets in five are finished: 30,000 done and 20,000 open, the figure the
            // records below carry as their backlog.
            const bool finished = i % 5 < 3;
            // The largest i % 380 among finished tickets is 377, so the earliest start, three days
            // before that, is 380 days back and still within the 400 days of the project.
            const Instant at = finished ? s->now.addingSeconds(-double(i % 380) * 86400.0) : created;
            auto* ticket =
                context.insert(std::make_unique<Ticket>(s->big->nextTicketNumber(), QStringLiteral("Ticket %1").arg(i),
                                                        QString(), TicketPriority::medium, i, at));
            s->big->setNextTicketNumber(s->big->nextTicketNumber() + 1);
            ticket->setProject(s->big);
            ticket->setColumn(finished ? done : columns[std::size_t(i % 3)]);
            if (finished) {
                ticket->setStartedAt(at.addingSeconds(-3 * 86400.0));
                ticket->setCompletedAt(at);
            }
        }
        context.save();
        ForecastService forecasts(context);
        const CivilDate today = civilDateUTC(s->now);
        for (int i = 0; i < recordCount; ++i) {
            ForecastRecordValues values;
            values.kind = i % 3 == 0 ? ForecastKind::byDate : ForecastKind::when;
            values.runAt = s->now.addingSeconds(-double(recordCount - i) * 3600.0 * 7);
            // The division truncates toward zero, so four records in a row share a day: i = 0
            // gives 250 days back, i = 996 gives one day, and i = 997 to 999 give today.
            values.asOf = today.addingDays(-(recordCount - i) / 4);
            values.backlog = 20000;
            // Parentheses make twelve samples of 90; braces would make a list of the two numbers
            // 12 and 90. The provenance on the next line has the same length, one tier for each
            // sample.
            values.samples = QList<qint64>(12, 90);
            values.provenance = std::vector<ProvenanceTier>(12, ProvenanceTier::actual);
            // Each kind fills only its own result: counts that fall from level to level for a
            // target day, or four days, 200 to 230 days after asOf, for a "when" run.
            if (values.kind == ForecastKind::byDate) {
                values.target = values.asOf.addingDays(28);
                values.resultCounts = {400, 380, 360, 340};
                values.confidencePct = 10;
            } else {
                for (int level = 0; level < 4; ++level)
                    values.resultDays.push_back(values.asOf.addingDays(200 + level * 10));
            }
            values.note = i % 4 == 0 ? QStringLiteral("A note on run %1").arg(i) : QString();
            context.insert(std::make_unique<ForecastRecord>(values))->setProject(s->big);
        }
        context.save();

        // All 5,000 tickets go into the first column and none is ever finished, so the project has
        // no completed work of its own. The estimate set below is the only pace given for it here.
        s->starved = service.createProject("Starved", std::nullopt, s->now, ColumnTemplate::standard());
        for (int i = 0; i < 5000; ++i) {
            auto* ticket =
                context.insert(std::make_unique<Ticket>(s->starved->nextTicketNumber(), QStringLiteral("T%1").arg(i),
                                                        QString(), TicketPriority::low, i, s->now));
            s->starved->setNextTicketNumber(s->starved->nextTicketNumber() + 1);
            ticket->setProject(s->starved);
            ticket->setColumn(s->starved->sortedColumns()[0]);
        }
        context.save();
        forecasts.setColdStartEstimate(*s->starved, 0.02);
        context.setWaitForDisk(true);
        return s;
    }();
    return *made;
}

// The view is built, shown and grabbed once before the loop, so creating it and its first layout
// are not in the measured time. Each iteration then runs from the click to the grabbed picture on
// the same view.
void BM_RunClickToPaintedResult(benchmark::State& state)
{
    Store& s = store();
    ForecastView view(s.container->mainContext(), *s.demo, Clock::fixed(s.now));
    view.resize(1440, 900);
    view.show();
    view.grab();
    for (auto _ : state) {
        // A new spy for each run, connected before the click. wait() runs the event loop until the
        // next signal, for at most five seconds, and that time is part of the measurement.
        QSignalSpy ended(view.backgroundRun(), &BackgroundRun::ended);
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(view.runButton(), Qt::LeftButton);
        ended.wait(5000);
        const QPixmap picture = view.grab();
        // The library takes manual times in seconds, hence the division of the nanoseconds.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(picture.cacheKey());
    }
}
// With UseManualTime the library reports what SetIterationTime was given, so work in the loop
// outside the timer does not count. The iteration count is fixed instead of being chosen by the
// library.
BENCHMARK(BM_RunClickToPaintedResult)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The view is created inside the timed span, so every iteration pays for construction, layout and
// first painting again. It is destroyed at the end of the iteration, after the time was taken.
void BM_FirstPaint50kTickets1kRecords(benchmark::State& state)
{
    Store& s = store();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ForecastView view(s.container->mainContext(), *s.big, Clock::fixed(s.now));
        view.resize(1440, 900);
        view.show();
        // grab() renders the widget at once into a pixmap, without waiting for the window system
        // to ask for a paint.
        const QPixmap picture = view.grab();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(picture.cacheKey());
    }
}
BENCHMARK(BM_FirstPaint50kTickets1kRecords)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_NoteKeystroke(benchmark::State& state)
{
    Store& s = store();
    ForecastView view(s.container->mainContext(), *s.big, Clock::fixed(s.now));
    view.resize(1440, 900);
    view.show();
    QSignalSpy ended(view.backgroundRun(), &BackgroundRun::ended);
    view.run();
    ended.wait(10000);
    view.grab();
    // Taken after the run has ended and its result was painted, so the counter holds only the
    // accuracy reports worked out while typing.
    const int before = view.accuracyComputations();
    const QString note = QStringLiteral("twenty characters!!!");
    int typed = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The note has 20 characters and the benchmark 20 iterations, so it is typed once; the
        // remainder keeps the index valid if the count is raised.
        QTest::keyClick(view.logNoteField(), note[typed % note.size()].toLatin1());
        // repaint() paints immediately, where update() would only queue the painting and leave it
        // out of the time.
        view.repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        ++typed;
    }
    state.counters["accuracy"] = view.accuracyComputations() - before;
}
BENCHMARK(BM_NoteKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_OutcomeChart523Weeks(benchmark::State& state)
{
    WhenForecast result;
    result.asOf = CivilDate(2026, 3, 5);
    result.backlog = 5000;
    // One bin for each week from 0 to 520. As 37 and 90 share no factor, the counts pass through
    // all values from 1 to 90 in every 90 weeks: week 3 gives 1 + 111 % 90 = 22.
    for (int64_t week = 0; week <= 520; ++week) {
        HistogramBin bin;
        bin.period = week;
        bin.count = 1 + (week * 37) % 90;
        bin.band = week < 200 ? HistogramBand::p50 : week < 400 ? HistogramBand::p85 : HistogramBand::tail;
        result.histogram.push_back(bin);
    }
    result.periods = {{50, 180}, {85, 390}, {95, 470}};
    result.dates = {{50, CivilDate(2029, 8, 1)}, {85, CivilDate(2033, 7, 1)}, {95, CivilDate(2035, 3, 1)}};
    QImage image(900, 300, QImage::Format_ARGB32_Premultiplied);
    // Flipped after each iteration, so half of the 40 charts are made with it true and half with
    // it false, and the mean covers both.
    bool curve = true;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const ChartKit::Chart chart = WhenResultView::outcomeChart(result, curve);
        QPainter painter(&image);
        ChartKit::drawChart(painter, chart, QRectF(image.rect()));
        painter.end();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        curve = !curve;
    }
}
BENCHMARK(BM_OutcomeChart523Weeks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

// Measures how long the main thread goes without serving its event loop, not how long the run
// takes. A timer ticks every millisecond; while the thread is busy the tick is late, so a block of
// 12 ms shows up as a gap of about 12 ms.
void BM_WorstCaseRunLongestStall(benchmark::State& state)
{
    Store& s = store();
    ForecastView view(s.container->mainContext(), *s.starved, Clock::fixed(s.now));
    view.resize(1440, 900);
    view.show();
    view.grab();
    for (auto _ : state) {
        QSignalSpy ended(view.backgroundRun(), &BackgroundRun::ended);
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        // Started before run(), so the work run() does on this thread before it returns counts as
        // a stall too.
        sinceTick.start();
        ticker.start();
        view.run();
        ended.wait(60000);
        view.grab();
        // No tick can arrive while grab() paints, so the gap still open at this point has to be
        // compared by hand.
        longest = std::max(longest, sinceTick.nsecsElapsed());
        ticker.stop();
        state.SetIterationTime(double(longest) / 1e9);
    }
}
BENCHMARK(BM_WorstCaseRunLongestStall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_FlowDataPass50kTickets26Weeks(benchmark::State& state)
{
    Store& s = store();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // flowTickets() is called inside the timed span, so collecting the tickets counts along
        // with computing the series. No widget takes part.
        const FlowSeries series = FlowSeries::compute(flowTickets(*s.big), 26, s.now);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(series.flow.size());
    }
}
BENCHMARK(BM_FlowDataPass50kTickets26Weeks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Timed like the Forecast tab's first paint: a new view in each iteration, from its constructor to
// the grabbed picture.
void BM_FlowFirstPaint50kTickets(benchmark::State& state)
{
    Store& s = store();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        FlowView view(s.container->mainContext(), *s.big, Clock::fixed(s.now));
        view.resize(1440, 900);
        view.show();
        const QPixmap picture = view.grab();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(picture.cacheKey());
    }
}
BENCHMARK(BM_FlowFirstPaint50kTickets)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Passes over the tickets: per saved change of the project (1), per paint and
// per scroll (0), printed as counters.
void BM_FlowPassesPerChangePaintAndScroll(benchmark::State& state)
{
    Store& s = store();
    ModelContext& context = s.container->mainContext();
    FlowView view(context, *s.demo, Clock::fixed(s.now));
    view.resize(1440, 900);
    view.show();
    // Paints once beforehand, so that passes made for the first showing are not counted as caused
    // by a change or a scroll.
    view.grab();
    Ticket* ticket = s.demo->tickets()[0];
    int changes = 0, paints = 0;
    int perChange = 0, perPaint = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        int before = view.passes();
        // The added dot makes every save carry a real change. It stays in the shared demo project,
        // whose first ticket ends up ten characters longer.
        ticket->setTitle(ticket->title() + QLatin1Char('.'));
        context.save();
        // Read right after save() returns, with no event loop in between, so it counts the passes
        // made by the change and the save themselves.
        perChange += view.passes() - before;
        ++changes;
        before = view.passes();
        // Cycles through the positions 0, 200, 400 and 600, so each iteration after the first asks
        // for a different one from the last. The scroll bar limits a value beyond its range.
        view.scrollArea()->verticalScrollBar()->setValue((paints % 4) * 200);
        view.repaint();
        perPaint += view.passes() - before;
        ++paints;
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    // The cast avoids integer division: 5 passes in 10 changes must show as 0.5, not 0.
    state.counters["passes_per_change"] = double(perChange) / changes;
    state.counters["passes_per_paint_or_scroll"] = double(perPaint) / paints;
}
BENCHMARK(BM_FlowPassesPerChangePaintAndScroll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// 2,000 tickets in progress make the age chart about 68,000 points tall; one
// scroll step of the tab, painted.
void BM_FlowScrollFrame2000InProgress(benchmark::State& state)
{
    Store& s = store();
    ModelContext& context = s.container->mainContext();
    // Static, so the project is added to the shared store once, even if the library calls this
    // function several times.
    static Project* crowded = [&] {
        BoardService service(context);
        Project* project = service.createProject("Crowded", std::nullopt, s.now.addingSeconds(-300 * 86400.0),
                                                 ColumnTemplate::standard());
        BoardColumn* doing = nullptr;
        // Takes the first in-progress column in board order; the check on `doing` keeps later ones
        // from replacing it.
        for (BoardColumn* column : project->sortedColumns())
            if (column->type() == ColumnType::inProgress && !doing)
                doing = column;
        for (int i = 0; i < 2000; ++i) {
            auto* ticket = context.insert(std::make_unique<Ticket>(project->nextTicketNumber(),
                                                                   QStringLiteral("Work in progress %1").arg(i),
                                                                   QString(), TicketPriority::medium, i, s.now));
            project->setNextTicketNumber(project->nextTicketNumber() + 1);
            ticket->setProject(project);
            ticket->setColumn(doing);
            // Ages spread over 0 to 89 days, well within the 300 days the project has existed.
            ticket->setStartedAt(s.now.addingSeconds(-double(i % 90) * 86400.0));
        }
        context.save();
        return project;
    }();
    FlowView view(context, *crowded, Clock::fixed(s.now));
    view.resize(1440, 900);
    view.show();
    view.grab();
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Moves 120 further in each frame and starts again from the top once past the end.
        // std::max keeps the divisor from being zero when the page fits without scrolling.
        bar->setValue((step * 120) % std::max(1, bar->maximum()));
        const QPixmap frame = view.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        ++step;
    }
    // Reported beside the time to show how tall a chart the frames were scrolled over.
    state.counters["age_chart_height"] = view.ageChart()->height();
}
BENCHMARK(BM_FlowScrollFrame2000InProgress)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

// "Run comparison" with today and three scenarios, to the painted table.
void BM_ScenarioComparisonClickToTable(benchmark::State& state)
{
    Store& s = store();
    ScenarioSheet sheet(s.container->mainContext(), *s.demo, Clock::fixed(s.now));
    // Pressed once before the loop, so every iteration compares the same set of scenarios.
    sheet.addButton()->click();
    sheet.show();
    sheet.grab();
    for (auto _ : state) {
        QSignalSpy ended(sheet.backgroundRun(), &BackgroundRun::ended);
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(sheet.runButton(), Qt::LeftButton);
        // As with the single run, the spy is connected before the click, and the wait, here at
        // most ten seconds, is part of the time from click to picture.
        ended.wait(10000);
        const QPixmap picture = sheet.grab();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(picture.cacheKey());
    }
}
BENCHMARK(BM_ScenarioComparisonClickToTable)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

// The application object must exist before any widget, and the appearance is applied before the
// first view is painted. The store is not made here but by the first benchmark that runs, so a
// filter on the command line that selects none of them also saves building it.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    applyAppearance(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
