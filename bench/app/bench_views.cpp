// The project window on a project of 5,000 tickets, in a store on disk.
// Prints how long the window takes from construction to its first complete
// paint (targets: at most 500 ms), how long a card drop takes from the drop to
// the redrawn window, the move and its save included (at most 50 ms), and how
// long a column of 5,000 cards takes to scroll a page and redraw, and how long a
// letter typed into the search takes to narrow all five columns.
//
// Then the same at 50,000 tickets (48,000 of them in Done, with their history,
// comments and checklists), in a store generated on the first run: launch to
// the board on screen with the store's opening (at most 1 s), switching to that
// project (300 ms) and back to a small one (100 ms), a typed letter on screen
// (16 ms), also at a quick typist's pace, and the board filtered after the
// last one (100 ms), a drop into and
// out of the top of Done (100 ms), the filter bar made and refilled after a
// ticket's title or tags change; and switching between 30 projects of 2,000
// tickets (100 ms). Last, every mode of the large project from its shortcut
// to the painted window (300 ms), first visit and later ones, and back to
// the board (150 ms).

#include "App/MainWindow.h"
#include "App/ProjectWindow.h"
#include "App/RootView.h"
#include "Board/BoardService.h"
#include "Board/ColumnTemplate.h"
#include "Board/ColumnView.h"
#include "Board/FilterBar.h"
#include "Board/ProjectWindowBoard.h"
#include "Board/TicketCard.h"
#include "Kit/Appearance.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

#include "LargeStores.h"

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
            const QString title =
                number % 5 == 0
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
                ticket->setTags({QStringLiteral("tag%1").arg(number % 9)});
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
        for (const char* name : {"Ann Lee", "Bo Chan", "Cleo Diaz", "Dev Rao", "Eli Moss", "Fay Wu"})
            people.push_back(service.createPerson(name));
        s->spread = service.createProject("Spread", std::nullopt, now, ColumnTemplate::standard());
        fill(service, *s->spread, s->spread->sortedColumns(), {2000, 1000, 500, 300, 1200}, people, now);
        s->single = service.createProject("Single", std::nullopt, now, ColumnTemplate::standard());
        fill(service, *s->single, {s->single->sortedColumns()[0]}, {ticketCount}, people, now);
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
        const bool accepted = target->drop({TicketDragItem{moved->id()}}, onto);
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
    const QStringList texts{QStringLiteral("t"), QStringLiteral("ti"), QStringLiteral("tic"), QStringLiteral("ti")};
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

// ---------------------------------------------------------------------------
// 50,000 tickets, and 30 projects of 2,000

using LargeStores::largeStorePath;
using LargeStores::teamsStorePath;

Project* projectNamed(ModelContext& context, const QString& name)
{
    const std::vector<Project*> found = context.fetch<Project>([&](const Project& p) { return p.name() == name; });
    return found.empty() ? nullptr : found.front();
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// From the store's opening to the main window's first complete paint with the
// large board selected.
void BM_Large_Launch(benchmark::State& state)
{
    const QString path = largeStorePath();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto container = Persistence::openContainer(path);
        const double opened = timer.nsecsElapsed() / 1e6;
        auto window = std::make_unique<MainWindow>(container->mainContext());
        window->resize(1440, 900);
        window->show();
        const QPixmap picture = window->grab();
        benchmark::DoNotOptimize(picture.cacheKey());
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        state.counters["store_ms"] = opened;
        window.reset();
        settle();
    }
}
BENCHMARK(BM_Large_Launch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

struct OpenLarge {
    std::unique_ptr<ModelContainer> container = Persistence::openContainer(largeStorePath());
    ModelContext& context = container->mainContext();
    Project* large = projectNamed(context, QStringLiteral("Archive"));
    Project* small = projectNamed(context, QStringLiteral("Side project"));
};

OpenLarge& openLarge()
{
    static OpenLarge* opened = new OpenLarge;
    return *opened;
}

// Selecting a project in the sidebar, to the repainted window; `to` is timed,
// `from` is where each switch starts.
void switchBetween(benchmark::State& state, ModelContext& context, Project* from, Project* to)
{
    MainWindow window(context);
    window.resize(1440, 900);
    window.show();
    window.rootView()->select(from);
    window.grab();
    settle();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        window.rootView()->select(to);
        window.repaint();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        settle();
        window.rootView()->select(from);
        window.repaint();
        settle();
    }
}

void BM_Large_SwitchToLarge(benchmark::State& state)
{
    OpenLarge& s = openLarge();
    switchBetween(state, s.context, s.small, s.large);
}
BENCHMARK(BM_Large_SwitchToLarge)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_Large_SwitchBackToSmall(benchmark::State& state)
{
    OpenLarge& s = openLarge();
    switchBetween(state, s.context, s.large, s.small);
}
BENCHMARK(BM_Large_SwitchBackToSmall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

qsizetype shownCards(ProjectWindow& window)
{
    qsizetype count = 0;
    for (ColumnView* column : window.board()->columnViews())
        count += static_cast<qsizetype>(column->cards().size());
    return count;
}

void typeLetter(QLineEdit* field, QChar letter)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (letter.toLatin1() - 'a'), Qt::NoModifier, QString(letter));
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (letter.toLatin1() - 'a'), Qt::NoModifier, QString(letter));
    QCoreApplication::sendEvent(field, &release);
}

// "login" typed into the search field of the large board: the slowest of the
// five letters to reach the screen (the field repainted), and from the last
// letter to the filtered board on screen.
void BM_Large_SearchTyping(benchmark::State& state)
{
    OpenLarge& s = openLarge();
    ProjectWindow window(s.context, *s.large);
    window.resize(1440, 900);
    window.show();
    window.grab();
    // A user takes a moment before typing; the search texts are folded meanwhile.
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QLineEdit* field = window.filterBar()->searchField();
    TicketFilter wanted;
    wanted.text = QStringLiteral("login");
    qsizetype expected = 0;
    for (BoardColumn* column : s.large->sortedColumns())
        expected += static_cast<qsizetype>(wanted.apply(column->activeTickets()).size());
    double slowestLetter = 0;
    double toResult = 0;
    for (auto _ : state) {
        window.setFilter(TicketFilter());
        field->setText(QString());
        window.repaint();
        settle();
        field->setFocus();
        QElapsedTimer timer;
        for (QChar letter : QStringLiteral("login")) {
            timer.start();
            typeLetter(field, letter);
            field->repaint();
            slowestLetter = std::max(slowestLetter, timer.nsecsElapsed() / 1e6);
        }
        timer.start();
        while (shownCards(window) != expected)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        window.repaint();
        toResult = timer.nsecsElapsed() / 1e6;
        state.SetIterationTime(toResult / 1e3);
    }
    state.counters["slowest_letter_ms"] = slowestLetter;
    state.counters["shown"] = double(expected);
}
BENCHMARK(BM_Large_SearchTyping)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// "login" typed at ten letters a second, the pace of a quick typist, with the
// event loop running between letters: the slowest letter from its key press
// to the field repainted, waiting behind whatever the previous letter set off.
void BM_Large_SearchTypingTenLettersASecond(benchmark::State& state)
{
    OpenLarge& s = openLarge();
    ProjectWindow window(s.context, *s.large);
    window.resize(1440, 900);
    window.show();
    window.grab();
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QLineEdit* field = window.filterBar()->searchField();
    double slowestLetter = 0;
    for (auto _ : state) {
        window.setFilter(TicketFilter());
        field->setText(QString());
        window.repaint();
        settle();
        field->setFocus();
        QElapsedTimer clock;
        clock.start();
        const QString word = QStringLiteral("login");
        double slowest = 0;
        for (qsizetype i = 0; i < word.size(); ++i) {
            const qint64 due = 100 * i;
            // Work the previous letter started runs here; a key press due
            // meanwhile waits for it, as it would in the window's event queue.
            while (clock.elapsed() < due)
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                                static_cast<int>(due - clock.elapsed()));
            typeLetter(field, word[i]);
            field->repaint();
            slowest = std::max(slowest, (clock.nsecsElapsed() - due * 1'000'000) / 1e6);
        }
        settle();
        slowestLetter = std::max(slowestLetter, slowest);
        state.SetIterationTime(slowest / 1e3);
    }
    state.counters["slowest_letter_ms"] = slowestLetter;
}
BENCHMARK(BM_Large_SearchTypingTenLettersASecond)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// A card of In Progress dropped on the first card of Done, and the first card
// of Done dropped back on In Progress: each from the drop to the saved,
// repainted board.
void BM_Large_DropTopOfDone(benchmark::State& state)
{
    OpenLarge& s = openLarge();
    ProjectWindow window(s.context, *s.large);
    window.resize(1440, 900);
    window.show();
    window.grab();
    const std::vector<BoardColumn*> columns = s.large->sortedColumns();
    ColumnView* progress = window.board()->columnView(columns[2]);
    ColumnView* done = window.board()->columnView(columns[4]);
    bool into = true;
    for (auto _ : state) {
        ColumnView* target = into ? done : progress;
        ColumnView* source = into ? progress : done;
        Ticket* moved = source->cards().front();
        Ticket* onto = target->cards().front();
        QElapsedTimer timer;
        timer.start();
        const bool accepted = target->drop({TicketDragItem{moved->id()}}, onto);
        window.repaint();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (!accepted)
            state.SkipWithError("the drop was refused");
        into = !into;
        settle();
    }
}
BENCHMARK(BM_Large_DropTopOfDone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The large project's filter bar on its own: made and shown with its pickers
// filled (the tags read from every ticket), then a ticket's title changed and
// its tags (a tag added and taken away), each to the refilled bar. The store is rolled back after.
void BM_Large_FilterBar(benchmark::State& state)
{
    OpenLarge& s = openLarge();
    Ticket* tagged = nullptr;
    for (Ticket* ticket : s.large->tickets())
        if (!tagged && !ticket->tags().isEmpty())
            tagged = ticket;
    std::vector<double> titles;
    std::vector<double> tags;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        FilterBar bar(s.context, *s.large);
        bar.resize(1200, 50);
        bar.show();
        bar.repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (bar.tagPicker()->count() < 2)
            state.SkipWithError("the bar offers no tags");

        timer.start();
        tagged->setTitle(tagged->title() + QStringLiteral("x"));
        s.context.processPendingChanges();
        bar.repaint();
        titles.push_back(double(timer.nsecsElapsed()) / 1e6);
        const QStringList before = tagged->tags();
        for (const QStringList& set : {before + QStringList{QStringLiteral("new tag")}, before}) {
            timer.start();
            tagged->setTags(set);
            s.context.processPendingChanges();
            bar.repaint();
            tags.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        s.context.rollback();
    }
    state.counters["title_median_ms"] = median(titles);
    state.counters["tag_median_ms"] = median(tags);
}
BENCHMARK(BM_Large_FilterBar)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// The window's new view appears on the event loop's next turn, as after a
// key press: that turn, then the window painted.
void showContent(ProjectWindow& window)
{
    while (!window.content()->isVisible())
        QCoreApplication::processEvents();
    window.repaint();
}

// A mode of the large project's window from its shortcut to the repainted
// window, and from the board's shortcut back to the repainted board; the
// first visit in a fresh window is printed apart from the median of all.
// Between visits a second passes, so the work a mode starts in the
// background (a forecast, a search index) ends before the next is timed.
void viewMode(benchmark::State& state, ProjectViewMode mode)
{
    OpenLarge& s = openLarge();
    ProjectWindow window(s.context, *s.large);
    window.resize(1440, 900);
    window.show();
    window.grab();
    const auto idle = [] {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };
    idle();
    std::vector<double> visits;
    std::vector<double> backToBoard;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        window.modeShortcut(mode)->trigger();
        showContent(window);
        visits.push_back(timer.nsecsElapsed() / 1e6);
        state.SetIterationTime(visits.back() / 1e3);
        if (window.viewMode() != mode)
            state.SkipWithError("the shortcut did not switch the mode");
        idle();
        timer.start();
        window.modeShortcut(ProjectViewMode::board)->trigger();
        showContent(window);
        backToBoard.push_back(timer.nsecsElapsed() / 1e6);
        idle();
    }
    state.counters["first_ms"] = visits.front();
    state.counters["median_ms"] = median(visits);
    state.counters["board_median_ms"] = median(backToBoard);
}
BENCHMARK_CAPTURE(viewMode, Large_List, ProjectViewMode::list)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(viewMode, Large_Calendar, ProjectViewMode::calendar)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(viewMode, Large_Roadmap, ProjectViewMode::roadmap)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(viewMode, Large_Epics, ProjectViewMode::epics)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(viewMode, Large_Iterations, ProjectViewMode::iterations)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(viewMode, Large_Forecast, ProjectViewMode::forecast)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(viewMode, Large_Flow, ProjectViewMode::flow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(viewMode, Large_Archived, ProjectViewMode::archived)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

void BM_Teams_Switch(benchmark::State& state)
{
    static auto* container = Persistence::openContainer(teamsStorePath()).release();
    ModelContext& context = container->mainContext();
    switchBetween(state, context, projectNamed(context, QStringLiteral("Team 01")),
                  projectNamed(context, QStringLiteral("Team 17")));
}
BENCHMARK(BM_Teams_Switch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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
