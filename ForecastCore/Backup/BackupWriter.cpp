/*
 * Turns the whole model into the bytes of one backup file. The entry point fetches people and
 * projects in name order, builds a plain record for each object, and encodes the records only once
 * the file is complete. Objects refer to each other by id in the records, never by pointer, and
 * the restore resolves those ids again as it creates new objects. Lists are put in a definite
 * order on the way. Ticket links are gathered while a project's tickets are walked, but are stored
 * beside the projects rather than inside them.
 */
#include "Backup/Backup.h"
#include "Backup/RestoreCost.h"
#include "Board/IterationQueries.h"
#include "Board/MilestoneQueries.h"
#include "Forecast/ForecastService.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"
#include "Model/TicketOrder.h"

#include <algorithm>

namespace Backup {

namespace {

// Stable, so that equal keys keep the order of the relationship.
template <class T, class Less>
std::vector<T*> sorted(const ToMany<T>& list, Less less)
{
    std::vector<T*> items = list.toVector();
    std::stable_sort(items.begin(), items.end(), [&](const T* a, const T* b) { return less(*a, *b); });
    return items;
}

// An unset relationship becomes an absent id, which the restore leaves unset on the new object.
std::optional<QUuid> idOf(const ModelObject* object)
{
    if (!object)
        return std::nullopt;
    return object->id();
}

PersonRecord personRecord(const Person& person)
{
    // The fields are filled by position, so their order here must follow the order in which the
    // record declares them; two neighbours of the same type would swap without a compile error.
    return {person.id(), person.name(), person.colorHex(), person.email(), person.phone()};
}

ColumnRecord columnRecord(const BoardColumn& column)
{
    // The stored type goes out as it is, not as the enum; the restore reads a value it does not
    // know as backlog.
    return {column.id(), column.name(), column.position(), column.typeRaw(), column.wipLimit()};
}

EpicRecord epicRecord(const Epic& epic)
{
    return {epic.id(), epic.name(), epic.colorHex(), epic.startDate(), epic.dueDate(), epic.details()};
}

// Events, comments, checklist items and file links are nested in the ticket's record without ids
// of their own, because nothing else refers to them. Column, epic, assignee and iteration are
// shared between tickets, so only their ids are written.
TicketRecord ticketRecord(const Ticket& ticket)
{
    TicketRecord r;
    r.id = ticket.id();
    r.number = ticket.number();
    r.title = ticket.title();
    r.details = ticket.details();
    r.priority = ticket.priorityRaw();
    r.position = ticket.position();
    r.createdAt = ticket.createdAt();
    r.startedAt = ticket.startedAt();
    r.completedAt = ticket.completedAt();
    r.archivedAt = ticket.archivedAt();
    r.dueDate = ticket.dueDate();
    r.tags = ticket.tags();
    r.blocked = ticket.blocked();
    r.thisWeek = ticket.thisWeek();
    r.columnID = idOf(ticket.column());
    r.epicID = idOf(ticket.epic());
    r.assigneeID = idOf(ticket.assignee());
    r.iterationID = idOf(ticket.iteration());

    // Each move carries the column names recorded with it as well as the ids, so a column renamed
    // since then keeps its former name in the history. The restore drops a move whose destination
    // id matches none of the project's columns.
    const std::vector<TicketEvent*> events = ticket.sortedEvents();
    r.events.reserve(qsizetype(events.size()));
    for (const TicketEvent* e : events)
        r.events.append({e->at(), e->fromColumnID(), e->fromColumnName(), e->toColumnID(), e->toColumnName()});

    // Two comments with the same creation time compare as equal and stay in the relationship's
    // order.
    const auto comments = sorted(ticket.comments(), [](const TicketComment& a, const TicketComment& b) {
        return a.createdAt() < b.createdAt();
    });
    r.comments.reserve(qsizetype(comments.size()));
    for (const TicketComment* c : comments)
        r.comments.append({c->body(), c->createdAt()});

    const std::vector<ChecklistItem*> checklist = ticket.sortedChecklist();
    r.checklist.reserve(qsizetype(checklist.size()));
    for (const ChecklistItem* item : checklist)
        r.checklist.append({item->title(), item->isDone(), item->position()});

    const auto fileLinks = sorted(
        ticket.fileLinks(), [](const TicketFileLink& a, const TicketFileLink& b) { return a.addedAt() < b.addedAt(); });
    r.fileLinks.reserve(qsizetype(fileLinks.size()));
    for (const TicketFileLink* link : fileLinks)
        r.fileLinks.append({link->name(), link->path(), link->bookmark(), link->addedAt()});
    return r;
}

ForecastRecordData forecastRecord(const ForecastRecord& f)
{
    // Also filled by position. A forecast is written without an id, since no other record points
    // to one.
    return {f.runAt(),         f.kindRaw(),       f.asOfDay(),       f.backlog(),    f.targetDay(),
            f.whatIfPercent(), f.samples(),       f.provenance(),    f.resultDays(), f.resultCounts(),
            f.inconclusive(),  f.commitmentDay(), f.confidencePct(), f.note()};
}

IterationRecord iterationRecord(const Iteration& i)
{
    // The counts are copied as stored, and the restore sets them again without recounting tickets.
    return {i.id(),        i.name(),     i.goal(),           i.startDate(),     i.endDate(),
            i.startedAt(), i.closedAt(), i.committedCount(), i.finishedCount(), i.carriedOverCount()};
}

MilestoneRecord milestoneRecord(const Milestone& m)
{
    return {m.id(), m.name(), m.details(), m.date(), m.completedAt(), idOf(m.epic())};
}

// The project's record; its ticket links, each written once from its source
// ticket in ticket-number order, go to `links`.
ProjectRecord projectRecord(const Project& project, QList<LinkRecord>& links)
{
    ProjectRecord r;
    r.id = project.id();
    r.name = project.name();
    r.key = project.key();
    r.createdAt = project.createdAt();
    // Written as it stands. The restore raises it where needed: with 5 here and a highest ticket
    // number of 9, the restored project continues at 10.
    r.nextTicketNumber = project.nextTicketNumber();
    r.committedDate = project.committedDate();
    r.fillerCounts = project.fillerCounts();
    r.fillerTierRaw = project.fillerTierRaw();
    r.fillerLambda = usableFillerLambda(project.fillerLambda());
    r.clientName = project.clientName();
    r.clientCompany = project.clientCompany();
    r.clientEmail = project.clientEmail();
    r.internalName = project.internalName();
    r.internalEmail = project.internalEmail();

    std::vector<Ticket*> tickets = project.tickets().toVector();
    // This order decides both the ticket list and the link list, so it has to come before the loop
    // that fills them.
    sortByNumber(tickets);
    r.tickets.reserve(qsizetype(tickets.size()));
    for (const Ticket* ticket : tickets) {
        // Only outgoing links are visited: one from ticket 3 to ticket 7 is written at 3 and not
        // again at 7. A link without a target has no id to write and is passed over.
        for (const TicketLink* link : ticket->outgoingLinks())
            if (link->target())
                links.append({link->kindRaw(), link->createdAt(), ticket->id(), link->target()->id()});
        r.tickets.append(ticketRecord(*ticket));
    }

    for (const BoardColumn* column : project.sortedColumns())
        r.columns.append(columnRecord(*column));

    // The sorted list is kept because the dependencies below must follow the same order.
    const auto epics =
        sorted(project.epics(), [](const Epic& a, const Epic& b) { return Text::scalarLess(a.name(), b.name()); });
    for (const Epic* epic : epics)
        r.epics.append(epicRecord(*epic));

    const auto forecasts = sorted(
        project.forecasts(), [](const ForecastRecord& a, const ForecastRecord& b) { return a.runAt() < b.runAt(); });
    for (const ForecastRecord* forecast : forecasts)
        r.forecasts.append(forecastRecord(*forecast));

    // Set even when the project has no iterations, so the record holds an empty list rather than
    // none; the restore treats both alike.
    r.iterations.emplace();
    for (const Iteration* iteration : sortedIterations(project))
        r.iterations->append(iterationRecord(*iteration));

    // Epic by epic in the order the epics are written, so that a restored
    // project, whose epics are created in that order, backs up the same.
    r.epicDependencies.emplace();
    // A dependency lacking either end is skipped, since both ids are read through the pointers.
    for (const Epic* epic : epics)
        for (const EpicDependency* dependency : epic->waitsOn())
            if (dependency->predecessor() && dependency->successor())
                r.epicDependencies->append(
                    {dependency->predecessor()->id(), dependency->successor()->id(), dependency->createdAt()});

    r.milestones.emplace();
    for (const Milestone* milestone : sortedMilestones(project))
        r.milestones->append(milestoneRecord(*milestone));
    return r;
}

// Names that compare as equal give false both ways round, as a sort's ordering must.
bool byLocalizedName(const QString& a, const QString& b) { return Text::localizedStandardCompare(a, b) < 0; }

} // namespace

// Throws rather than returning a file that exceeds the limits, so a caller that gets bytes has a
// complete backup.
QByteArray makeBackup(const ModelContext& context, Instant now, const RestoreLimits& limits)
{
    // Checked before the first fetch, because everything below reads live model objects through
    // pointers.
    context.requireOwningThread();
    const std::vector<Person*> people =
        context.fetch<Person>({}, [](const Person& a, const Person& b) { return byLocalizedName(a.name(), b.name()); });
    const std::vector<Project*> projects = context.fetch<Project>(
        {}, [](const Project& a, const Project& b) { return byLocalizedName(a.name(), b.name()); });

    File file;
    file.format = formatName;
    file.version = currentVersion;
    file.createdAt = now;
    file.links.emplace();
    file.projects.reserve(qsizetype(projects.size()));
    for (const Project* project : projects) {
        QList<LinkRecord> links;
        file.projects.append(projectRecord(*project, links));
        // A project without links gets no entry, and the restore then finds none under its id. The
        // list is new for each project, so it can be moved from here.
        if (!links.isEmpty())
            file.links->append({project->id(), std::move(links)});
    }
    file.people.reserve(qsizetype(people.size()));
    for (const Person* person : people)
        file.people.append(personRecord(*person));

    // Whatever the restore would refuse, by the file's size or by what its
    // records cost, is refused here, before the user has a file that will
    // not restore.
    QByteArray bytes = encode(file, limits.largestFile);
    // The budget depends on the encoded size, so encoding comes first. A cost equal to the budget
    // passes: with a budget of 1000, 1000 is accepted and 1001 refused.
    if (restoreCost(file) > limits.recordBudget(bytes.size()))
        throw BackupError::tooLargeForOneBackup();
    return bytes;
}

} // namespace Backup
