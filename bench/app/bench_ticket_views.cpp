// The List, Calendar and Archived modes on projects of 5,000 and 50,000
// tickets, in a store on disk. Prints, each from the action to the repainted
// view: the list built, sorted by Title and painted (target at 5,000: 300 ms),
// a header click (150 ms), a search keystroke in the list (50 ms); a calendar
// month over tickets that all have due days (200 ms) and a step to the next
// month (100 ms); the archive of that many archived tickets (300 ms).

#include "App/ProjectWindow.h"
#include "Board/ArchivedView.h"
#include "Board/BoardService.h"
#include "Board/CalendarView.h"
#include "Board/ColumnTemplate.h"
#include "Board/TicketListView.h"
#include "Board/TicketTable.h"
#include "Kit/Appearance.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

// The order of the first two members matters: members are destroyed in reverse, so the container
// goes before the temporary folder that holds its file is removed. The project pointers don't own
// anything and are of use only while the container lives.
struct Store {
    QTemporaryDir folder;
    std::unique_ptr<ModelContainer> container;
    Project* active = nullptr;   // every ticket open, each with a due day
    Project* archived = nullptr; // every ticket archived
};

// Titles with numbers and shared words, as real boards have; people, epics,
// iterations and due days two months either side of now.
void fill(BoardService& service, Project& project, int count, const std::vector<Person*>& people, bool archive,
          Instant now)
{
    ModelContext& context = service.context();
    std::vector<Epic*> epics;
    for (int i = 0; i < 8; ++i)
        epics.push_back(service.createEpic(project, QStringLiteral("Epic %1").arg(i), std::nullopt, std::nullopt));
    const std::vector<BoardColumn*> columns = project.sortedColumns();
    static const char* words[] = {"Checkout", "Search", "Login", "Report", "Sync", "Export", "Profile"};
    for (int n = 0; n < count; ++n) {
        // Both words depend on n % 49 and the step on n % 97, so titles repeat after 49 * 97 =
        // 4,753 tickets and even the smaller store has some equal ones for the sort. Ticket 10 is
        // "Report step 10 of the search flow".
        const QString title = QStringLiteral("%1 step %2 of the %3 flow")
                                  .arg(QLatin1String(words[n % 7]))
                                  .arg(n % 97)
                                  .arg(QString::fromLatin1(words[(n / 7) % 7]).toLower());
        // The number is read here and moved on just below, so each ticket takes its own. With five
        // columns, n / 5 counts up by one within a column: n = 2, 7 and 12 share a column and get
        // 0, 1 and 2.
        auto* ticket = context.insert(
            std::make_unique<Ticket>(project.nextTicketNumber(), title, QString(), TicketPriority(n % 4), n / 5, now));
        project.setNextTicketNumber(project.nextTicketNumber() + 1);
        ticket->setProject(&project);
        ticket->setColumn(columns[std::size_t(n) % columns.size()]);
        ticket->setEpic(epics[std::size_t(n) % epics.size()]);
        // Tickets whose n divides by 3 stay unassigned. With the six people from store(), n % 6 is
        // then 1, 2, 4 or 5 for the others, so the first and fourth person get no tickets.
        if (n % 3)
            ticket->setAssignee(people[std::size_t(n) % people.size()]);
        // Day offsets run from -60 to +59 and repeat every 120 tickets: n = 0 is due 60 days
        // before now, n = 119 is due 59 days and 23 hours after it.
        ticket->setDueDate(now.addingSeconds(((n % 120) - 60) * 86400.0 + (n % 24) * 3600.0));
        if (n % 5 == 1)
            ticket->setStartedAt(now.addingSeconds(-86400.0 * (n % 30)));
        // Each ticket is archived a minute before the previous one, so all the times differ and
        // ticket 0 is the latest. At 50,000 tickets they reach back almost 35 days.
        if (archive)
            ticket->setArchivedAt(now.addingSeconds(-60.0 * n));
    }
    // One save covers the whole project, rather than one for each ticket.
    context.save();
}

// The first call for a count builds the store, and later calls return the same one. Benchmarks
// call this ahead of their timed loops, so building stays out of the results. As the store is
// shared, a benchmark that changed tickets would change what later ones measure.
Store& store(int count)
{
    static std::map<int, std::unique_ptr<Store>> stores;
    // A new count gets a null entry here, filled in below. Map entries don't move when others are
    // added, so references returned earlier stay valid.
    auto& made = stores[count];
    if (!made) {
        made = std::make_unique<Store>();
        made->container = Persistence::openContainer(made->folder.filePath("bench.store"));
        BoardService service(made->container->mainContext());
        const Instant now = Instant::now();
        std::vector<Person*> people;
        for (const char* name : {"Ann Lee", "bo Chan", "Cleo Diaz", "Dev Rao", "eli Moss", "Fay Wu"}) {
            const QString unique = QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(count);
            people.push_back(service.createPerson(unique));
        }
        made->active = service.createProject("Active", std::nullopt, now, ColumnTemplate::standard());
        fill(service, *made->active, count, people, false, now);
        made->archived = service.createProject("Archived", std::nullopt, now, ColumnTemplate::standard());
        fill(service, *made->archived, count, people, true, now);
    }
    return *made;
}

// Seconds, the unit SetIterationTime() expects.
double elapsedSeconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

void BM_ListSortedByTitle(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TicketListView list(s.container->mainContext(), *s.active, {});
        list.resize(1440, 800);
        // The click comes before show(), so the first paint already has the sorted rows.
        list.table()->clickHeader(1);
        list.show();
        list.repaint();
        // The time is taken while the list still exists, so its destruction isn't counted.
        state.SetIterationTime(elapsedSeconds(timer));
    }
}
// Arg() is the ticket count read through state.range(0). With UseManualTime() the reported time is
// the one each iteration hands over.
BENCHMARK(BM_ListSortedByTitle)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_ListHeaderClick(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    TicketListView list(s.container->mainContext(), *s.active, {});
    list.resize(1440, 800);
    list.show();
    list.repaint();
    // Title, Assignee, Due, Priority: texts and numbers in turn.
    const int columns[] = {1, 4, 7, 3};
    std::size_t step = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Twelve iterations go through the four columns three times, and no click lands on the
        // same column as the one before it.
        list.table()->clickHeader(columns[step++ % 4]);
        list.repaint();
        state.SetIterationTime(elapsedSeconds(timer));
    }
}
BENCHMARK(BM_ListHeaderClick)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);

void BM_ListSearchKeystroke(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    ProjectWindow window(s.container->mainContext(), *s.active);
    window.resize(1440, 900);
    // Set before show(), so that the first paint, outside the timing, is already in this mode.
    window.setViewMode(ProjectViewMode::list);
    window.show();
    window.repaint();
    const QStringList texts{QStringLiteral("s"), QStringLiteral("st"), QStringLiteral("ste"), QStringLiteral("st")};
    std::size_t step = 0;
    for (auto _ : state) {
        TicketFilter filter;
        // The texts grow and shrink by a letter, then start over, so each differs from the last.
        // All of them occur in every title, through the word "step".
        filter.text = texts[qsizetype(step++ % 4)];
        QElapsedTimer timer;
        timer.start();
        window.setFilter(filter);
        window.repaint();
        state.SetIterationTime(elapsedSeconds(timer));
    }
}
BENCHMARK(BM_ListSearchKeystroke)
    ->Arg(5'000)
    ->Arg(50'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(12);

void BM_CalendarMonth(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // A new view for each iteration, so its construction is part of the time; BM_CalendarStep
        // keeps one view and times the step alone.
        CalendarView calendar(s.container->mainContext(), *s.active, {});
        calendar.resize(1440, 800);
        calendar.show();
        calendar.repaint();
        state.SetIterationTime(elapsedSeconds(timer));
    }
}
BENCHMARK(BM_CalendarMonth)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_CalendarStep(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    CalendarView calendar(s.container->mainContext(), *s.active, {});
    calendar.resize(1440, 800);
    calendar.show();
    calendar.repaint();
    int direction = 1;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        calendar.step(direction);
        calendar.repaint();
        state.SetIterationTime(elapsedSeconds(timer));
        // Steps alternate forward and back, so the view stays within the months that have due
        // tickets. Ten steps one way would leave them behind, as the last due day is under 60 days
        // ahead.
        direction = -direction;
    }
}
BENCHMARK(BM_CalendarStep)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_Archive(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ArchivedView archive(s.container->mainContext(), *s.archived, {});
        archive.resize(1440, 800);
        archive.show();
        archive.repaint();
        state.SetIterationTime(elapsedSeconds(timer));
    }
}
BENCHMARK(BM_Archive)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the QApplication is constructed, which is when Qt picks its platform
    // plugin. Offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyAppearance(app);
    benchmark::Initialize(&argc, argv);
    // Stores and widgets are first made in here, by the benchmark functions, so the application
    // and its appearance have to be set up by now.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
