// The reports window and the weekly pack. Prints how long the weekly pack of
// the demo project takes, both packs end to end (seven builds, one forecast;
// target 2 s), how long qpdf takes to join those seven reports alone (target
// 50 ms), how long a click on Save PDF takes to the save panel on screen for
// every kind of the demo (target 1 s each), the same click for the delivery
// forecast of a project of 50,000 tickets, and the peak memory.

#include "App/HeapSettings.h"
#include "Board/BoardService.h"
#include "Kit/Appearance.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Reports/PDFJoin.h"
#include "Reports/ReportsSheet.h"
#include "Reports/WeeklyPackSheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

#include "BenchSupport.h"
#include "LargeStores.h"

namespace {

struct Store {
    std::unique_ptr<ModelContainer> container;
    Project* project = nullptr;
};

Store& demo()
{
    static Store* made = [] {
        auto* store = new Store;
        store->container = Persistence::makeContainer(true);
        store->project = BoardService(store->container->mainContext()).loadDemoProject(Instant::now());
        return store;
    }();
    return *made;
}

Store& large()
{
    static Store* made = [] {
        auto* store = new Store;
        store->container = Persistence::makeContainer(true);
        ModelContext& context = store->container->mainContext();
        store->project = LargeStores::addProject(context, QStringLiteral("Archive"), QStringLiteral("ARC"),
                                                 LargeStores::large(), LargeStores::addPeople(context), Instant::now());
        return store;
    }();
    return *made;
}

std::optional<QByteArray> buildPack(Store& store, ReportAudience pack)
{
    std::optional<std::optional<QByteArray>> result;
    QObject receiver;
    WeeklyPackSheet::buildPack(pack, 7, Instant::now(), store.container->mainContext(), store.project->id(),
                               ReportBranding(), ReportBuilder::makePDF, &receiver,
                               [&](ReportBuilder::BuildResult built) { result = std::move(built.pdf); });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 60'000))
        return std::nullopt;
    return *result;
}

void BM_WeeklyPackOfTheDemo(benchmark::State& state)
{
    Store& store = demo();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto client = buildPack(store, ReportAudience::customer);
        const auto internal = buildPack(store, ReportAudience::inHouse);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (!client || !internal)
            state.SkipWithError("a pack was not built");
    }
}
BENCHMARK(BM_WeeklyPackOfTheDemo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_JoinSevenReports(benchmark::State& state)
{
    Store& store = demo();
    std::vector<QByteArray> reports;
    for (ReportAudience pack : {ReportAudience::customer, ReportAudience::inHouse}) {
        for (ReportKind kind : WeeklyPackSheet::kinds(pack)) {
            std::optional<std::optional<QByteArray>> result;
            QObject receiver;
            const Instant now = Instant::now();
            ReportBuilder::makePDF(kind, ReportOptions::lastDays(7, now), *store.project,
                                   store.container->mainContext(), ReportBranding(), now, &receiver,
                                   [&](ReportBuilder::BuildResult built) { result = std::move(built.pdf); });
            if (!QTest::qWaitFor([&] { return result.has_value(); }, 60'000) || !*result) {
                state.SkipWithError("a report was not built");
                return;
            }
            reports.push_back(**result);
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(joinPDFs(reports));
}
BENCHMARK(BM_JoinSevenReports)->Unit(benchmark::kMillisecond)->Iterations(20);

// From the click on Save PDF to the save panel on screen.
void clickToPanel(benchmark::State& state, Store& store, ReportKind kind)
{
    for (auto _ : state) {
        ReportsSheet sheet(store.container->mainContext(), *store.project);
        sheet.setAttribute(Qt::WA_DeleteOnClose, false);
        sheet.show();
        sheet.select(kind);
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        sheet.saveButton()->click();
        const bool shown = QTest::qWaitFor([&] { return sheet.savePanel() && sheet.savePanel()->isVisible(); }, 60'000);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (!shown)
            state.SkipWithError("the save panel did not open");
        else
            sheet.savePanel()->reject();
    }
    state.SetLabel(title(kind).toStdString());
}

void BM_SavePdfToPanel(benchmark::State& state)
{
    clickToPanel(state, demo(), allReportKinds.at(static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_SavePdfToPanel)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_SavePdfToPanel50000(benchmark::State& state) { clickToPanel(state, large(), ReportKind::forecast); }
BENCHMARK(BM_SavePdfToPanel50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    // As in the application, whose PDFs are written with these heap settings.
    keepLargeBlocksInTheHeap();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyAppearance(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("peak memory: %.0f MiB\n", peakMegabytes());
    return 0;
}
