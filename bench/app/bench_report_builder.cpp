// Whole report builds as the reports window starts them, from the call to the
// PDF: the full project report of the demo (forecast included; target 1 s),
// and every kind on the large report project (ReportStore.h; target 1 s
// each), with the longest stall of the main thread while the build runs and
// the PDF's size (flow health target 2 MB). The forecast history page of the
// large project holds 1,000 logged forecasts (target 200 ms).

#include "App/HeapSettings.h"
#include "Board/BoardService.h"
#include "Board/DemoProject.h"
#include "Reports/ForecastHistory.h"
#include "Reports/ReportBuilder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "ReportStore.h"

namespace {

struct Build {
    double milliseconds = 0;
    double longestStall = 0; // ms the event loop went without turning
    qsizetype bytes = 0;
};

// One build through makePDF, the event loop turning while it runs.
Build build(ReportKind kind, Project& project, ModelContext& context, Instant now)
{
    QObject receiver;
    bool done = false;
    Build result;
    QElapsedTimer clock;
    QElapsedTimer sinceTurn;
    clock.start();
    sinceTurn.start();
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        result.longestStall = std::max(result.longestStall, sinceTurn.nsecsElapsed() / 1e6);
        sinceTurn.restart();
    });
    ticker.start();
    ReportBuilder::makePDF(kind, ReportOptions::lastDays(14, now), project, context, ReportBranding(), now, &receiver,
                           [&](ReportBuilder::BuildResult built) {
                               result.bytes = built.pdf ? built.pdf->size() : -1;
                               done = true;
                           });
    result.longestStall = std::max(result.longestStall, sinceTurn.nsecsElapsed() / 1e6);
    sinceTurn.restart();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    result.longestStall = std::max(result.longestStall, sinceTurn.nsecsElapsed() / 1e6);
    result.milliseconds = clock.nsecsElapsed() / 1e6;
    return result;
}

void report(benchmark::State& state, const Build& last, double worstStall)
{
    state.counters["stall ms"] = worstStall;
    state.counters["PDF kB"] = double(last.bytes) / 1e3;
}

void BM_FullReportOfTheDemo(benchmark::State& state)
{
    auto container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    BoardService service(context);
    const Instant now = Instant::now();
    Project* project = DemoProject::build(service, now);
    build(ReportKind::fullProject, *project, context, now); // the filler is drawn and saved once
    Build last;
    double stall = 0;
    for (auto _ : state) {
        last = build(ReportKind::fullProject, *project, context, now);
        stall = std::max(stall, last.longestStall);
    }
    report(state, last, stall);
}
BENCHMARK(BM_FullReportOfTheDemo)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EveryKindOfTheLargeProject(benchmark::State& state)
{
    const auto kind = allReportKinds[size_t(state.range(0))];
    state.SetLabel(rawValue(kind).toStdString());
    ReportStore::Store& store = ReportStore::store();
    ModelContext& context = store.container->mainContext();
    build(kind, *store.project, context, ReportStore::now);
    Build last;
    double stall = 0;
    for (auto _ : state) {
        last = build(kind, *store.project, context, ReportStore::now);
        stall = std::max(stall, last.longestStall);
    }
    report(state, last, stall);
}
BENCHMARK(BM_EveryKindOfTheLargeProject)->DenseRange(0, 8)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The page of 1,000 logged forecasts from the query to the PDF.
void BM_HistoryOfAThousandForecasts(benchmark::State& state)
{
    ReportStore::Store& store = ReportStore::store();
    size_t points = 0;
    for (auto _ : state) {
        points = forecastHistory(*store.project).size();
        benchmark::DoNotOptimize(ReportBuilder::render(
            ReportBuilder::frames(ReportKind::forecastHistory, ReportOptions::lastDays(14, ReportStore::now),
                                  *store.project, ReportBranding(), ReportStore::now, std::nullopt)));
    }
    state.counters["forecasts"] = double(points);
}
BENCHMARK(BM_HistoryOfAThousandForecasts)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // As in the application, whose PDFs are written with these heap settings.
    keepLargeBlocksInTheHeap();
    QTemporaryDir temporary;
    qputenv("TMPDIR", temporary.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
