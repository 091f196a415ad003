/*
 * Creates, moves, archives, deletes and comments on tickets, and keeps the active tickets of a
 * column numbered from 0 without gaps. Methods that take a ticket out of a column or put it in
 * another place collect the affected tickets first and renumber them in the same operation.
 * Entering a column, at creation or by a move, goes through recordEntry, which adds the history
 * event and updates the ticket's flow. Callers can nest these methods in a larger operation, as
 * moveTickets does.
 */
#include "Board/BoardError.h"
#include "Board/BoardPositions.h"
#include "Board/BoardService.h"
#include "Model/Text.h"
#include "Model/TicketBounds.h"

#include <algorithm>

namespace {

// The column a ticket goes into when none is given: the first Backlog column
// (a column whose stored type is unknown reads as one), else the first column.
BoardColumn* defaultColumn(const Project& project)
{
    const std::vector<BoardColumn*> columns = project.sortedColumns();
    const auto backlog = std::find_if(columns.begin(), columns.end(),
                                      [](const BoardColumn* column) { return column->type() == ColumnType::backlog; });
    if (backlog != columns.end())
        return *backlog;
    // Null only for a project without columns, which createTicket reports as noColumns.
    return columns.empty() ? nullptr : columns.front();
}

// The event of entering `to`: without a previous column it names `to` on both
// sides, which records the first column and does not count as a move.
void recordEntry(ModelContext& context, Ticket& ticket, const BoardColumn* from, const BoardColumn& to, Instant now)
{
    TicketEvent* event = context.insert(std::make_unique<TicketEvent>(now, from ? from : &to, to));
    event->setTicket(&ticket);
    // The new flow is worked out from the old one and the type of the column entered, at the same
    // instant as the event, so history and flow agree on the time.
    ticket.setFlow(FlowRules::apply(ticket.flow(), to.type(), now));
}

} // namespace

Ticket* BoardService::createTicket(Project& project, const QString& title, const QString& details,
                                   TicketPriority priority, BoardColumn* column, Epic* epic,
                                   std::optional<Instant> dueDate, const QStringList& tags, Instant now)
{
    ModelOperation operation(m_context);
    const QString trimmedTitle = Text::trimmed(title);
    if (trimmedTitle.isEmpty())
        throw BoardError::emptyText();
    requireStorableText(trimmedTitle);
    // Details are stored as given, with their outer white space, unlike the title.
    requireStorableText(details);
    if (tags.size() > TicketBounds::maxTags)
        throw BoardError::ticketListFull(BoardError::TicketList::tags);
    requireStorableTexts(tags);
    BoardColumn* target = column ? column : defaultColumn(project);
    if (!target)
        throw BoardError::noColumns();
    // Compared by address, not by id: the column must hang on the very project object passed in.
    if (target->project() != &project)
        throw BoardError::columnNotInProject();
    if (epic && epic->project() != &project)
        throw BoardError::epicNotInProject();
    requireTicketNumbers(project, 1);

    // The ticket takes the project's next number and the counter goes up by one in the same
    // operation, so both are saved together.
    const qint64 number = project.nextTicketNumber();
    // The column's count becomes the position, which places the ticket last: a count of 3 gives
    // position 3. It has to be read before the ticket joins the column.
    Ticket* ticket =
        m_context.insert(std::make_unique<Ticket>(number, trimmedTitle, details, priority, target->wipCount(), now));
    ticket->setDueDate(dueDate);
    ticket->setTags(tags);
    ticket->setProject(&project);
    ticket->setColumn(target);
    ticket->setEpic(epic);
    project.setNextTicketNumber(number + 1);
    // No previous column: this is the ticket's first entry.
    recordEntry(m_context, *ticket, nullptr, *target, now);
    operation.commit();
    return ticket;
}

MoveResult BoardService::moveTicket(Ticket& ticket, BoardColumn& column, std::optional<qint64> index, Instant now)
{
    ModelOperation operation(m_context);
    // An archived ticket has no place among the active ones, so it must be unarchived before it
    // can move.
    if (ticket.isArchived())
        throw BoardError::archivedTicket();
    if (!ticket.project() || column.project() != ticket.project())
        throw BoardError::columnNotInProject();

    BoardColumn* oldColumn = ticket.column();
    const bool changedColumn = oldColumn != &column;

    // The ticket is taken out first, so the index counts only the others and a move within one
    // column does not list it twice. Moving A to index 1 in A, B, C gives B, A, C.
    std::vector<Ticket*> target = BoardPositions::without(column.activeTickets(), &ticket);
    const qsizetype others = static_cast<qsizetype>(target.size());
    // Without an index the ticket goes last. The insert below needs a value from 0 to the number
    // of others.
    const qint64 at = BoardPositions::clampedIndex(index.value_or(others), others);
    target.insert(target.begin() + at, &ticket);

    // Closes the gap in the column being left. The ticket still belongs to that column at this
    // point, so it is excluded by hand.
    if (changedColumn && oldColumn)
        BoardPositions::renumber(BoardPositions::without(oldColumn->activeTickets(), &ticket));
    // This list includes the moved ticket, so its new position is set here too.
    BoardPositions::renumber(target);
    // Reordering within a column adds no event and leaves the flow alone; only the positions
    // change.
    if (changedColumn) {
        ticket.setColumn(&column);
        recordEntry(m_context, ticket, oldColumn, column, now);
    }
    operation.commit();

    const std::optional<qint64>& limit = column.wipLimit();
    // The limit is reported, not enforced: the move is already committed. The size includes the
    // moved ticket, so with a limit of 5 a fifth ticket gives false and a sixth gives true.
    return MoveResult{changedColumn, limit.has_value() && static_cast<qint64>(target.size()) > *limit};
}

void BoardService::moveTickets(const std::vector<Ticket*>& tickets, BoardColumn& column, Instant now)
{
    ModelOperation operation(m_context);
    // Each ticket goes to the end in turn, so the group keeps the order of the list. An exception
    // for one of them, such as an archived ticket, leaves before the outer commit.
    for (Ticket* ticket : tickets)
        moveTicket(*ticket, column, std::nullopt, now);
    operation.commit();
}

void BoardService::archive(Ticket& ticket, Instant now)
{
    ModelOperation operation(m_context);
    // A ticket that is already archived keeps its first archive time.
    if (ticket.isArchived())
        return;
    std::vector<Ticket*> remaining;
    if (const BoardColumn* column = ticket.column())
        remaining = BoardPositions::without(column->activeTickets(), &ticket);
    ticket.setArchivedAt(now);
    // Only the others are renumbered; the archived ticket keeps its old number, which unarchive
    // replaces when the ticket has a column.
    BoardPositions::renumber(remaining);
    operation.commit();
}

void BoardService::unarchive(Ticket& ticket)
{
    ModelOperation operation(m_context);
    if (!ticket.isArchived())
        return;
    // The ticket returns to the end of its column, not to its former place. The count is read
    // while the ticket is still archived.
    if (const BoardColumn* column = ticket.column())
        ticket.setPosition(column->wipCount());
    ticket.setArchivedAt(std::nullopt);
    operation.commit();
}

void BoardService::deleteTicket(Ticket& ticket)
{
    ModelOperation operation(m_context);
    // Deleted and renumbered in one save: a failed save leaves the column as it
    // was, never with a gap in the positions.
    BoardColumn* column = ticket.column();
    std::vector<Ticket*> remaining;
    // Collected before the removal, while the column and its tickets can still be reached from the
    // ticket.
    if (column)
        remaining = BoardPositions::without(column->activeTickets(), &ticket);
    m_context.remove(&ticket);
    BoardPositions::renumber(remaining);
    operation.commit();
}

void BoardService::assign(Ticket& ticket, Epic* epic)
{
    ModelOperation operation(m_context);
    // Null takes the ticket out of its epic; any other epic must share the ticket's project.
    if (epic && epic->project() != ticket.project())
        throw BoardError::epicNotInProject();
    ticket.setEpic(epic);
    operation.commit();
}

TicketComment* BoardService::addComment(Ticket& ticket, const QString& body, Instant now)
{
    ModelOperation operation(m_context);
    const QString trimmedBody = Text::trimmed(body);
    if (trimmedBody.isEmpty())
        throw BoardError::emptyText();
    requireStorableText(trimmedBody);
    TicketComment* comment = m_context.insert(std::make_unique<TicketComment>(trimmedBody, now));
    comment->setTicket(&ticket);
    operation.commit();
    return comment;
}
