// The forecasting services' speed: the project runs, the flow metrics over a
// large board and the roadmap on every core and on one, so the speed-up shows.
#include "Forecast/FlowMetrics.h"
#include "Forecast/ForecastInput.h"
#include "Forecast/RoadmapForecast.h"

#include <QString>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <thread>

#include "ColdStart.h"

namespace {

// Every history window, due day and ticket time is counted from this fixed day, so the inputs do
// not shift with the clock from one run to the next.
const CivilDate asOf(2026, 3, 2);

std::vector<PeriodCount> history()
{
    const int64_t counts[] = {4, 7, 3, 6, 5, 8, 2, 6, 5, 7, 4, 6};
    std::vector<PeriodCount> periods;
    const auto windows = ColdStart::windows(asOf, 12, 7);
    // The loop runs over the windows but indexes the counts too, so the array must hold at least
    // as many entries as windows come back. Raising the 12 above means adding counts, or the read
    // goes past the array.
    for (size_t i = 0; i < windows.size(); ++i)
        periods.push_back({windows[i], counts[i], ProvenanceTier::actual});
    return periods;
}

ForecastInput projectInput()
{
    ForecastInput input;
    input.asOf = asOf;
    input.backlog = 200;
    input.history = history();
    // Both dates fall before an average finish: the twelve counts sum to 63, or 5.25 per window of
    // 7 days, so 200 items need about 38 windows, some 267 days, against 250 and 180 here.
    input.commitment = asOf.addingDays(250);
    input.target = asOf.addingDays(180);
    return input;
}

void runWhen(benchmark::State& state)
{
    // Built before the loop, so the timing covers the run alone.
    const ForecastInput input = projectInput();
    for (auto _ : state)
        benchmark::DoNotOptimize(input.runWhen());
}
BENCHMARK(runWhen)->Unit(benchmark::kMillisecond);

void runByDate(benchmark::State& state)
{
    const ForecastInput input = projectInput();
    for (auto _ : state)
        benchmark::DoNotOptimize(input.runByDate());
}
BENCHMARK(runByDate)->Unit(benchmark::kMillisecond);

// 50,000 tickets over two years: created, most started, many finished.
std::vector<FlowTicket> largeBoard()
{
    std::vector<FlowTicket> tickets;
    // The last second boundary of the asOf day, as seconds since the epoch: the start of the day
    // after it. Creation times reach back from here.
    const double end = static_cast<double>(asOf.daysSinceEpoch() + 1) * 86400;
    // A xorshift generator with a fixed seed gives the same dates in each run; only the ids
    // differ. The seed must not be zero, since shifts and XORs would then yield zero forever.
    uint64_t state = 0x2545F4914F6CDD1DULL;
    const auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double>(state % 1'000'000) / 1'000'000.0;
    };
    for (int i = 0; i < 50'000; ++i) {
        FlowTicket ticket;
        ticket.id = QUuid::createUuid();
        ticket.reference = QStringLiteral("BIG-%1").arg(i);
        ticket.title = QStringLiteral("Ticket");
        // A draw lies from 0 to 0.999999, so 0.5 puts the creation 365 days before the end.
        ticket.createdAt = Instant(end - next() * 730 * 86400);
        if (next() < 0.8)
            ticket.startedAt = ticket.createdAt.addingSeconds(next() * 20 * 86400);
        // The started check comes first, so an unstarted ticket uses no draw here. About 0.8 * 0.7
        // = 56% of the tickets finish. Adding or reordering draws changes every ticket after that
        // point.
        if (ticket.startedAt && next() < 0.7)
            ticket.completedAt = ticket.startedAt->addingSeconds(next() * 30 * 86400);
        // Both derived fields read the two dates, so they must be set after them.
        ticket.cycleDays = cycleDaysBetween(ticket.startedAt, ticket.completedAt);
        ticket.inProgressNow = ticket.startedAt && !ticket.completedAt;
        tickets.push_back(ticket);
    }
    return tickets;
}

void cumulativeFlow26Weeks50kTickets(benchmark::State& state)
{
    const std::vector<FlowTicket> tickets = largeBoard();
    for (auto _ : state)
        benchmark::DoNotOptimize(FlowMetrics::cumulativeFlow(tickets, asOf, 26 * 7));
}
BENCHMARK(cumulativeFlow26Weeks50kTickets)->Unit(benchmark::kMillisecond);

void weeklyThroughput26Weeks50kTickets(benchmark::State& state)
{
    const std::vector<FlowTicket> tickets = largeBoard();
    for (auto _ : state)
        benchmark::DoNotOptimize(FlowMetrics::weeklyThroughput(tickets, asOf, 26));
}
BENCHMARK(weeklyThroughput26Weeks50kTickets)->Unit(benchmark::kMillisecond);

// Open epics in chains of depth 10, each waiting for the one before it, with
// mixed sizes and start offsets.
RoadmapForecastInput roadmapOf(int epicCount)
{
    RoadmapForecastInput input;
    input.asOf = asOf;
    input.history = history();
    std::vector<QUuid> ids;
    for (int i = 0; i < epicCount; ++i)
        ids.push_back(QUuid::createUuid());
    for (int i = 0; i < epicCount; ++i) {
        RoadmapEpicNode node;
        node.id = ids[static_cast<size_t>(i)];
        node.name = QStringLiteral("Epic %1").arg(i, 3, 10, QLatin1Char('0'));
        // Sizes run from 3 to 27 and repeat every 25 epics: epic 4 gets 3 + 28 % 25 = 6.
        node.open = 3 + (i * 7) % 25;
        node.startOffsetDays = (i * 5) % 40;
        node.dueDay = asOf.addingDays(60 + i * 9);
        // Epics 0, 10, 20 and so on begin a new chain, which also keeps i - 1 from going below
        // zero. Epic 9 waits for 8, while 10 waits for none.
        if (i % 10 != 0)
            node.predecessors.push_back(ids[static_cast<size_t>(i - 1)]);
        input.epics.push_back(node);
        input.milestones.push_back({QUuid::createUuid(), asOf.addingDays(30 + i), node.id, false});
    }
    return input;
}

void roadmap(benchmark::State& state)
{
    const RoadmapForecastInput input = roadmapOf(static_cast<int>(state.range(0)));
    // hardware_concurrency may return 0 when the count is unknown; the maximum then leaves one
    // thread.
    const int threads = state.range(1) == 0 ? static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))
                                            : static_cast<int>(state.range(1));
    state.counters["threads"] = threads;
    for (auto _ : state)
        benchmark::DoNotOptimize(input.run(threads));
}
// Arguments: open epics, threads (0 = every core).
BENCHMARK(roadmap)
    ->ArgNames({"epics", "threads"})
    ->Args({50, 0})
    ->Args({50, 1})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
