// The project window on a project of 5,000 tickets, in a store on disk.
// Prints how long the window takes from construction to its first complete
// paint (targets: at most 500 ms), how long a card drop takes from the drop to
// the redrawn window, the move and its save included (at most 50 ms), and how
// long a column of 5,000 cards takes to scroll a page and redraw, and how long a
// letter typed into the search takes to narrow all five columns.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "Kit/Appearance.h"
#include "Board/BoardService.h"
#include "Board/ColumnTemplate.h"
#include "Board/ColumnView.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Board/ProjectWindow.h"
#include "Board/ProjectWindowBoard.h"
#include "Board/TicketCard.h"

namespace {

constexpr int ticketCount = 5'000;

struct Store {
    QTemporaryDir folder;
    std::unique_ptr<ModelContainer> container;
    Project* spread = nullptr; // the tickets over five columns
    Project* single = nullptr; // all tickets in one column
};

// Tickets with what cards show: epics, assignees, due days, checklists, tags,
// titles of one to three lines.
void fill(BoardService& service, Project& project, const std::vector<BoardColumn*>& columns,
          const std::vector<int>& shares, const std::vector<Person*>& people, Instant now)
{
    ModelContext& context = service.context();
    std::vector<Epic*> epics;
    for (int i = 0; i < 7; ++i)
        epics.push_back(service.createEpic(project, QStringLiteral("Epic %1").arg(i), std::nullopt, std::nullopt));
    int number = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        for (int i = 0; i < shares[c]; ++i, ++number) {
            const QString title = number % 5 == 0
                ? QStringLiteral("A longer ticket title that needs two or even three lines on its card, number %1")
                      .arg(number)
                : QStringLiteral("Ticket %1").arg(number);
            auto* ticket = context.insert(std::make_unique<Ticket>(project.nextTicketNumber(), title, QString(),
                                                                   TicketPriority(number % 4), i, now));
            project.setNextTicketNumber(project.nextTicketNumber() + 1);
            ticket->setProject(&project);
            ticket->setColumn(columns[c]);
            if (number % 3 == 0)
                ticket->setEpic(epics[static_cast<std::size_t>(number) % epics.size()]);
            if (number % 2 == 0)
                ticket->setAssignee(people[static_cast<std::size_t>(number) % people.size()]);
            if (number % 4 == 0)
                ticket->setDueDate(now.addingSeconds((number % 60 - 30) * 86400.0));
            if (number % 6 == 0)
                ticket->setTags({ QStringLiteral("tag%1").arg(number % 9) });
            if (number % 7 == 0) {
                auto* item = context.insert(std::make_unique<ChecklistItem>(QStringLiteral("Step"), 0));
                item->setTicket(ticket);
            }
        }
    }
    context.save();
}

Store& store()
{
    static Store* made = [] {
        auto* s = new Store;
        s->container = Persistence::openContainer(s->folder.filePath("bench.store"));
        BoardService service(s->container->mainContext());
        const Instant now = Instant::now();
        std::vector<Person*> people;
        for (const char* name : { "Ann Lee", "Bo Chan", "Cleo Diaz", "Dev Rao", "Eli Moss", "Fay Wu" })
            people.push_back(service.createPerson(name));
        s->spread = service.createProject("Spread", std::nullopt, now, ColumnTemplate::standard());
        fill(service, *s->spread, s->spread->sortedColumns(), { 2000, 1000, 500, 300, 1200 }, people, now);
        s->single = service.createProject("Single", std::nullopt, now, ColumnTemplate::standard());
        fill(service, *s->single, { s->single->sortedColumns()[0] }, { ticketCount }, people, now);
        return s;
    }();
    return *made;
}

void firstPaint(benchmark::State& state, Project* Store::*which)
{
    Store& s = store();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ProjectWindow window(s.container->mainContext(), *(s.*which));
        window.resize(1440, 900);
        window.show();
        const QPixmap picture = window.grab();
        benchmark::DoNotOptimize(picture.cacheKey());
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}

void BM_FirstPaintFiveColumns(benchmark::State& state) { firstPaint(state, &Store::spread); }
BENCHMARK(BM_FirstPaintFiveColumns)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_FirstPaintOneColumn(benchmark::State& state) { firstPaint(state, &Store::single); }
BENCHMARK(BM_FirstPaintOneColumn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// A card dropped on a card of the next column and back again, each time from
// the drop to the repainted window.
void BM_DropAndRedraw(benchmark::State& state)
{
    Store& s = store();
    ProjectWindow window(s.container->mainContext(), *s.spread);
    window.resize(1440, 900);
    window.show();
    window.grab();
    const std::vector<BoardColumn*> columns = s.spread->sortedColumns();
    ColumnView* backlog = window.board()->columnView(columns[0]);
    ColumnView* todo = window.board()->columnView(columns[1]);
    bool there = true;
    for (auto _ : state) {
        ColumnView* target = there ? todo : backlog;
        ColumnView* source = there ? backlog : todo;
        Ticket* moved = source->cards().front();
        Ticket* onto = target->cards()[1];
        QElapsedTimer timer;
        timer.start();
        const bool accepted = target->drop({ TicketDragItem { moved->id() } }, onto);
        window.repaint();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (!accepted)
            state.SkipWithError("the drop was refused");
        there = !there;
    }
}
BENCHMARK(BM_DropAndRedraw)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

// A letter typed into the search field with every card of 5,000 searched, to
// the repainted board.
void BM_SearchKeystroke(benchmark::State& state)
{
    Store& s = store();
    ProjectWindow window(s.container->mainContext(), *s.spread);
    window.resize(1440, 900);
    window.show();
    window.grab();
    const QStringList texts { QStringLiteral("t"), QStringLiteral("ti"), QStringLiteral("tic"), QStringLiteral("ti") };
    std::size_t step = 0;
    for (auto _ : state) {
        TicketFilter filter;
        filter.text = texts[static_cast<qsizetype>(step++ % 4)];
        QElapsedTimer timer;
        timer.start();
        window.setFilter(filter);
        window.repaint();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// A page down a column of 5,000 cards and its repaint.
void BM_ScrollAPage(benchmark::State& state)
{
    Store& s = store();
    ProjectWindow window(s.container->mainContext(), *s.single);
    window.resize(1440, 900);
    window.show();
    window.grab();
    ColumnView* column = window.board()->columnViews().front();
    std::size_t index = 0;
    for (auto _ : state) {
        index = (index + 6) % column->cards().size();
        QElapsedTimer timer;
        timer.start();
        column->showCard(column->cards()[index]);
        column->repaint();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_ScrollAPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyAppearance(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
