// A chosen ticket file of 25,000 tickets, each with a description of 1,000
// characters, read as the import window reads it, on a worker thread, while
// the window's thread keeps taking and giving back small blocks: once on a
// whole heap, once on a heap that the window's thread has cut into a million
// free blocks. Prints how long each read takes (target: the cut heap within
// 1.5 times the whole one) and the longest the window's thread waited for one
// block meanwhile (target: at most 50 ms).

#include "App/HeapSettings.h"
#include "Formats/TicketXLSX.h"
#include "Import/TicketFileRead.h"
#include "Model/ReadControl.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "LargeTicketFiles.h"

namespace {

QString ticketFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString name = dir.filePath(QStringLiteral("tickets.csv"));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(TicketXLSX::csv(LargeTicketFiles::ownExport(25'000, 1'000), QTimeZone(0)).toUtf8()) < 0)
            std::abort();
        return name;
    }();
    return path;
}

// A million free blocks between blocks still held, too large for the
// allocator's quick lists, so that each stays a free block of its own.
class CutHeap {
public:
    CutHeap()
    {
        constexpr std::size_t count = 2'000'000;
        m_held.reserve(count / 2);
        std::vector<void*> freed;
        freed.reserve(count / 2);
        for (std::size_t n = 0; n < count; ++n)
            (n % 2 ? m_held : freed).push_back(std::malloc(144));
        for (void* block : freed)
            std::free(block);
    }
    ~CutHeap()
    {
        for (void* block : m_held)
            std::free(block);
    }
    CutHeap(const CutHeap&) = delete;
    CutHeap& operator=(const CutHeap&) = delete;

private:
    std::vector<void*> m_held;
};

void BM_ReadBesideTheWindow(benchmark::State& state)
{
    const QString path = ticketFile();
    std::unique_ptr<CutHeap> cut;
    if (state.range(0) == 1)
        cut = std::make_unique<CutHeap>();
    double longestWait = 0;
    for (auto _ : state) {
        ReadControl control;
        std::atomic<bool> done = false;
        QElapsedTimer clock;
        clock.start();
        std::thread reading([&] {
            const TicketFileRead read = TicketFileRead::read(path, QTimeZone(0), control);
            if (!read.parsed)
                std::abort();
            done = true;
        });
        // The window's thread, taking and giving back as it paints.
        while (!done) {
            QElapsedTimer wait;
            wait.start();
            void* block = std::malloc(200);
            benchmark::DoNotOptimize(block);
            std::free(block);
            longestWait = std::max(longestWait, double(wait.nsecsElapsed()) / 1e6);
        }
        reading.join();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["longest wait ms"] = longestWait;
}
BENCHMARK(BM_ReadBesideTheWindow)
    ->ArgName("cut heap")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The heap as the application sets it.
    keepLargeBlocksInTheHeap();
    return runBenchmarks(argc, argv);
}
