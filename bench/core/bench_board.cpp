// The board's card operations on a large store: a project of 50,000 tickets,
// 45,000 of them in its Backlog column, kept in a file as the application does.
// Each figure is one operation including its save.

#include "Board/BoardService.h"
#include "Model/Persistence.h"

#include <QTemporaryDir>

#include <memory>

#include "BenchSupport.h"

namespace {

constexpr int bigColumnCount = 45'000;
constexpr int projectCount = 50'000;
const Instant start(1'700'000'000);

struct Board {
    QTemporaryDir folder;
    std::unique_ptr<ModelContainer> container;
    Project* project = nullptr;
    BoardColumn* backlog = nullptr; // 45,000 cards
    BoardColumn* toDo = nullptr;
    BoardColumn* inProgress = nullptr;
    BoardColumn* done = nullptr;

    ModelContext& context() { return container->mainContext(); }
    BoardService service() { return BoardService(context()); }
};

// Built once through the model classes, as a store that grew over years would
// hold it: every ticket with its creation event, positions dense per column.
Board& board()
{
    static Board* made = [] {
        auto* b = new Board;
        b->container = Persistence::openContainer(b->folder.filePath(QStringLiteral("board.store")));
        ModelContext& c = b->context();
        b->project =
            b->service().createProject(QStringLiteral("Large"), std::nullopt, start, ColumnTemplate::standard());
        const std::vector<BoardColumn*> columns = b->project->sortedColumns();
        b->backlog = columns[0];
        b->toDo = columns[1];
        b->inProgress = columns[2];
        b->done = columns[4];
        // The 5,000 that are not in Backlog spread over the other four columns.
        std::vector<qint64> nextPosition(columns.size(), 0);
        for (int i = 0; i < projectCount; ++i) {
            BoardColumn* column = i < bigColumnCount ? columns[0] : columns[static_cast<std::size_t>(1 + i % 4)];
            qint64& position = nextPosition[static_cast<std::size_t>(column->position())];
            const Instant created = start.addingSeconds(i * 60.0);
            Ticket* t = c.insert(
                std::make_unique<Ticket>(i + 1, QStringLiteral("Ticket number %1 with a title of usual length").arg(i),
                                         QStringLiteral("Some details that describe the work of ticket %1.").arg(i),
                                         TicketPriority::medium, position++, created));
            t->setProject(b->project);
            t->setColumn(column);
            t->setFlow(FlowRules::apply({}, column->type(), created));
            c.insert(std::make_unique<TicketEvent>(created, column, *column))->setTicket(t);
        }
        b->project->setNextTicketNumber(projectCount + 1);
        c.save();
        return b;
    }();
    return *made;
}

void reportSize(benchmark::State& state, const BoardColumn& column)
{
    state.counters["column_cards"] = static_cast<double>(column.wipCount());
    state.counters["project_tickets"] = static_cast<double>(column.project()->tickets().size());
}

// A new card at the end of the 45,000-card Backlog (the default column).
void BM_CreateTicketIn45kColumn(benchmark::State& state)
{
    Board& b = board();
    for (auto _ : state)
        b.service().createTicket(*b.project, QStringLiteral("New card"), QString(), TicketPriority::medium, nullptr,
                                 nullptr, std::nullopt, {}, start);
    reportSize(state, *b.backlog);
}
BENCHMARK(BM_CreateTicketIn45kColumn)->Unit(benchmark::kMillisecond);

// A new card in a small column of the 50,000-ticket project.
void BM_CreateTicketIn50kProject(benchmark::State& state)
{
    Board& b = board();
    for (auto _ : state)
        b.service().createTicket(*b.project, QStringLiteral("New card"), QString(), TicketPriority::medium, b.toDo,
                                 nullptr, std::nullopt, {}, start);
    reportSize(state, *b.toDo);
}
BENCHMARK(BM_CreateTicketIn50kProject)->Unit(benchmark::kMillisecond);

// A card dropped at the end of the 45,000-card column and back to its own
// column, alternately: each is a change of column with its event and flow dates.
void BM_MoveTicketInto45kColumnAndBack(benchmark::State& state)
{
    Board& b = board();
    Ticket* card = b.toDo->activeTickets().front();
    bool in = false;
    for (auto _ : state) {
        b.service().moveTicket(*card, in ? *b.toDo : *b.backlog, std::nullopt, start);
        in = !in;
    }
    reportSize(state, *b.backlog);
}
BENCHMARK(BM_MoveTicketInto45kColumnAndBack)->Unit(benchmark::kMillisecond);

// A card reordered a few places near the bottom of the 45,000-card column.
void BM_ReorderNearTheEndOf45kColumn(benchmark::State& state)
{
    Board& b = board();
    Ticket* card = b.backlog->activeTickets().back();
    const qint64 others = b.backlog->wipCount() - 1;
    bool up = true;
    for (auto _ : state) {
        b.service().moveTicket(*card, *b.backlog, up ? others - 5 : others, start);
        up = !up;
    }
    reportSize(state, *b.backlog);
}
BENCHMARK(BM_ReorderNearTheEndOf45kColumn)->Unit(benchmark::kMillisecond);

// A card dropped at the end of another small column of the 50,000-ticket
// project and back, alternately.
void BM_MoveTicketIn50kProject(benchmark::State& state)
{
    Board& b = board();
    Ticket* card = b.inProgress->activeTickets().back();
    bool toDone = true;
    for (auto _ : state) {
        b.service().moveTicket(*card, toDone ? *b.done : *b.inProgress, std::nullopt, start);
        toDone = !toDone;
    }
    reportSize(state, *b.done);
}
BENCHMARK(BM_MoveTicketIn50kProject)->Unit(benchmark::kMillisecond);

// The same drop at the top of the column: every card of both columns (about
// 1,250 each) takes a new position, and each is written back by the save.
void BM_MoveToTopIn50kProject(benchmark::State& state)
{
    Board& b = board();
    Ticket* card = b.inProgress->activeTickets().front();
    bool toDone = true;
    for (auto _ : state) {
        b.service().moveTicket(*card, toDone ? *b.done : *b.inProgress, 0, start);
        toDone = !toDone;
    }
    reportSize(state, *b.done);
}
BENCHMARK(BM_MoveToTopIn50kProject)->Unit(benchmark::kMillisecond);

// The worst case: the bottom card of the 45,000-card column to the top and
// back, so that every other card of the column takes a new position.
void BM_MoveBottomToTopOf45kColumn(benchmark::State& state)
{
    Board& b = board();
    Ticket* card = b.backlog->activeTickets().back();
    bool top = true;
    for (auto _ : state) {
        b.service().moveTicket(*card, *b.backlog, top ? 0 : bigColumnCount, start);
        top = !top;
    }
    reportSize(state, *b.backlog);
}
BENCHMARK(BM_MoveBottomToTopOf45kColumn)->Unit(benchmark::kMillisecond);

// The reads a board makes of a column on every redraw: its cards in order and
// their count, on the 45,000-card column.
void BM_ActiveTicketsOf45kColumn(benchmark::State& state)
{
    Board& b = board();
    for (auto _ : state)
        benchmark::DoNotOptimize(b.backlog->activeTickets().data());
    reportSize(state, *b.backlog);
}
BENCHMARK(BM_ActiveTicketsOf45kColumn)->Unit(benchmark::kMillisecond);

void BM_WIPCountOf45kColumn(benchmark::State& state)
{
    Board& b = board();
    for (auto _ : state)
        benchmark::DoNotOptimize(b.backlog->wipCount());
    reportSize(state, *b.backlog);
}
BENCHMARK(BM_WIPCountOf45kColumn)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
