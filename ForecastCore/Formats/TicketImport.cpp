#include "Formats/TicketImport.h"

#include "Board/BoardError.h"
#include "Model/FlowRules.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QHash>

#include <algorithm>
#include <vector>

qsizetype ImportReport::errorCount() const
{
    return std::count_if(issues.begin(), issues.end(), [](const ImportIssue& issue) { return issue.isError; });
}

namespace {

// The ticket is taken to have entered `column` at `at`.
struct ArrivalStep {
    Instant at;
    BoardColumn* column;
};

struct DatedRow {
    Instant createdAt;
    std::optional<Instant> archivedAt;
    std::vector<ArrivalStep> steps; // oldest first, collapsed
};

struct Board {
    BoardColumn* firstBacklog = nullptr;
    BoardColumn* firstInProgress = nullptr;
};

// Reconciles the row's dates with the type of its column and lists the
// columns it entered. No value when the dates contradict each other; the
// error is then in `issues`, after any warnings the row raised first.
std::optional<DatedRow> datePhase(const ImportedRow& row, BoardColumn& column, const Board& board, Instant now,
                                  QList<ImportIssue>& issues)
{
    const auto warn = [&](const QString& message) { issues.append({row.rowNumber, message, false}); };

    Instant created = now;
    if (row.createdAt)
        created = *row.createdAt;
    else
        for (const auto& given : {row.startedAt, row.completedAt})
            if (given && *given < created)
                created = *given;

    // Plain instants with flags: the working dates change often below, and
    // the creation instant stands in wherever one is absent.
    bool hasStart = row.startedAt.has_value();
    bool hasFinish = row.completedAt.has_value();
    Instant start = row.startedAt.value_or(created);
    Instant finish = row.completedAt.value_or(created);
    const ColumnType type = column.type();
    switch (type) {
    case ColumnType::inProgress:
        if (hasFinish) {
            warn(QStringLiteral("completed_at is ignored for a ticket that is not in a Done column."));
            hasFinish = false;
        }
        if (!hasStart) {
            hasStart = true;
            start = created;
        }
        break;
    case ColumnType::done:
        if (!hasFinish) {
            hasFinish = true;
            finish = created;
            warn(QStringLiteral("No completed_at for a ticket in a Done column; created_at was used."));
        }
        break;
    case ColumnType::backlog:
        if (hasStart || hasFinish) {
            warn(QStringLiteral("started_at and completed_at are ignored for a ticket in a Backlog column."));
            hasStart = hasFinish = false;
        }
        break;
    }

    if (hasStart && hasFinish && finish < start) {
        issues.append({row.rowNumber, QStringLiteral("completed_at is earlier than started_at. Row skipped."), true});
        return std::nullopt;
    }
    if (!hasStart)
        start = created;
    if (!hasFinish)
        finish = created;

    const Instant first = std::min({start, finish, created});
    if (first < created) {
        created = first;
        warn(QStringLiteral("created_at was later than started_at or completed_at and was moved earlier."));
    }
    if (!hasStart)
        start = created;
    if (!hasFinish)
        finish = created;

    DatedRow dated{created, row.archivedAt, {}};
    if (dated.archivedAt) {
        const Instant lastActivity = std::max({created, start, finish});
        if (*dated.archivedAt < lastActivity) {
            dated.archivedAt = lastActivity;
            warn(QStringLiteral("archived_at was earlier than the ticket's last activity and was moved later."));
        }
    }

    // On a board without a Backlog column there is nowhere for the ticket to
    // have waited before it started: an arrival at its creation would be an
    // arrival in its own column, and the flow rules would then stamp the
    // creation instant over the file's start and finish. The ticket's history
    // therefore begins with its start there.
    std::vector<ArrivalStep> steps;
    switch (type) {
    case ColumnType::backlog:
        steps.push_back({created, &column});
        break;
    case ColumnType::inProgress:
        if (board.firstBacklog)
            steps.push_back({created, board.firstBacklog});
        steps.push_back({start, &column});
        break;
    case ColumnType::done:
        if (board.firstBacklog)
            steps.push_back({created, board.firstBacklog});
        if (hasStart && start < finish && board.firstInProgress)
            steps.push_back({start, board.firstInProgress});
        steps.push_back({finish, &column});
        break;
    }

    for (const ArrivalStep& step : steps) {
        if (dated.steps.empty()) {
            dated.steps.push_back(step);
        } else if (step.at == dated.steps.back().at) {
            dated.steps.back() = step;
        } else if (step.column->id() != dated.steps.back().column->id()) {
            dated.steps.push_back(step);
        }
    }
    return dated;
}

// Records each arrival as a column event and lets the flow rules set the
// ticket's start and finish, as moves on the board would.
void replay(Ticket& ticket, const std::vector<ArrivalStep>& steps, ModelContext& context)
{
    const BoardColumn* previous = nullptr;
    for (const ArrivalStep& step : steps) {
        TicketEvent* event =
            context.insert(std::make_unique<TicketEvent>(step.at, previous ? previous : step.column, *step.column));
        event->setTicket(&ticket);
        ticket.setFlow(FlowRules::apply(ticket.flow(), step.column->type(), step.at));
        previous = step.column;
    }
}

// A row the import takes: where it goes and the history it brings.
struct PlannedRow {
    const ImportedRow* row;
    BoardColumn* column;
    DatedRow dated;
};

// Everything the import decides before it writes: the rows it takes and the
// issues of those it leaves out. The preview shows exactly this.
struct ImportPlan {
    std::vector<PlannedRow> rows;
    QList<ImportIssue> issues;
};

ImportPlan plan(const ParsedImport& parsed, const std::vector<BoardColumn*>& columns, Instant now)
{
    ImportPlan plan;
    plan.issues = parsed.issues;

    Board board;
    QHash<QString, BoardColumn*> columnsByName;
    for (BoardColumn* column : columns) {
        if (!board.firstBacklog && column->type() == ColumnType::backlog)
            board.firstBacklog = column;
        if (!board.firstInProgress && column->type() == ColumnType::inProgress)
            board.firstInProgress = column;
        // Names equal ignoring case: the column further left takes the rows.
        const QString key = Text::caselessKey(column->name());
        if (!columnsByName.contains(key))
            columnsByName.insert(key, column);
    }
    BoardColumn* const defaultColumn = board.firstBacklog ? board.firstBacklog : columns.front();

    plan.rows.reserve(parsed.rows.size());
    for (const ImportedRow& row : parsed.rows) {
        BoardColumn* column = defaultColumn;
        if (!row.columnName.isEmpty()) {
            column = columnsByName.value(Text::caselessKey(row.columnName));
            if (!column) {
                plan.issues.append(
                    {row.rowNumber, QStringLiteral("Unknown column \"%1\". Row skipped.").arg(row.columnName), true});
                continue;
            }
        }
        std::optional<DatedRow> dated = datePhase(row, *column, board, now, plan.issues);
        if (dated)
            plan.rows.push_back({&row, column, std::move(*dated)});
    }
    return plan;
}

} // namespace

ImportPreview previewImport(const ParsedImport& parsed, const Project& project, Instant now)
{
    const std::vector<BoardColumn*> columns = project.sortedColumns();
    if (columns.empty())
        return {parsed.rows.size(), parsed.issues};
    ImportPlan planned = plan(parsed, columns, now);
    const auto ready = static_cast<qsizetype>(planned.rows.size());
    std::optional<BoardError> refusal;
    if (!hasTicketNumbers(project, ready))
        refusal = BoardError::noTicketNumberLeft();
    return {ready, std::move(planned.issues), std::move(refusal)};
}

ImportReport importTickets(ModelContext& context, const ParsedImport& parsed, Project& project, Instant now,
                           bool extendProjectHistory)
{
    ModelOperation operation(context);
    const std::vector<BoardColumn*> columns = project.sortedColumns();
    if (columns.empty())
        throw BoardError::noColumns();

    ImportPlan planned = plan(parsed, columns, now);
    requireTicketNumbers(project, static_cast<qint64>(planned.rows.size()));
    ImportReport report;
    report.issues = std::move(planned.issues);

    QHash<QString, Epic*> epics;
    for (Epic* epic : project.epics())
        epics.insert(Text::caselessKey(epic->name()), epic);
    QHash<QString, Person*> people;
    for (Person* person : context.fetch<Person>())
        people.insert(Text::caselessKey(person->name()), person);

    QHash<const BoardColumn*, qint64> nextPosition;
    std::optional<Instant> earliestCreated;

    for (const PlannedRow& planRow : planned.rows) {
        const ImportedRow& row = *planRow.row;
        BoardColumn* column = planRow.column;
        const DatedRow& dated = planRow.dated;

        Epic* epic = nullptr;
        if (!row.epicName.isEmpty()) {
            const QString key = Text::caselessKey(row.epicName);
            epic = epics.value(key);
            if (!epic) {
                epic = context.insert(std::make_unique<Epic>(row.epicName, std::nullopt, std::nullopt));
                epic->setProject(&project);
                epics.insert(key, epic);
                ++report.createdEpics;
            }
        }

        qint64 position = 0;
        if (!dated.archivedAt) {
            auto next = nextPosition.find(column);
            if (next == nextPosition.end())
                next = nextPosition.insert(column, static_cast<qint64>(column->activeTickets().size()));
            position = (*next)++;
        }

        // Taken before the ticket joins the project, which may change what a
        // hand-edited store's number below 1 reads as.
        const qint64 number = project.nextTicketNumber();
        Ticket* ticket = context.insert(std::make_unique<Ticket>(
            number, row.title, row.details, row.priority.value_or(TicketPriority::medium), position, dated.createdAt));
        ticket->setDueDate(row.dueDate);
        ticket->setTags(row.tags);
        ticket->setProject(&project);
        project.setNextTicketNumber(number + 1);

        replay(*ticket, dated.steps, context);

        ticket->setColumn(column);
        ticket->setEpic(epic);
        ticket->setBlocked(row.blocked);

        if (!row.assigneeName.isEmpty()) {
            const QString key = Text::caselessKey(row.assigneeName);
            Person* person = people.value(key);
            if (!person) {
                person = context.insert(std::make_unique<Person>(row.assigneeName, std::nullopt));
                people.insert(key, person);
                ++report.createdPeople;
            }
            ticket->setAssignee(person);
        }

        ticket->setArchivedAt(dated.archivedAt);

        ++report.imported;
        if (!earliestCreated || dated.createdAt < *earliestCreated)
            earliestCreated = dated.createdAt;
    }

    if (extendProjectHistory && earliestCreated && *earliestCreated < project.createdAt()) {
        project.setCreatedAt(*earliestCreated);
        report.projectHistoryExtendedTo = earliestCreated;
    }

    operation.commit();
    return report;
}
