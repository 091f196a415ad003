// The forecast engine's speed: a whole forecast (10,000 simulations of 520
// weeks, 5.2 million bounded draws) on every core and on one, and a single
// bounded draw, with numpy's vectorised version of the same forecast beside
// them when numpy is present.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "MonteCarlo.h"
#include "PCG64.h"
#include "TaskPool.h"

// Times runForecast under different thread counts, run sizes and sample lists, then prints a
// summary that sets the medians beside their targets. The timing functions are registered through
// the BENCHMARK macros, and main runs them with a MedianReporter, which prints the usual table and
// also stores each median under its function's name. Only after that run does main look up three
// of the medians, convert their units and start the Python script for the comparison. A function
// that main looks up must therefore keep its name and its repetitions, as the median is taken over
// those.
extern char** environ;

namespace {

// Twelve values, a count repeated by hand elsewhere: the bound in BM_NextBounded and the labels
// main prints, backlog 30 included, have to change with these constants.
const std::vector<double> benchmarkSamples{5, 3, 0, 7, 4, 6, 5, 5, 8, 2, 4, 6};
constexpr int64_t benchmarkBacklog = 30;
// One iteration of BM_NextBounded makes 65,536 draws, so main divides its median by this: 98,304
// ns would be 1.5 ns per draw.
constexpr int drawsPerBatch = 1 << 16;

void runBenchmarkForecast(benchmark::State& state, const SimulationPlan& plan)
{
    for (auto _ : state) {
        ForecastResult result = runForecast(plan, benchmarkSamples, benchmarkBacklog);
        benchmark::DoNotOptimize(result.p50);
    }
    // An item is one draw, so an iteration counts 10,000 x 520 = 5,200,000 of them. This fits only
    // while the call above leaves both counts at their defaults.
    state.SetItemsProcessed(state.iterations() * defaultIterations * defaultMaxPeriods);
}

void BM_RunForecast(benchmark::State& state) { runBenchmarkForecast(state, {}); }
BENCHMARK(BM_RunForecast)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

void BM_RunForecastOneThread(benchmark::State& state) { runBenchmarkForecast(state, {.threads = 1}); }
BENCHMARK(BM_RunForecastOneThread)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

void BM_RunForecastThreads(benchmark::State& state)
{
    runBenchmarkForecast(state, {.threads = static_cast<int>(state.range(0))});
}
BENCHMARK(BM_RunForecastThreads)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Smaller runs of a year each, on every thread (0) and on one: the smallest
// should stay on one thread, the others gain from spreading.
void BM_RunForecastSmall(benchmark::State& state)
{
    // The first argument is the number of simulations, the second the thread count; ArgsProduct
    // pairs them into 4 x 2 = 8 runs.
    const SimulationPlan plan{.threads = static_cast<int>(state.range(1))};
    for (auto _ : state) {
        ForecastResult result = runForecast(plan, benchmarkSamples, benchmarkBacklog, state.range(0), 52);
        benchmark::DoNotOptimize(result.p50);
    }
}
BENCHMARK(BM_RunForecastSmall)
    ->ArgsProduct({{1000, 2500, 5000, 10000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Three million samples: a bounded draw is rejected every two thousand or
// so, and nearly every part of a run starts later than first guessed.
void BM_RunForecastLongSampleList(benchmark::State& state)
{
    std::vector<double> samples(3000000);
    // Gives 0, 7, 14, 21, 5 and so on: the same list on every run, with the values 0 to 22 equally
    // often to within one.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<double>((i * 7919) % 23);
    const SimulationPlan plan{.threads = static_cast<int>(state.range(0))};
    for (auto _ : state) {
        ForecastResult result = runForecast(plan, samples, 3000, defaultIterations, defaultMaxPeriods, 707);
        benchmark::DoNotOptimize(result.p50);
    }
}
BENCHMARK(BM_RunForecastLongSampleList)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_RunForecastWithHorizon(benchmark::State& state)
{
    for (auto _ : state) {
        ForecastResult result =
            runForecast(benchmarkSamples, benchmarkBacklog, defaultIterations, defaultMaxPeriods, std::nullopt, 26);
        benchmark::DoNotOptimize(result.p50);
    }
}
BENCHMARK(BM_RunForecastWithHorizon)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RunForecastFractional(benchmark::State& state)
{
    // Scaled before the loop, so that only the forecast is timed.
    const std::vector<double> scaled = applyThroughputMultiplier(benchmarkSamples, 10);
    for (auto _ : state) {
        ForecastResult result = runForecast(scaled, benchmarkBacklog);
        benchmark::DoNotOptimize(result.p50);
    }
}
BENCHMARK(BM_RunForecastFractional)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_NextBounded(benchmark::State& state)
{
    // Built once outside the loop, so the draws run on from batch to batch.
    PCG64 generator(42);
    for (auto _ : state) {
        for (int i = 0; i < drawsPerBatch; ++i) {
            int64_t draw = generator.nextBounded(12);
            // Without this the compiler could drop draws whose values nobody reads.
            benchmark::DoNotOptimize(draw);
        }
    }
    state.SetItemsProcessed(state.iterations() * drawsPerBatch);
}
BENCHMARK(BM_NextBounded)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

// Keeps the median of every benchmark, in nanoseconds per iteration.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The function name leaves out arguments and repetitions, so main can look up plain names;
        // runs that differ only in arguments share one entry, and the last one reported stays.
        // Dividing by the unit's multiplier gives seconds: 1.5 ms becomes 0.0015 s, stored as
        // 1,500,000 ns.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        ConsoleReporter::ReportRuns(runs);
    }
};

// The median milliseconds of numpy's vectorised forecast, or a negative value
// without numpy. Started without a shell, its output read through a pipe.
double numpyMilliseconds()
{
    const std::string script = std::string(VENDRIMO_TOOLS_DIR) + "/numpy_forecast_time.py";
    if (access("/usr/bin/python3", X_OK) != 0 || access(script.c_str(), R_OK) != 0)
        return -1;
    int output[2];
    if (pipe(output) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string python = "/usr/bin/python3";
    char* arguments[] = {python.data(), const_cast<char*>(script.c_str()), nullptr};
    pid_t child = 0;
    // Returns an error number, not -1 with errno; zero means the child was started.
    const int spawned = posix_spawn(&child, python.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go before reading: while it is open, read never
    // reports the end of the output and the loop below would hang.
    close(output[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = read(output[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(output[0]);
    int status = 0;
    // Waits only after the output is drained, since a child blocked on a full pipe would never
    // exit. A failed spawn skips waitpid, as there is no child to wait for.
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    try {
        // Reads the leading number and ignores what follows, such as a newline; output that starts
        // with no number throws and ends as -1.
        return std::stod(text);
    } catch (...) {
        return -1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Takes the benchmark library's own flags out of argv, so it has to come before the run.
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Medians are stored in nanoseconds, hence 1e6 for milliseconds. A name with no stored median
    // reads as 0.
    const double forecastMs = reporter.medians["BM_RunForecast"] / 1e6;
    const double oneThreadMs = reporter.medians["BM_RunForecastOneThread"] / 1e6;
    const double drawNs = reporter.medians["BM_NextBounded"] / drawsPerBatch;
    std::printf("\nrunForecast, 12 samples, backlog 30, 10,000 x 520, on %d threads: median %.2f ms "
                "(target at most 1.5 ms on 8)\n",
                TaskPool::shared().threadCount(), forecastMs);
    std::printf("the same on one thread: median %.2f ms (%.1f times the all-thread time)\n", oneThreadMs,
                oneThreadMs / forecastMs);
    std::printf("nextBounded(12): %.2f ns per draw (target at most 2 ns)\n", drawNs);
    const double numpy = numpyMilliseconds();
    if (numpy > 0)
        std::printf("numpy, integers(0, 12, size=(10000, 520)) and cumulative sums: median %.2f ms, "
                    "%.1f times the engine's all-thread time, %.1f times its one-thread time\n",
                    numpy, numpy / forecastMs, numpy / oneThreadMs);
    else
        std::printf("numpy: not available (/usr/bin/python3 with numpy), no comparison\n");
    // The targets are only printed: missing one does not change the exit status.
    return 0;
}
