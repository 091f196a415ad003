// How soon a read of a chosen file ends once it is stopped, whatever phase it
// is in (target: within 300 ms). Reads at full size: an honest CSV of 167 MB
// with accents near its start (its decode, character boundaries and rows),
// CSVs of as much in one record (of letters, and of emoji, whose delimiters
// only the text's character boundaries tell), a workbook of 65,531 long entry
// names (its central directory), and a team's workbook of 99,999 rows (its
// parts and rows). Each is read once whole, then stopped at points over its
// whole length; each stop prints the share of the read done when it came and
// the milliseconds from it to the read's end, and the longest of them is the
// benchmark's figure.
#include "Formats/TicketCSV.h"
#include "Formats/TicketFileText.h"
#include "Formats/ZipArchive.h"
#include "Model/ReadControl.h"

#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "BenchSupport.h"
#include "LargeTicketFiles.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Kind {
    const char* name;
    QByteArray (*make)();
};

const Kind kinds[] = {
    {"accents.csv", [] { return LargeTicketFiles::accentedCSV(167'000'000, 1'700); }},
    {"record.csv", [] { return LargeTicketFiles::oneRecordCSV(167'000'000, QStringLiteral("x")); }},
    {"emoji.csv", [] { return LargeTicketFiles::oneRecordCSV(167'000'000, QStringLiteral("\U0001F600")); }},
    {"names.xlsx", [] { return LargeTicketFiles::longNamesWorkbook(65'531, 1'950, 10); }},
    {"rows.xlsx", [] { return ZipArchive::stored(LargeTicketFiles::teamsWorkbookParts(99'999)); }},
};

double milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

// Reads the file, stopped `after` its start when given; the time from the stop
// to the read's end, and the share done at the stop.
struct Stop {
    double fraction = 0;
    double toEnd = 0;
};

Stop readStoppedAfter(const Kind& kind, const QByteArray& bytes, Clock::duration after)
{
    ReadControl control;
    Stop stop;
    Clock::time_point stoppedAt;
    std::atomic<bool> ended = false;
    std::thread window([&] {
        const Clock::time_point due = Clock::now() + after;
        while (!ended && Clock::now() < due)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stoppedAt = Clock::now();
        stop.fraction = control.fraction();
        control.stop();
    });
    try {
        TicketFileText::rows(bytes, QString::fromLatin1(kind.name), QTimeZone::utc(), &control);
    } catch (const ReadStopped&) {
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", kind.name, error.what());
    }
    const Clock::time_point end = Clock::now();
    ended = true;
    window.join();
    stop.toEnd = std::max(0.0, milliseconds(end - stoppedAt));
    return stop;
}

void BM_ReadStoppedInEveryPhase(benchmark::State& state)
{
    const Kind& kind = kinds[state.range(0)];
    const QByteArray bytes = kind.make();
    double longest = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        ReadControl whole;
        try {
            TicketFileText::rows(bytes, QString::fromLatin1(kind.name), QTimeZone::utc(), &whole);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", kind.name, error.what());
        }
        const Clock::duration length = Clock::now() - start;
        std::fprintf(stderr, "%s: %.1f MB read whole in %.0f ms\n", kind.name, double(bytes.size()) / 1e6,
                     milliseconds(length));
        for (int tenth = 1; tenth < 10; tenth += 2) {
            const Stop stop = readStoppedAfter(kind, bytes, length * tenth / 10);
            std::fprintf(stderr, "  stopped at %2.0f%% of the read: ended %.0f ms later\n", stop.fraction * 100,
                         stop.toEnd);
            longest = std::max(longest, stop.toEnd);
        }
    }
    state.counters["longest_stop_ms"] = longest;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_ReadStoppedInEveryPhase)
    ->DenseRange(0, std::size(kinds) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
