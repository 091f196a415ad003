// The planning views on a project of 50,000 tickets, in a store on disk:
// the Epics view of 300 epics from construction to its first paint (target
// at most 200 ms) and from one ticket edit to its repaint (at most 50 ms);
// the iteration panel with 100 tickets in its iteration and a backlog of
// thousands, from adding a ticket to the repainted panel (at most 50 ms) and
// from a keystroke in its search to the repainted panel (at most 16 ms);
// the outlook's signature (at most 1 ms) and a change of it to the card
// repainted with the new outcome, the simulation included (at most 60 ms).
//
// Then the sheets of a stored page of text (an epic's details, a milestone's
// notes, an iteration's goal) holding 1,000,000 letters without a space, in a
// store of their own: from construction to the first paint (at most 2 s) and
// the slowest of ten keys at the text's end to the repainted field (at most
// 0.5 s).

#include "Board/BoardService.h"
#include "Board/ColumnTemplate.h"
#include "Board/IterationQueries.h"
#include "Kit/Appearance.h"
#include "Kit/LongTextEdit.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Planning/EpicDetailSheet.h"
#include "Planning/EpicsView.h"
#include "Planning/IterationFormSheet.h"
#include "Planning/IterationOutlookCard.h"
#include "Planning/IterationPanel.h"
#include "Planning/MilestoneSheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

constexpr int ticketCount = 50'000;
constexpr int epicCount = 300;
constexpr int iterationTickets = 100;

struct Store {
    QTemporaryDir folder;
    std::unique_ptr<ModelContainer> container;
    Project* project = nullptr;
    Iteration* iteration = nullptr;
};

Store& store()
{
    static Store* made = [] {
        auto* s = new Store;
        s->container = Persistence::openContainer(s->folder.filePath("bench.store"));
        ModelContext& context = s->container->mainContext();
        BoardService service(context);
        const Instant now = Instant::now();
        std::vector<Person*> people;
        for (const char* name : {"Ann Lee", "Bo Chan", "Cleo Diaz", "Dev Rao"})
            people.push_back(service.createPerson(name));
        s->project = service.createProject("Large", std::nullopt, now, ColumnTemplate::standard());
        Project& project = *s->project;
        const std::vector<BoardColumn*> columns = project.sortedColumns();
        std::vector<Epic*> epics;
        for (int i = 0; i < epicCount; ++i) {
            const std::optional<Instant> due =
                i % 3 ? std::optional(now.addingSeconds((i - 100) * 86400.0)) : std::nullopt;
            epics.push_back(service.createEpic(project, QStringLiteral("Epic %1").arg(i), std::nullopt, due));
        }
        s->iteration = service.createIteration(project, "Sprint 1", "", now, now.addingSeconds(13 * 86400.0));
        for (int i = 0; i < ticketCount; ++i) {
            auto* ticket = context.insert(std::make_unique<Ticket>(
                project.nextTicketNumber(), QStringLiteral("Ticket number %1 of the large project").arg(i), QString(),
                TicketPriority(i % 4), i, now));
            project.setNextTicketNumber(project.nextTicketNumber() + 1);
            ticket->setProject(&project);
            ticket->setColumn(columns[std::size_t(i) % columns.size()]);
            if (i % 5 != 0)
                ticket->setEpic(epics[std::size_t(i) % epics.size()]);
            if (i % 2 == 0)
                ticket->setAssignee(people[std::size_t(i) % people.size()]);
            if (i % 11 == 0)
                ticket->setBlocked(true);
            if (i < iterationTickets)
                ticket->setIteration(s->iteration);
        }
        context.save();
        return s;
    }();
    return *made;
}

double elapsedSeconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

void BM_EpicsFirstPaint(benchmark::State& state)
{
    Store& s = store();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        EpicsView view(s.container->mainContext(), *s.project);
        view.resize(1440, 900);
        view.show();
        const QPixmap picture = view.grab();
        state.SetIterationTime(elapsedSeconds(timer));
        benchmark::DoNotOptimize(picture.cacheKey());
    }
}
BENCHMARK(BM_EpicsFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// One ticket moved to the next column and saved, to the repainted view.
void BM_EpicsRedrawAfterTicketEdit(benchmark::State& state)
{
    Store& s = store();
    EpicsView view(s.container->mainContext(), *s.project);
    view.resize(1440, 900);
    view.show();
    view.grab();
    BoardService service(s.container->mainContext());
    const std::vector<BoardColumn*> columns = s.project->sortedColumns();
    Ticket* ticket = s.project->tickets()[1];
    std::size_t column = 0;
    for (auto _ : state) {
        column = (column + 1) % columns.size();
        QElapsedTimer timer;
        timer.start();
        service.moveTicket(*ticket, *columns[column], std::nullopt, Instant::now());
        QApplication::processEvents();
        view.repaint();
        state.SetIterationTime(elapsedSeconds(timer));
    }
}
BENCHMARK(BM_EpicsRedrawAfterTicketEdit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// A backlog ticket added to the iteration and taken out again, each from the
// click to the repainted panel.
void BM_PanelAddAndRepaint(benchmark::State& state)
{
    Store& s = store();
    IterationPanel panel(s.container->mainContext(), *s.project, *s.iteration, {});
    panel.resize(1170, 900);
    panel.show();
    panel.grab();
    bool adding = true;
    QUuid moved;
    for (auto _ : state) {
        if (adding)
            moved = IterationPanel::backlog(*s.project, QString()).front()->id();
        QElapsedTimer timer;
        timer.start();
        if (adding)
            panel.add(moved);
        else
            panel.takeOut(moved);
        QApplication::processEvents();
        panel.repaint();
        state.SetIterationTime(elapsedSeconds(timer));
        adding = !adding;
    }
}
BENCHMARK(BM_PanelAddAndRepaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// One more or one less letter in the backlog search, to the repainted panel.
void BM_PanelSearchKeystroke(benchmark::State& state)
{
    Store& s = store();
    IterationPanel panel(s.container->mainContext(), *s.project, *s.iteration, {});
    panel.resize(1170, 900);
    panel.show();
    panel.grab();
    const QStringList texts{QStringLiteral("n"),        QStringLiteral("nu"),        QStringLiteral("num"),
                            QStringLiteral("number 1"), QStringLiteral("number 12"), QStringLiteral("number 1")};
    std::size_t step = 0;
    for (auto _ : state) {
        const QString text = texts[qsizetype(step++ % std::size_t(texts.size()))];
        QElapsedTimer timer;
        timer.start();
        panel.searchField()->setText(text);
        panel.repaint();
        state.SetIterationTime(elapsedSeconds(timer));
    }
}
BENCHMARK(BM_PanelSearchKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(24);

void BM_OutlookSignature(benchmark::State& state)
{
    Store& s = store();
    for (auto _ : state)
        benchmark::DoNotOptimize(IterationOutlookCard::signatureOf(*s.iteration));
}
BENCHMARK(BM_OutlookSignature)->Unit(benchmark::kMicrosecond);

// A ticket added to the iteration or taken out, to the outlook card repainted
// with the outcome of the new signature.
void BM_OutlookChangeToRepaintedCard(benchmark::State& state)
{
    Store& s = store();
    IterationPanel panel(s.container->mainContext(), *s.project, *s.iteration, {});
    panel.resize(1170, 900);
    panel.show();
    IterationOutlookCard* outlook = panel.outlookCard();
    const auto settle = [outlook] {
        while (outlook->isRunning())
            QApplication::processEvents(QEventLoop::AllEvents, 2);
    };
    settle();
    bool adding = true;
    QUuid moved;
    for (auto _ : state) {
        if (adding)
            moved = IterationPanel::backlog(*s.project, QString()).front()->id();
        QElapsedTimer timer;
        timer.start();
        if (adding)
            panel.add(moved);
        else
            panel.takeOut(moved);
        QApplication::processEvents();
        settle();
        outlook->repaint();
        state.SetIterationTime(elapsedSeconds(timer));
        adding = !adding;
    }
}
BENCHMARK(BM_OutlookChangeToRepaintedCard)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// A project whose epic, milestone and iteration each hold a million letters
// without a space in their page of text.
struct LongPages {
    LongPages()
    {
        container = Persistence::openContainer(folder.filePath("pages.store"));
        ModelContext& context = container->mainContext();
        BoardService service(context);
        const Instant now = Instant::now();
        project = service.createProject("Pages", std::nullopt, now, ColumnTemplate::standard());
        epic = service.createEpic(*project, "Launch", std::nullopt, std::nullopt);
        epic->setDetails(text);
        milestone = service.createMilestone(*project, "Go live", now, epic, text);
        iteration = service.createIteration(*project, "Sprint 1", text, now, now.addingSeconds(13 * 86400.0));
        context.save();
    }
    const QString text = QString(1'000'000, QLatin1Char('x'));
    QTemporaryDir folder;
    std::unique_ptr<ModelContainer> container;
    Project* project = nullptr;
    Epic* epic = nullptr;
    Milestone* milestone = nullptr;
    Iteration* iteration = nullptr;
};

// Opens the sheet of the page `state.range(0)` names, to its first paint, then
// types at the end of its page: its last letter taken away and typed again,
// since a page at the bound takes no letter more.
void BM_LongPageSheet(benchmark::State& state)
{
    static LongPages pages;
    ModelContext& context = pages.container->mainContext();
    const std::vector<std::function<std::unique_ptr<Sheet>()>> sheets{
        [&] { return std::make_unique<EpicDetailSheet>(context, *pages.epic, EpicDetailSheet::DeleteAction()); },
        [&] {
            return std::make_unique<MilestoneSheet>(context, *pages.project, pages.milestone,
                                                    MilestoneSheet::DeleteAction());
        },
        [&] {
            return std::make_unique<IterationFormSheet>(context, *pages.project, pages.iteration,
                                                        IterationFormSheet::SavedAction());
        },
    };
    const char* names[] = {"epicDetails", "milestoneNotes", "iterationGoal"};
    const std::size_t which = std::size_t(state.range(0));
    state.SetLabel(names[which]);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<Sheet> sheet = sheets[which]();
        sheet->show();
        sheet->grab();
        state.SetIterationTime(elapsedSeconds(timer));
        QApplication::processEvents();

        auto* page = sheet->findChild<LongTextEdit*>(names[which]);
        page->setFocus();
        page->moveCursor(QTextCursor::End);
        double slowest = 0;
        for (int i = 0; i < 10; ++i) {
            QKeyEvent press(QEvent::KeyPress, i % 2 ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                            i % 2 ? QStringLiteral("x") : QString());
            QElapsedTimer key;
            key.start();
            QApplication::sendEvent(page, &press);
            page->viewport()->repaint();
            slowest = std::max(slowest, elapsedSeconds(key) * 1e3);
        }
        state.counters["key_at_end_ms"] = slowest;
        if (page->text() != pages.text)
            state.SkipWithError("the page does not hold what was typed");
    }
}
BENCHMARK(BM_LongPageSheet)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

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
