// The roadmap: 200 dated epics and 20 milestones spread over ten years (and
// over fifty), from construction to the first paint (target at most 200 ms)
// and one scroll frame at each zoom (at most 16 ms); the forecast signature of
// 300 epics over 50,000 tickets (at most 5 ms, once per model change); a
// change of the signature to the canvas repainted with the new bands, 50 open
// epics simulated (at most 400 ms); and ten changes in two seconds, with the
// runs started and delivered and the processor time they took.

#include "Board/BoardService.h"
#include "Board/ColumnTemplate.h"
#include "Kit/Appearance.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Planning/RoadmapCanvas.h"
#include "Planning/RoadmapSummary.h"
#include "Planning/RoadmapView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>

#include "LargeStores.h"

namespace {

// SetIterationTime takes seconds, so the nanoseconds of the timer are divided by 1e9.
double elapsedSeconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

// User and system time added together. RUSAGE_SELF covers every thread of the process, so work
// done away from the main thread counts too. The figure is a running total, and only the
// difference of two readings means anything.
double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The raw pointers refer to objects created in the container's main context and are not owned
// here, so they hold only as long as the container does. The epics stand in the order they were
// made, and callers pick them by index.
struct Roadmap {
    std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    Project* project = nullptr;
    std::vector<Epic*> epics;
};

// `epicCount` epics dated one after another over `years`, every third waiting
// for the one before it, `openEpics` of them with open tickets; 20 milestones;
// twelve weeks of finished work.
std::unique_ptr<Roadmap> makeRoadmap(int epicCount, int years, int openEpics)
{
    auto roadmap = std::make_unique<Roadmap>();
    ModelContext& context = roadmap->container->mainContext();
    BoardService service(context);
    const Instant now = Instant::now();
    // The project starts 200 days back, well before the oldest finished ticket below, which is
    // dated 11 weeks, or 77 days, ago.
    roadmap->project =
        service.createProject("Roadmap", std::nullopt, now.addingSeconds(-200 * 86400.0), ColumnTemplate::standard());
    Project& project = *roadmap->project;
    const std::vector<BoardColumn*> columns = project.sortedColumns();
    BoardColumn* done = columns.back();
    // Six tickets a week in the last column, dated 0 to 11 weeks back: 72 in all.
    for (int week = 0; week < 12; ++week)
        for (int i = 0; i < 6; ++i)
            service.createTicket(project, QStringLiteral("Done %1").arg(i), QString(), TicketPriority::medium, done,
                                 nullptr, std::nullopt, {}, now.addingSeconds(-7.0 * 86400 * week));
    // A quarter of the span lies in the past. With 200 epics over ten years the span is 3650 days,
    // so epic 0 starts 912.5 days ago, each later one 18.25 days after the one before, and epic 50
    // starts now. Each lasts 45 days, so neighbours overlap there; over fifty years the step is
    // 91.25 days and they do not.
    const double spanDays = 365.0 * years;
    for (int i = 0; i < epicCount; ++i) {
        const Instant start = now.addingSeconds((spanDays * i / epicCount - spanDays / 4) * 86400.0);
        const Instant due = start.addingSeconds(45 * 86400.0);
        Epic* epic =
            service.createEpic(project, QStringLiteral("Epic %1 with a name of some length").arg(i), std::nullopt, due);
        // The creating call was given only a due date, so the start is passed here. Epics 0, 4, 8
        // and so on get none, which leaves the view a mix of epics with and without a start.
        service.updateEpic(*epic, epic->name(), QString(), i % 4 ? std::optional(start) : std::nullopt, due,
                           std::nullopt);
        // The new epic joins the list only at the end of this pass, so back() is still the one
        // before it: epic 3 is tied to epic 2, epic 6 to epic 5. Epic 0 has no predecessor, hence
        // the second test.
        if (i % 3 == 0 && i > 0)
            service.addEpicDependency(*epic, *roadmap->epics.back(), now);
        // An open epic gets two tickets in each of the first two columns, so the template must
        // supply at least two. The other epics get all four in the last column.
        for (int t = 0; t < 4; ++t) {
            BoardColumn* column = i < openEpics ? columns[std::size_t(t % 2)] : done;
            service.createTicket(project, QStringLiteral("Work %1").arg(t), QString(), TicketPriority::medium, column,
                                 epic, std::nullopt, {}, now);
        }
        roadmap->epics.push_back(epic);
    }
    // The milestones use the same span and offset as the epics. The index is whole-number
    // division: with 200 epics milestone 3 takes epic 30, with 50 it takes epic 7, and the last
    // takes 190 or 47, inside the list either way.
    for (int m = 0; m < 20; ++m)
        service.createMilestone(project, QStringLiteral("Milestone %1").arg(m),
                                now.addingSeconds((spanDays * m / 20 - spanDays / 4) * 86400.0),
                                roadmap->epics[std::size_t(m * epicCount / 20)], QString());
    return roadmap;
}

// One store for each span, built on first use and then shared by the benchmarks that ask for the
// same number of years. Those only look at it; the ones that add tickets keep stores of their own,
// so the sizes measured here do not drift. No epic has open tickets.
Roadmap& roadmap(int years)
{
    static std::map<int, std::unique_ptr<Roadmap>> made;
    auto& entry = made[years];
    if (!entry)
        entry = makeRoadmap(200, years, 0);
    return *entry;
}

// Forecast results need a turning event loop to arrive, so this keeps handling events, in slices
// of at most 5 ms, until the view reports no run. The last pass handles what the final delivery
// left in the queue.
void settle(RoadmapView& view)
{
    while (view.isForecasting())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
}

void BM_RoadmapFirstPaint(benchmark::State& state)
{
    Roadmap& r = roadmap(int(state.range(0)));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        RoadmapView view(r.container->mainContext(), *r.project, [](Epic&) {});
        view.resize(1440, 900);
        view.show();
        const QPixmap picture = view.grab();
        // The time is taken before settling, so the wait for the forecast stays out of the first
        // paint. Settling afterwards keeps a run of this view from overlapping the next iteration.
        state.SetIterationTime(elapsedSeconds(timer));
        benchmark::DoNotOptimize(picture.cacheKey());
        settle(view);
    }
}
BENCHMARK(BM_RoadmapFirstPaint)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// One step of 120 points sideways and 54 down, to the repainted canvas.
void BM_RoadmapScrollFrame(benchmark::State& state)
{
    Roadmap& r = roadmap(int(state.range(0)));
    RoadmapView view(r.container->mainContext(), *r.project, [](Epic&) {});
    view.resize(1440, 900);
    view.show();
    settle(view);
    view.setZoom(static_cast<RoadmapZoom>(state.range(1)));
    QScrollBar* across = view.canvasScrollArea()->horizontalScrollBar();
    QScrollBar* down = view.canvasScrollArea()->verticalScrollBar();
    QWidget* viewport = view.canvasScrollArea()->viewport();
    int step = 0;
    for (auto _ : state) {
        ++step;
        QElapsedTimer timer;
        timer.start();
        // The remainder wraps the position round to the start once it passes the end: with a
        // maximum of 1000, step 8 goes to 960 and step 9 to 80. The lower limit of 1 avoids a
        // division by zero when there is nothing to scroll.
        across->setValue((step * 120) % std::max(1, across->maximum()));
        down->setValue((step * 54) % std::max(1, down->maximum()));
        viewport->repaint();
        state.SetIterationTime(elapsedSeconds(timer));
    }
    state.counters["canvasWidth"] = view.canvas()->width();
    state.counters["rowsPainted"] = view.canvas()->rowsPainted();
}
BENCHMARK(BM_RoadmapScrollFrame)
    ->ArgsProduct({{10, 50}, {int(RoadmapZoom::weeks), int(RoadmapZoom::months), int(RoadmapZoom::quarters)}})
    ->ArgNames({"years", "zoom"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(100);

// 300 epics over the 50,000 tickets of the large store.
void BM_RoadmapSignature(benchmark::State& state)
{
    static const auto large = [] {
        auto made = Persistence::makeContainer(true);
        ModelContext& context = made->mainContext();
        BoardService service(context);
        std::vector<Person*> people{service.createPerson("Ann Lee"), service.createPerson("Bo Chan")};
        Project* project =
            LargeStores::addProject(context, "Large", "LRG", LargeStores::large(), people, Instant::now());
        std::vector<Epic*> epics;
        for (int i = 0; i < 300; ++i)
            epics.push_back(service.createEpic(*project, QStringLiteral("Roadmap epic %1").arg(i), std::nullopt,
                                               Instant::now().addingSeconds(i * 86400.0)));
        // Tickets are dealt out in turn. With 50,000 of them, the first 200 epics get 167 each and
        // the other 100 get 166.
        int i = 0;
        for (Ticket* ticket : project->tickets())
            ticket->setEpic(epics[std::size_t(i++) % epics.size()]);
        context.save();
        // The container is returned with the project because the project lives in it.
        return std::pair{std::move(made), project};
    }();
    for (auto _ : state)
        benchmark::DoNotOptimize(roadmapForecastSignature(*large.second));
}
BENCHMARK(BM_RoadmapSignature)->Unit(benchmark::kMillisecond)->Iterations(20);

// A ticket added to one of 50 open epics, to the canvas repainted with the
// bands of the new forecast.
void BM_SignatureChangeToPaintedBands(benchmark::State& state)
{
    static std::unique_ptr<Roadmap> r = makeRoadmap(50, 2, 50);
    RoadmapView view(r->container->mainContext(), *r->project, [](Epic&) {});
    view.resize(1440, 900);
    view.show();
    settle(view);
    BoardService service(r->container->mainContext());
    BoardColumn* backlog = r->project->sortedColumns().front();
    std::size_t i = 0;
    for (auto _ : state) {
        // The index is read here and advanced in the title, so each pass takes the next epic,
        // wrapping after the last.
        Epic* epic = r->epics[i % r->epics.size()];
        const QString title = QStringLiteral("More %1").arg(i++);
        QElapsedTimer timer;
        timer.start();
        service.createTicket(*r->project, title, QString(), TicketPriority::medium, backlog, epic, std::nullopt, {},
                             Instant::now());
        // Inside the timed stretch on purpose: the wait for the new forecast is part of what is
        // measured.
        settle(view);
        view.canvasScrollArea()->viewport()->repaint();
        state.SetIterationTime(elapsedSeconds(timer));
    }
}
BENCHMARK(BM_SignatureChangeToPaintedBands)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Ten edits 200 ms apart: how many runs that starts and delivers, and what it costs.
void BM_TenChangesInTwoSeconds(benchmark::State& state)
{
    static std::unique_ptr<Roadmap> r = makeRoadmap(50, 2, 50);
    BoardService service(r->container->mainContext());
    BoardColumn* backlog = r->project->sortedColumns().front();
    for (auto _ : state) {
        RoadmapView view(r->container->mainContext(), *r->project, [](Epic&) {});
        view.resize(1440, 900);
        view.show();
        settle(view);
        // The view has already run its opening forecast, so the counts are taken as differences
        // from here.
        const int startedBefore = view.runsStarted();
        const int deliveredBefore = view.runsDelivered();
        const double cpu = processorSeconds();
        QElapsedTimer timer;
        timer.start();
        for (int change = 0; change < 10; ++change) {
            service.createTicket(*r->project, QStringLiteral("Edit %1").arg(change), QString(), TicketPriority::medium,
                                 backlog, r->epics[std::size_t(change)], std::nullopt, {}, Instant::now());
            QElapsedTimer pause;
            pause.start();
            // Handling events instead of sleeping lets runs start and deliver between edits. Ten
            // pauses make the reported time at least two seconds, and the processor time includes
            // this polling.
            while (pause.elapsed() < 200)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        settle(view);
        state.SetIterationTime(elapsedSeconds(timer));
        state.counters["runsStarted"] = view.runsStarted() - startedBefore;
        state.counters["runsDelivered"] = view.runsDelivered() - deliveredBefore;
        state.counters["cpuSeconds"] = processorSeconds() - cpu;
    }
}
BENCHMARK(BM_TenChangesInTwoSeconds)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyAppearance(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
