// Loading the demo project into a store on disk, as the main window does: some
// three hundred operations inside one, saved once at its end. Prints the time of one load into a
// fresh store and into a store that already holds demo projects (people reused).

#include "Board/BoardService.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

#include "BenchSupport.h"

namespace {

void BM_LoadDemoIntoFreshStore(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        auto container = Persistence::openContainer(dir.filePath(QStringLiteral("Vendrimo.store")));
        BoardService service(container->mainContext());
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(service.loadDemoProject(Instant::now()));
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_LoadDemoIntoFreshStore)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadDemoAgain(benchmark::State& state)
{
    QTemporaryDir dir;
    auto container = Persistence::openContainer(dir.filePath(QStringLiteral("Vendrimo.store")));
    BoardService service(container->mainContext());
    service.loadDemoProject(Instant::now());
    for (auto _ : state)
        benchmark::DoNotOptimize(service.loadDemoProject(Instant::now()));
}
BENCHMARK(BM_LoadDemoAgain)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_LoadDemoInMemory(benchmark::State& state)
{
    for (auto _ : state) {
        auto container = Persistence::makeContainer(true);
        BoardService service(container->mainContext());
        benchmark::DoNotOptimize(service.loadDemoProject(Instant::now()));
    }
}
BENCHMARK(BM_LoadDemoInMemory)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    std::printf("Target: loading the demo project into a store on disk at most 1000 ms\n");
    return runBenchmarks(argc, argv);
}
