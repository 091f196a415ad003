// The ticket editor on projects of 5,000 and 50,000 tickets, in a store on
// disk, over a ticket with 500 history events, 200 comments, 50 checklist steps
// and 30 links. Prints how long the editor takes from the click to its first
// complete paint, its link picker filled with every other ticket (target: at
// most 100 ms at 5,000), and how long a letter typed into its title takes to
// reach the repainted card on the board behind it (at most 20 ms).
//
// Then the editor over long lists and texts, each in a store of its own that is
// written, closed and opened again: a ticket at every list's bound (target:
// open within half a second), a ticket written by hand with 100,000 checklist
// items and 100,000 tags (within a second, under 400 MB at the peak), and a
// description of 1,000,000 letters without a space (within a second, a key at
// its end within 100 ms). Each prints the time to the first complete paint, the
// time until the editor has settled, and the peak resident memory from opening
// the store on, how long the project window behind it took to show, and the
// slowest of ten keys typed into the ticket's title, to the repainted window.

#include "App/ProjectWindow.h"
#include "Board/BoardService.h"
#include "Board/ColumnTemplate.h"
#include "Board/ColumnView.h"
#include "Board/ProjectWindowBoard.h"
#include "Board/TicketCard.h"
#include "Board/TicketDetailView.h"
#include "Kit/Appearance.h"
#include "Kit/LongTextEdit.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Model/TicketBounds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <memory>

#include "BenchSupport.h"

namespace {

struct Store {
    QTemporaryDir folder;
    std::unique_ptr<ModelContainer> container;
    Project* project = nullptr;
    Ticket* heavy = nullptr;
};

// A project of `count` tickets over its columns, and the one heavy ticket.
Store& store(int count)
{
    static std::map<int, std::unique_ptr<Store>> made;
    std::unique_ptr<Store>& slot = made[count];
    if (slot)
        return *slot;
    slot = std::make_unique<Store>();
    Store& s = *slot;
    s.container = Persistence::openContainer(s.folder.filePath("bench.store"));
    ModelContext& context = s.container->mainContext();
    BoardService service(context);
    const Instant now = Instant::now();
    s.project = service.createProject(QStringLiteral("Editor"), std::nullopt, now, ColumnTemplate::standard());
    const std::vector<BoardColumn*> columns = s.project->sortedColumns();
    std::vector<Ticket*> tickets;
    for (int i = 0; i < count; ++i) {
        auto* ticket =
            context.insert(std::make_unique<Ticket>(s.project->nextTicketNumber(), QStringLiteral("Ticket %1").arg(i),
                                                    QString(), TicketPriority(i % 4), i / 5, now));
        s.project->setNextTicketNumber(s.project->nextTicketNumber() + 1);
        ticket->setProject(s.project);
        ticket->setColumn(columns[static_cast<std::size_t>(i) % columns.size()]);
        tickets.push_back(ticket);
    }
    Ticket* heavy = tickets.front();
    for (int i = 0; i < 500; ++i) {
        const BoardColumn* from = columns[static_cast<std::size_t>(i) % columns.size()];
        const BoardColumn* to = columns[static_cast<std::size_t>(i + 1) % columns.size()];
        auto* event = context.insert(std::make_unique<TicketEvent>(now.addingSeconds(i * 600.0), from, *to));
        event->setTicket(heavy);
    }
    for (int i = 0; i < 200; ++i) {
        auto* comment = context.insert(std::make_unique<TicketComment>(
            QStringLiteral("Comment %1: a note of a sentence or two, long enough to wrap in a narrow form.").arg(i),
            now.addingSeconds(i * 60.0)));
        comment->setTicket(heavy);
    }
    for (int i = 0; i < 50; ++i) {
        auto* item = context.insert(std::make_unique<ChecklistItem>(QStringLiteral("Step %1").arg(i), i));
        item->setIsDone(i % 3 == 0);
        item->setTicket(heavy);
    }
    for (int i = 0; i < 30; ++i) {
        auto* link = context.insert(
            std::make_unique<TicketLink>(i % 2 ? LinkKind::relatedTo : LinkKind::blockedBy, now.addingSeconds(i)));
        link->setSource(i < 20 ? heavy : tickets[static_cast<std::size_t>(i + 1)]);
        link->setTarget(i < 20 ? tickets[static_cast<std::size_t>(i + 1)] : heavy);
    }
    context.save();
    s.heavy = heavy;
    return s;
}

void BM_OpenEditor(benchmark::State& state)
{
    Store& s = store(static_cast<int>(state.range(0)));
    ProjectWindow window(s.container->mainContext(), *s.project);
    window.resize(1440, 900);
    window.show();
    window.grab();
    // The first editor of a session also loads what every sheet shares (style
    // sheet rules, symbols); it is printed apart from the openings after it.
    {
        QElapsedTimer first;
        first.start();
        window.openTicket(s.heavy);
        window.ticketEditor()->grab();
        state.counters["first_ms"] = static_cast<double>(first.nsecsElapsed()) / 1e6;
        window.openTicket(nullptr);
        QApplication::processEvents();
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        window.openTicket(s.heavy);
        TicketDetailView* editor = window.ticketEditor();
        const QPixmap picture = editor->grab();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(picture.cacheKey());
        window.openTicket(nullptr);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OpenEditor)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_TitleKeystrokeToCard(benchmark::State& state)
{
    Store& s = store(static_cast<int>(state.range(0)));
    ModelContext& context = s.container->mainContext();
    ProjectWindow window(context, *s.project);
    window.resize(1440, 900);
    window.show();
    TicketCard* card = window.board()->columnView(s.heavy->column())->showCard(s.heavy);
    window.grab();
    window.openTicket(s.heavy);
    TicketDetailView* editor = window.ticketEditor();
    editor->grab();
    QLineEdit* title = editor->titleField();
    title->setFocus();
    int step = 0;
    for (auto _ : state) {
        const bool typing = step++ % 8 < 4;
        QKeyEvent press(QEvent::KeyPress, typing ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                        typing ? QStringLiteral("x") : QString());
        QElapsedTimer timer;
        timer.start();
        QApplication::sendEvent(title, &press);
        context.processPendingChanges();
        card->repaint();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    if (card->titleLines().join(QLatin1Char(' ')) != s.heavy->title())
        state.SkipWithError("the card does not show the typed title");
    window.openTicket(nullptr);
    QApplication::processEvents();
    context.save();
}
BENCHMARK(BM_TitleKeystrokeToCard)
    ->Arg(5'000)
    ->Arg(50'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(40);

// What one long ticket holds, written straight into the store.
struct LongTicket {
    qsizetype checklistItems = 0;
    qsizetype tags = 0;
    qsizetype links = 0;
    qsizetype fileLinks = 0;
    QString details;
};

// Writes a store whose first ticket holds `shape`, with `others` tickets to
// link it to, and closes it.
void writeLongTicketStore(const QString& path, const LongTicket& shape, int others)
{
    std::unique_ptr<ModelContainer> container = Persistence::openContainer(path);
    ModelContext& context = container->mainContext();
    BoardService service(context);
    const Instant now = Instant::now();
    Project* project = service.createProject(QStringLiteral("Long"), std::nullopt, now, ColumnTemplate::standard());
    BoardColumn* backlog = project->sortedColumns().front();
    std::vector<Ticket*> tickets;
    for (int i = 0; i <= others; ++i) {
        auto* ticket =
            context.insert(std::make_unique<Ticket>(project->nextTicketNumber(), QStringLiteral("Ticket %1").arg(i),
                                                    QString(), TicketPriority::medium, i, now));
        project->setNextTicketNumber(project->nextTicketNumber() + 1);
        ticket->setProject(project);
        ticket->setColumn(backlog);
        tickets.push_back(ticket);
    }
    Ticket* heavy = tickets.front();
    heavy->setDetails(shape.details);
    for (qsizetype i = 0; i < shape.checklistItems; ++i) {
        auto* item = context.insert(std::make_unique<ChecklistItem>(QStringLiteral("Step %1").arg(i), i));
        item->setIsDone(i % 3 == 0);
        item->setTicket(heavy);
    }
    QStringList tags;
    for (qsizetype i = 0; i < shape.tags; ++i)
        tags << QStringLiteral("tag%1").arg(i);
    heavy->setTags(tags);
    for (qsizetype i = 0; i < shape.links; ++i) {
        auto* link = context.insert(std::make_unique<TicketLink>(LinkKind::relatedTo, now.addingSeconds(double(i))));
        link->setSource(heavy);
        link->setTarget(tickets[1 + std::size_t(i) % (tickets.size() - 1)]);
    }
    for (qsizetype i = 0; i < shape.fileLinks; ++i) {
        auto* file = context.insert(std::make_unique<TicketFileLink>(QStringLiteral("file%1.txt").arg(i),
                                                                     QStringLiteral("/tmp/none/file%1.txt").arg(i),
                                                                     now.addingSeconds(double(i))));
        file->setTicket(heavy);
    }
    context.save();
}

// The slowest of ten keys sent to `field`, `first` and `second` in turn, each
// until the store has heard of it and `repaint` has drawn it, in milliseconds.
struct Key {
    int code;
    QString text;
};
double slowestKey(ModelContext& context, QWidget& field, const Key& first, const Key& second,
                  const std::function<void()>& repaint)
{
    double slowest = 0;
    for (int i = 0; i < 10; ++i) {
        const Key& key = i % 2 ? second : first;
        QKeyEvent press(QEvent::KeyPress, key.code, Qt::NoModifier, key.text);
        QElapsedTimer timer;
        timer.start();
        QApplication::sendEvent(&field, &press);
        context.processPendingChanges();
        repaint();
        slowest = std::max(slowest, double(timer.nsecsElapsed()) / 1e6);
    }
    return slowest;
}

// Opens the store afresh and the long ticket in the editor, as a click would.
void openLongTicket(benchmark::State& state, const LongTicket& shape, int others)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.store"));
    writeLongTicketStore(path, shape, others);
    for (auto _ : state) {
        resetPeakMemory();
        std::unique_ptr<ModelContainer> container = Persistence::openContainer(path);
        ModelContext& context = container->mainContext();
        Project* project = context.fetch<Project>({}).front();
        Ticket* heavy = nullptr;
        for (Ticket* ticket : project->tickets())
            if (ticket->number() == 1)
                heavy = ticket;
        QElapsedTimer windowTimer;
        windowTimer.start();
        ProjectWindow window(context, *project);
        window.resize(1440, 900);
        window.show();
        window.grab();
        QApplication::processEvents();
        state.counters["window_ms"] = double(windowTimer.nsecsElapsed()) / 1e6;

        QElapsedTimer timer;
        timer.start();
        window.openTicket(heavy);
        TicketDetailView* editor = window.ticketEditor();
        editor->grab();
        const double firstFrame = double(timer.nsecsElapsed()) / 1e6;
        QApplication::processEvents();
        editor->grab();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.counters["first_frame_ms"] = firstFrame;
        state.counters["peak_MiB"] = residentMegabytes().peak;

        // A key typed into the title, until the window behind the editor has
        // heard of it (its filter bar among the rest) and is repainted.
        QLineEdit* title = editor->titleField();
        title->setFocus();
        title->end(false);
        state.counters["title_key_ms"] = slowestKey(context, *title, {Qt::Key_Y, QStringLiteral("y")},
                                                    {Qt::Key_Backspace, QString()}, [&] { window.repaint(); });

        if (!shape.details.isEmpty()) {
            // A key typed at the end of the description, until its field is
            // repainted: its last letter taken away and typed again, since a
            // description at the bound takes no letter more.
            LongTextEdit* description = editor->descriptionEditor();
            description->setFocus();
            description->moveCursor(QTextCursor::End);
            const QString last = shape.details.right(1);
            state.counters["key_at_end_ms"] =
                slowestKey(context, *description, {Qt::Key_Backspace, QString()},
                           {last.front().toUpper().unicode(), last}, [&] { description->viewport()->repaint(); });
            if (heavy->details() != shape.details)
                state.SkipWithError("the description was not written back as typed");
        }
        window.openTicket(nullptr);
        QApplication::processEvents();
        context.rollback();
    }
}

void BM_OpenTicketAtTheBounds(benchmark::State& state)
{
    const int only = int(state.range(0));
    const auto at = [only](int list, qsizetype bound) { return only == 0 || only == list ? bound : 0; };
    openLongTicket(state,
                   {at(1, TicketBounds::maxChecklistItems), at(2, TicketBounds::maxTags), at(3, TicketBounds::maxLinks),
                    at(4, TicketBounds::maxFileLinks), QString()},
                   int(TicketBounds::maxLinks));
}
BENCHMARK(BM_OpenTicketAtTheBounds)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_OpenHundredThousandChecklistItemsAndTags(benchmark::State& state)
{
    openLongTicket(state, {100'000, 100'000, 0, 0, QString()}, 10);
}
BENCHMARK(BM_OpenHundredThousandChecklistItemsAndTags)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void BM_OpenMillionLetterDescription(benchmark::State& state)
{
    openLongTicket(state, {0, 0, 0, 0, QString(1'000'000, QLatin1Char('x'))}, 10);
}
BENCHMARK(BM_OpenMillionLetterDescription)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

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
