// The model store at full size: 50,000 tickets with 200,000 events, 20,000
// comments and 30,000 checklist items. Prints how long opening takes and how much
// memory the opened context holds, how long a save of one changed field takes,
// and how long deleting the whole project and saving takes.

#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr int ticketCount = 50'000;
// At most 4 while there are five columns, because event e leads from column e to column e + 1.
constexpr int eventsPerTicket = 4;
constexpr int commentCount = 20'000;
constexpr int checklistCount = 30'000;

// Set by main before the benchmarks run; each of them opens or copies the store at this path.
QString storePath;

// Resident and peak resident memory of this process, in megabytes.
std::pair<double, double> memoryMB()
{
    // Both labels are six characters long, so substr(6) leaves the number, and stod skips the
    // blanks before it and stops at the unit. The values are in kB: 204800 becomes 200. Where the
    // file cannot be opened, both results stay 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    double rss = 0, peak = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            rss = std::stod(line.substr(6)) / 1024.0;
        else if (line.rfind("VmHWM:", 0) == 0)
            peak = std::stod(line.substr(6)) / 1024.0;
    }
    return {rss, peak};
}

// Hands ownership of the new object to the context and returns the plain pointer, which generate
// uses to link objects to each other.
template <class T, class... Args>
T* make(ModelContext& context, Args&&... args)
{
    return context.insert(std::make_unique<T>(std::forward<Args>(args)...));
}

void generate(const QString& path)
{
    auto container = Persistence::openContainer(path);
    ModelContext& c = container->mainContext();
    const Instant start(1'700'000'000);
    Project* project = make<Project>(c, QStringLiteral("Large"), QStringLiteral("BIG"), start);
    // This project stays when the large one is deleted; its ten tickets are what the delete
    // benchmark expects to find afterwards.
    Project* small = make<Project>(c, QStringLiteral("Small"), QStringLiteral("SML"), start);
    std::vector<BoardColumn*> columns;
    const ColumnType types[] = {ColumnType::backlog, ColumnType::backlog, ColumnType::inProgress,
                                ColumnType::inProgress, ColumnType::done};
    for (int i = 0; i < 5; ++i) {
        columns.push_back(make<BoardColumn>(c, QStringLiteral("Column %1").arg(i), i, types[i], std::nullopt));
        columns.back()->setProject(project);
    }
    std::vector<Person*> people;
    for (int i = 0; i < 20; ++i)
        people.push_back(make<Person>(c, QStringLiteral("Person %1").arg(i), std::nullopt));
    std::vector<Epic*> epics;
    for (int i = 0; i < 20; ++i) {
        epics.push_back(make<Epic>(c, QStringLiteral("Epic %1").arg(i), std::nullopt, std::nullopt));
        epics.back()->setProject(project);
    }
    std::vector<Ticket*> tickets;
    tickets.reserve(ticketCount);
    for (int i = 0; i < ticketCount; ++i) {
        const Instant created = start.addingSeconds(i * 60.0);
        // Five consecutive tickets share one i / 5 and go to five different columns, so each
        // column gets 0 to 9,999 without gaps or repeats: ticket 12 goes to column 2 with the
        // value 2.
        Ticket* t = make<Ticket>(c, i + 1, QStringLiteral("Ticket number %1 with a title of usual length").arg(i),
                                 QStringLiteral("Some details that describe the work of ticket %1.").arg(i),
                                 TicketPriority::medium, i / 5, created);
        t->setProject(project);
        t->setColumn(columns[static_cast<std::size_t>(i % 5)]);
        t->setAssignee(people[static_cast<std::size_t>(i % 20)]);
        // The same remainder picks person and epic, so person 3 has exactly the tickets of epic 3.
        // As 20 is a multiple of 5, the 2,500 tickets of an epic also share one column.
        t->setEpic(epics[static_cast<std::size_t>(i % 20)]);
        t->setTags({QStringLiteral("backend"), QStringLiteral("v2")});
        // Each history walks through all five columns an hour apart, whichever column the ticket
        // is in now.
        for (int e = 0; e < eventsPerTicket; ++e)
            make<TicketEvent>(c, created.addingSeconds(e * 3600.0), columns[static_cast<std::size_t>(e)],
                              *columns[static_cast<std::size_t>(e + 1)])
                ->setTicket(t);
        tickets.push_back(t);
    }
    // 7 shares no factor with 50,000, so the comments land on 20,000 different tickets: comment
    // 7,143 wraps round to ticket 1. The step of 13 below spreads the checklist items the same
    // way, at most one to a ticket. A new ticket count should keep this property.
    for (int i = 0; i < commentCount; ++i)
        make<TicketComment>(c, QStringLiteral("A comment of a sentence or two, number %1.").arg(i), start)
            ->setTicket(tickets[static_cast<std::size_t>(i * 7 % ticketCount)]);
    for (int i = 0; i < checklistCount; ++i)
        make<ChecklistItem>(c, QStringLiteral("Step %1").arg(i), i % 3)
            ->setTicket(tickets[static_cast<std::size_t>(i * 13 % ticketCount)]);
    for (int i = 0; i < 10; ++i)
        make<Ticket>(c, i + 1, QStringLiteral("Small ticket"), QString(), TicketPriority::low, i, start)
            ->setProject(small);
    // The only save, after all objects are linked.
    c.save();
}

void BM_OpenStore(benchmark::State& state)
{
    double openedMB = 0; // the largest growth: later rounds reuse the memory of earlier ones
    for (auto _ : state) {
        // Read before the timer starts, so that reading the status file is not counted as opening.
        const auto before = memoryMB();
        QElapsedTimer timer;
        timer.start();
        auto container = Persistence::openContainer(storePath);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        // Taken while the container is still open and before the count below, so the growth is
        // that of opening alone. The container closes at the end of the round, outside the
        // measured time.
        openedMB = std::max(openedMB, memoryMB().first - before.first);
        benchmark::DoNotOptimize(container->mainContext().count<Ticket>());
    }
    state.counters["context_MB"] = openedMB;
    // The peak covers the whole life of the process, not only this benchmark.
    state.counters["peak_MB"] = memoryMB().second;
}
BENCHMARK(BM_OpenStore)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SaveOneChangedField(benchmark::State& state)
{
    auto container = Persistence::openContainer(storePath);
    ModelContext& c = container->mainContext();
    const auto tickets = c.fetch<Ticket>();
    std::size_t i = 0;
    for (auto _ : state) {
        // Raised before use, so the titles start at "Renamed 1" and none repeats within the loop;
        // each save therefore has a real change to write. The renames stay in the shared store,
        // which the delete benchmark may copy later.
        ++i;
        tickets[i % tickets.size()]->setTitle(QStringLiteral("Renamed %1").arg(i));
        c.save();
    }
}
BENCHMARK(BM_SaveOneChangedField)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_DeleteProjectOf50000TicketsAndSave(benchmark::State& state)
{
    // Each round deletes from a fresh copy, so the project is there again in the next round and
    // the generated store keeps it.
    const QString copy = storePath + QStringLiteral(".copy");
    for (auto _ : state) {
        state.PauseTiming();
        // QFile::copy does not overwrite, so a copy left by the round before must go first.
        QFile::remove(copy);
        QFile::copy(storePath, copy);
        auto container = Persistence::openContainer(copy);
        ModelContext& c = container->mainContext();
        Project* large = c.fetch<Project>([](const Project& p) { return p.key() == QStringLiteral("BIG"); }).at(0);
        state.ResumeTiming();
        // Splits the round into removal and save. The counters are overwritten each time and so
        // show the last round, while the benchmark's own time covers both steps over all rounds.
        QElapsedTimer phase;
        phase.start();
        c.remove(large);
        state.counters["remove_ms"] = static_cast<double>(phase.nsecsElapsed()) / 1e6;
        phase.restart();
        c.save();
        state.counters["save_ms"] = static_cast<double>(phase.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        if (c.count<Ticket>() != 10)
            state.SkipWithError("the project was not deleted");
        // Closed while the timing is paused, and before the next round replaces the file beneath
        // it.
        container.reset();
        state.ResumeTiming();
    }
    QFile::remove(copy);
}
BENCHMARK(BM_DeleteProjectOf50000TicketsAndSave)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

// Runs in two roles: with --generate and a path it only writes the store and exits; otherwise it
// starts itself in that role, waits, and then runs the benchmarks on the result.
int main(int argc, char** argv)
{
    // The store is generated by a process of its own, so that the memory figures
    // of opening it are not those of making it.
    if (argc == 3 && std::strcmp(argv[1], "--generate") == 0) {
        QCoreApplication app(argc, argv);
        generate(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    QCoreApplication app(argc, argv);
    // The folder is deleted with this object, so it must live until the benchmarks have finished.
    QTemporaryDir dir;
    storePath = dir.filePath(QStringLiteral("Vendrimo.store"));
    QElapsedTimer timer;
    timer.start();
    // Blocks until the child ends. A child that cannot start or crashes also gives a nonzero
    // result, so no benchmark runs on a half-made store. applicationFilePath needs the application
    // object created above.
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--generate"), storePath}) != 0) {
        std::fprintf(stderr, "generating the store failed\n");
        return 1;
    }
    std::printf("Generated %d tickets, %d events, %d comments, %d checklist items in %.1f s (%.0f MB file)\n",
                ticketCount, ticketCount * eventsPerTicket, commentCount, checklistCount,
                static_cast<double>(timer.elapsed()) / 1000.0,
                static_cast<double>(QFile(storePath).size()) / (1024.0 * 1024.0));
    std::printf(
        "Targets: open at most 1500 ms and 600 MB; one-field save at most 5 ms; project delete at most 2000 ms\n");
    std::fflush(stdout);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
