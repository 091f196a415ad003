#pragma once

// What the benchmark programs over the core share.

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

// The most memory the process has held so far, in MiB.
inline double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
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
