#pragma once

// What the benchmark programs over the core share.

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

// The most memory the process has held so far, in MiB.
inline double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A figure of /proc/self/status in KiB: "VmRSS:" the memory held now,
// "VmHWM:" the most held since the last resetPeak().
inline qint64 residentKiB(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// Starts the peak over, so that the figure after a step belongs to that step.
inline void resetPeak()
{
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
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
