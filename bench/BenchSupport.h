#pragma once

// What the benchmark programs over the core share.

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

// The most memory the process has held so far, in MiB.
inline double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The resident memory of the process, now and at its highest since the last
// resetPeakMemory(), in MiB, as the kernel counts them (VmRSS and VmHWM).
struct ResidentMemory {
    double now = 0;
    double peak = 0;
};
inline ResidentMemory residentMegabytes()
{
    ResidentMemory memory;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const auto kib = [&] { return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0; };
        if (line.startsWith("VmRSS:"))
            memory.now = kib();
        else if (line.startsWith("VmHWM:"))
            memory.peak = kib();
    }
    return memory;
}

// Hands freed memory back and starts the high-water mark afresh from what the
// process holds now, so that one step's peak is not an earlier step's.
inline void resetPeakMemory()
{
    malloc_trim(0);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// Runs `step` within a benchmark's loop and returns the peak resident memory
// it reached above what the process held as it began, in MiB: the step is
// timed, the measuring is not.
template <typename Step>
double peakDuring(benchmark::State& state, Step&& step)
{
    state.PauseTiming();
    resetPeakMemory();
    const double before = residentMegabytes().now;
    state.ResumeTiming();
    step();
    state.PauseTiming();
    const double peak = residentMegabytes().peak - before;
    state.ResumeTiming();
    return peak;
}

// Runs the benchmarks the command line selects, with the application object
// the core expects.
inline int runBenchmarks(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
