// Backup and restore of a large store: 50,000 tickets with 250,000 column
// moves and comments in five projects. Prints the time of each step, the size
// of the file and the peak memory of the process after each step.
#include "Backup/Backup.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "BenchSupport.h"

namespace {

constexpr int projectCount = 5;
constexpr int ticketsPerProject = 10'000;
constexpr int eventsPerTicket = 3;
constexpr int commentsPerTicket = 2;

void fillStore(ModelContext& context)
{
    const Instant start(1'750'000'000);
    std::vector<Person*> people;
    for (int i = 0; i < 20; ++i)
        people.push_back(context.insert(std::make_unique<Person>(QStringLiteral("Person %1").arg(i), std::nullopt)));
    for (int p = 0; p < projectCount; ++p) {
        Project* project = context.insert(
            std::make_unique<Project>(QStringLiteral("Project %1").arg(p), QStringLiteral("P%1").arg(p), start));
        project->setNextTicketNumber(ticketsPerProject + 1);
        project->setFillerCounts({5, 4, 6, 5, 5, 3, 7, 5, 4, 6, 5, 5});
        std::vector<BoardColumn*> columns;
        const ColumnType types[] = {ColumnType::backlog, ColumnType::inProgress, ColumnType::inProgress,
                                    ColumnType::done};
        for (int c = 0; c < 4; ++c) {
            columns.push_back(context.insert(
                std::make_unique<BoardColumn>(QStringLiteral("Column %1").arg(c), c, types[c], std::nullopt)));
            columns.back()->setProject(project);
        }
        std::vector<Epic*> epics;
        for (int e = 0; e < 10; ++e) {
            epics.push_back(context.insert(
                std::make_unique<Epic>(QStringLiteral("Epic %1").arg(e), QStringLiteral("#336699"), std::nullopt)));
            epics.back()->setProject(project);
        }
        Ticket* previous = nullptr;
        for (int t = 0; t < ticketsPerProject; ++t) {
            const Instant created = start.addingSeconds(t * 600.25);
            Ticket* ticket = context.insert(
                std::make_unique<Ticket>(t + 1, QStringLiteral("Ticket %1 of the big board").arg(t),
                                         QStringLiteral("What needs doing, in a sentence or two.\nAnd a second line."),
                                         TicketPriority::medium, t, created));
            ticket->setProject(project);
            ticket->setColumn(columns[size_t(t % 4)]);
            ticket->setEpic(epics[size_t(t % 10)]);
            ticket->setAssignee(people[size_t(t % 20)]);
            ticket->setTags({QStringLiteral("backend"), QStringLiteral("q3")});
            for (int e = 0; e < eventsPerTicket; ++e) {
                TicketEvent* event = context.insert(std::make_unique<TicketEvent>(
                    created.addingSeconds(3600.5 * e), e == 0 ? nullptr : columns[size_t(e - 1)], *columns[size_t(e)]));
                event->setTicket(ticket);
            }
            for (int c = 0; c < commentsPerTicket; ++c) {
                TicketComment* comment = context.insert(std::make_unique<TicketComment>(
                    QStringLiteral("A comment of moderate length about ticket %1.").arg(t), created.addingSeconds(c)));
                comment->setTicket(ticket);
            }
            if (previous && t % 5 == 0) {
                TicketLink* link = context.insert(std::make_unique<TicketLink>(LinkKind::blockedBy, created));
                link->setSource(ticket);
                link->setTarget(previous);
            }
            previous = ticket;
        }
    }
    context.save();
}

struct Stores {
    QTemporaryDir folder;
    std::unique_ptr<ModelContainer> source;
    QByteArray backup;
};

Stores& stores()
{
    static Stores s = [] {
        Stores made;
        made.source = Persistence::openContainer(made.folder.filePath(QStringLiteral("source.store")));
        fillStore(made.source->mainContext());
        std::printf("store filled: %d tickets, %d moves and comments; peak memory %.0f MB\n",
                    projectCount * ticketsPerProject,
                    projectCount * ticketsPerProject * (eventsPerTicket + commentsPerTicket), peakMegabytes());
        return made;
    }();
    return s;
}

void BM_MakeBackup(benchmark::State& state)
{
    Stores& s = stores();
    for (auto _ : state) {
        s.backup = Backup::makeBackup(s.source->mainContext(), Instant::now());
        benchmark::DoNotOptimize(s.backup.data());
    }
    state.counters["file_MB"] = double(s.backup.size()) / 1e6;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_MakeBackup)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RestoreBackup(benchmark::State& state)
{
    Stores& s = stores();
    if (s.backup.isEmpty())
        s.backup = Backup::makeBackup(s.source->mainContext(), Instant::now());
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = Persistence::openContainer(s.folder.filePath(QStringLiteral("target%1.store").arg(round++)));
        state.ResumeTiming();
        const Backup::Report report = Backup::restoreBackup(target->mainContext(), s.backup);
        benchmark::DoNotOptimize(report.tickets);
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_RestoreBackup)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
