/*
 * Declares how a set of linked model classes is stored and implements their behaviour. ModelAccess
 * lists each class's attributes, relations and delete rules, and each staticEntityType() hands out
 * one built description. The rest works on the live objects: setters pass a pointer and its
 * inverse list to link(), and getters derive lists, states and names from the current fields.
 * Enums are kept as raw values and forecast days as text, then converted on reading. A ticket
 * reaches its project directly, while events, comments and links find theirs through a ticket or
 * epic.
 */
#include "Model/Models.h"

#include "Model/Text.h"

#include <algorithm>
#include <limits>

// The declared properties of every class, in their declared order. The store's
// tables, the schema and the delete rules all come from here.
struct ModelAccess {
    // Tickets hang off the project directly as well as off columns, epics and iterations. The
    // cascade on this relation is what removes them with the project, because those other owners
    // only nullify their tickets.
    static EntityType project()
    {
        // The quoted names feed the tables and the schema, so changing one changes the stored
        // layout, while renaming a C++ field does not. In a toMany, the last quoted name must
        // match the toOne on the other class: "columns" names "project" here, and boardColumn()
        // declares "project" with Project::m_columns as its inverse.
        return EntityBuilder<Project>(QStringLiteral("Project"))
            .attribute(QStringLiteral("name"), &Project::m_name)
            .attribute(QStringLiteral("key"), &Project::m_key)
            .attribute(QStringLiteral("createdAt"), &Project::m_createdAt)
            .attribute(QStringLiteral("nextTicketNumber"), &Project::m_nextTicketNumber)
            .attribute(QStringLiteral("committedDate"), &Project::m_committedDate)
            .attribute(QStringLiteral("fillerCounts"), &Project::m_fillerCounts)
            .attribute(QStringLiteral("fillerTierRaw"), &Project::m_fillerTierRaw)
            .attribute(QStringLiteral("fillerLambda"), &Project::m_fillerLambda)
            .attribute(QStringLiteral("clientName"), &Project::m_clientName, QVariant(QString()))
            .attribute(QStringLiteral("clientCompany"), &Project::m_clientCompany, QVariant(QString()))
            .attribute(QStringLiteral("clientEmail"), &Project::m_clientEmail, QVariant(QString()))
            .attribute(QStringLiteral("internalName"), &Project::m_internalName, QVariant(QString()))
            .attribute(QStringLiteral("internalEmail"), &Project::m_internalEmail, QVariant(QString()))
            .toMany(QStringLiteral("columns"), &Project::m_columns, &BoardColumn::m_project, QStringLiteral("project"),
                    DeleteRule::cascade)
            .toMany(QStringLiteral("epics"), &Project::m_epics, &Epic::m_project, QStringLiteral("project"),
                    DeleteRule::cascade)
            .toMany(QStringLiteral("tickets"), &Project::m_tickets, &Ticket::m_project, QStringLiteral("project"),
                    DeleteRule::cascade)
            .toMany(QStringLiteral("iterations"), &Project::m_iterations, &Iteration::m_project,
                    QStringLiteral("project"), DeleteRule::cascade, QVariant(QVariantList()))
            .toMany(QStringLiteral("milestones"), &Project::m_milestones, &Milestone::m_project,
                    QStringLiteral("project"), DeleteRule::cascade, QVariant(QVariantList()))
            .toMany(QStringLiteral("forecasts"), &Project::m_forecasts, &ForecastRecord::m_project,
                    QStringLiteral("project"), DeleteRule::cascade)
            .build();
    }

    // Deleting a column keeps its tickets and clears their column. The code below therefore has to
    // cope with a ticket whose column is null, as isOpen() and columnName() do.
    static EntityType boardColumn()
    {
        return EntityBuilder<BoardColumn>(QStringLiteral("BoardColumn"))
            .attribute(QStringLiteral("name"), &BoardColumn::m_name)
            .attribute(QStringLiteral("position"), &BoardColumn::m_position)
            .attribute(QStringLiteral("typeRaw"), &BoardColumn::m_typeRaw)
            .attribute(QStringLiteral("wipLimit"), &BoardColumn::m_wipLimit)
            .toOne(QStringLiteral("project"), &BoardColumn::m_project, &Project::m_columns)
            .toMany(QStringLiteral("tickets"), &BoardColumn::m_tickets, &Ticket::m_column, QStringLiteral("column"),
                    DeleteRule::nullify)
            .build();
    }

    // An epic's tickets and milestones outlive it and lose their epic. Its dependencies are
    // cascaded from both ends, since an EpicDependency with only one epic left would describe
    // nothing.
    static EntityType epic()
    {
        return EntityBuilder<Epic>(QStringLiteral("Epic"))
            .attribute(QStringLiteral("name"), &Epic::m_name)
            .attribute(QStringLiteral("colorHex"), &Epic::m_colorHex)
            .attribute(QStringLiteral("startDate"), &Epic::m_startDate)
            .attribute(QStringLiteral("dueDate"), &Epic::m_dueDate)
            .attribute(QStringLiteral("details"), &Epic::m_details, QVariant(QString()))
            .toOne(QStringLiteral("project"), &Epic::m_project, &Project::m_epics)
            .toMany(QStringLiteral("tickets"), &Epic::m_tickets, &Ticket::m_epic, QStringLiteral("epic"),
                    DeleteRule::nullify)
            .toMany(QStringLiteral("waitsOn"), &Epic::m_waitsOn, &EpicDependency::m_successor,
                    QStringLiteral("successor"), DeleteRule::cascade, QVariant(QVariantList()))
            .toMany(QStringLiteral("requiredBy"), &Epic::m_requiredBy, &EpicDependency::m_predecessor,
                    QStringLiteral("predecessor"), DeleteRule::cascade, QVariant(QVariantList()))
            .toMany(QStringLiteral("milestones"), &Epic::m_milestones, &Milestone::m_epic, QStringLiteral("epic"),
                    DeleteRule::nullify, QVariant(QVariantList()))
            .build();
    }

    // A person has no relation to a project, only to tickets. Removing a person leaves the
    // assigned tickets in place with no assignee.
    static EntityType person()
    {
        return EntityBuilder<Person>(QStringLiteral("Person"))
            .attribute(QStringLiteral("name"), &Person::m_name)
            .attribute(QStringLiteral("colorHex"), &Person::m_colorHex)
            .attribute(QStringLiteral("email"), &Person::m_email, QVariant(QString()))
            .attribute(QStringLiteral("phone"), &Person::m_phone, QVariant(QString()))
            .toMany(QStringLiteral("tickets"), &Person::m_tickets, &Ticket::m_assignee, QStringLiteral("assignee"),
                    DeleteRule::nullify)
            .build();
    }

    // The five toOne relations can each be empty, and the six toMany relations hold parts that go
    // with the ticket. Links are cascaded from both the source and the target side, so deleting
    // either ticket removes the link between them.
    static EntityType ticket()
    {
        return EntityBuilder<Ticket>(QStringLiteral("Ticket"))
            .attribute(QStringLiteral("number"), &Ticket::m_number)
            .attribute(QStringLiteral("title"), &Ticket::m_title)
            .attribute(QStringLiteral("details"), &Ticket::m_details)
            .attribute(QStringLiteral("priorityRaw"), &Ticket::m_priorityRaw)
            .attribute(QStringLiteral("position"), &Ticket::m_position)
            .attribute(QStringLiteral("createdAt"), &Ticket::m_createdAt)
            .attribute(QStringLiteral("startedAt"), &Ticket::m_startedAt)
            .attribute(QStringLiteral("completedAt"), &Ticket::m_completedAt)
            .attribute(QStringLiteral("archivedAt"), &Ticket::m_archivedAt)
            .attribute(QStringLiteral("dueDate"), &Ticket::m_dueDate)
            .attribute(QStringLiteral("tags"), &Ticket::m_tags)
            .attribute(QStringLiteral("blocked"), &Ticket::m_blocked, QVariant(false))
            .attribute(QStringLiteral("thisWeek"), &Ticket::m_thisWeek, QVariant(false))
            .toOne(QStringLiteral("project"), &Ticket::m_project, &Project::m_tickets)
            .toOne(QStringLiteral("column"), &Ticket::m_column, &BoardColumn::m_tickets)
            .toOne(QStringLiteral("epic"), &Ticket::m_epic, &Epic::m_tickets)
            .toOne(QStringLiteral("assignee"), &Ticket::m_assignee, &Person::m_tickets)
            .toOne(QStringLiteral("iteration"), &Ticket::m_iteration, &Iteration::m_tickets)
            .toMany(QStringLiteral("events"), &Ticket::m_events, &TicketEvent::m_ticket, QStringLiteral("ticket"),
                    DeleteRule::cascade)
            .toMany(QStringLiteral("comments"), &Ticket::m_comments, &TicketComment::m_ticket, QStringLiteral("ticket"),
                    DeleteRule::cascade)
            .toMany(QStringLiteral("checklist"), &Ticket::m_checklist, &ChecklistItem::m_ticket,
                    QStringLiteral("ticket"), DeleteRule::cascade)
            .toMany(QStringLiteral("fileLinks"), &Ticket::m_fileLinks, &TicketFileLink::m_ticket,
                    QStringLiteral("ticket"), DeleteRule::cascade)
            .toMany(QStringLiteral("outgoingLinks"), &Ticket::m_outgoingLinks, &TicketLink::m_source,
                    QStringLiteral("source"), DeleteRule::cascade)
            .toMany(QStringLiteral("incomingLinks"), &Ticket::m_incomingLinks, &TicketLink::m_target,
                    QStringLiteral("target"), DeleteRule::cascade)
            .build();
    }

    // Events are marked as loaded on first use, which is why Ticket::events() calls
    // requireLoaded() with this type before it returns the list. Dropping the mark or that call on
    // its own would break the pairing.
    static EntityType ticketEvent()
    {
        return EntityBuilder<TicketEvent>(QStringLiteral("TicketEvent"))
            .attribute(QStringLiteral("at"), &TicketEvent::m_at)
            .attribute(QStringLiteral("fromColumnID"), &TicketEvent::m_fromColumnID)
            .attribute(QStringLiteral("fromColumnName"), &TicketEvent::m_fromColumnName)
            .attribute(QStringLiteral("toColumnID"), &TicketEvent::m_toColumnID)
            .attribute(QStringLiteral("toColumnName"), &TicketEvent::m_toColumnName)
            .toOne(QStringLiteral("ticket"), &TicketEvent::m_ticket, &Ticket::m_events)
            .loadedOnFirstUse()
            .build();
    }

    // Comments share the deferred loading of events and are guarded in the same way by
    // Ticket::comments().
    static EntityType ticketComment()
    {
        return EntityBuilder<TicketComment>(QStringLiteral("TicketComment"))
            .attribute(QStringLiteral("body"), &TicketComment::m_body)
            .attribute(QStringLiteral("createdAt"), &TicketComment::m_createdAt)
            .toOne(QStringLiteral("ticket"), &TicketComment::m_ticket, &Ticket::m_comments)
            .loadedOnFirstUse()
            .build();
    }

    static EntityType checklistItem()
    {
        return EntityBuilder<ChecklistItem>(QStringLiteral("ChecklistItem"))
            .attribute(QStringLiteral("title"), &ChecklistItem::m_title)
            .attribute(QStringLiteral("isDone"), &ChecklistItem::m_isDone)
            .attribute(QStringLiteral("position"), &ChecklistItem::m_position)
            .toOne(QStringLiteral("ticket"), &ChecklistItem::m_ticket, &Ticket::m_checklist)
            .build();
    }

    // Both ends of a link are tickets, so each needs its own inverse list. Swapping the two
    // inverses would turn around every blockedBy relation, because openBlockers() reads outgoing
    // links and blocksTickets() reads incoming ones.
    static EntityType ticketLink()
    {
        return EntityBuilder<TicketLink>(QStringLiteral("TicketLink"))
            .attribute(QStringLiteral("kindRaw"), &TicketLink::m_kindRaw)
            .attribute(QStringLiteral("createdAt"), &TicketLink::m_createdAt)
            .toOne(QStringLiteral("source"), &TicketLink::m_source, &Ticket::m_outgoingLinks)
            .toOne(QStringLiteral("target"), &TicketLink::m_target, &Ticket::m_incomingLinks)
            .build();
    }

    static EntityType ticketFileLink()
    {
        return EntityBuilder<TicketFileLink>(QStringLiteral("TicketFileLink"))
            .attribute(QStringLiteral("name"), &TicketFileLink::m_name)
            .attribute(QStringLiteral("path"), &TicketFileLink::m_path)
            .attribute(QStringLiteral("bookmark"), &TicketFileLink::m_bookmark)
            .attribute(QStringLiteral("addedAt"), &TicketFileLink::m_addedAt)
            .toOne(QStringLiteral("ticket"), &TicketFileLink::m_ticket, &Ticket::m_fileLinks)
            .build();
    }

    // The days in a record (asOfDay, targetDay, resultDays, commitmentDay) are held as text,
    // written by dayText() and read back by dayFromText().
    static EntityType forecastRecord()
    {
        return EntityBuilder<ForecastRecord>(QStringLiteral("ForecastRecord"))
            .attribute(QStringLiteral("runAt"), &ForecastRecord::m_runAt)
            .attribute(QStringLiteral("kindRaw"), &ForecastRecord::m_kindRaw)
            .attribute(QStringLiteral("asOfDay"), &ForecastRecord::m_asOfDay)
            .attribute(QStringLiteral("backlog"), &ForecastRecord::m_backlog)
            .attribute(QStringLiteral("targetDay"), &ForecastRecord::m_targetDay)
            .attribute(QStringLiteral("whatIfPercent"), &ForecastRecord::m_whatIfPercent)
            .attribute(QStringLiteral("samples"), &ForecastRecord::m_samples)
            .attribute(QStringLiteral("provenance"), &ForecastRecord::m_provenance)
            .attribute(QStringLiteral("resultDays"), &ForecastRecord::m_resultDays)
            .attribute(QStringLiteral("resultCounts"), &ForecastRecord::m_resultCounts)
            .attribute(QStringLiteral("inconclusive"), &ForecastRecord::m_inconclusive)
            .attribute(QStringLiteral("commitmentDay"), &ForecastRecord::m_commitmentDay)
            .attribute(QStringLiteral("confidencePct"), &ForecastRecord::m_confidencePct)
            .attribute(QStringLiteral("note"), &ForecastRecord::m_note)
            .toOne(QStringLiteral("project"), &ForecastRecord::m_project, &Project::m_forecasts)
            .build();
    }

    // The committed, finished and carried-over counts are attributes in their own right. They are
    // not counted from the tickets relation, so moving a ticket to another iteration does not by
    // itself change them.
    static EntityType iteration()
    {
        return EntityBuilder<Iteration>(QStringLiteral("Iteration"))
            .attribute(QStringLiteral("name"), &Iteration::m_name)
            .attribute(QStringLiteral("goal"), &Iteration::m_goal, QVariant(QString()))
            .attribute(QStringLiteral("startDate"), &Iteration::m_startDate)
            .attribute(QStringLiteral("endDate"), &Iteration::m_endDate)
            .attribute(QStringLiteral("startedAt"), &Iteration::m_startedAt)
            .attribute(QStringLiteral("closedAt"), &Iteration::m_closedAt)
            .attribute(QStringLiteral("committedCount"), &Iteration::m_committedCount, QVariant(qint64(0)))
            .attribute(QStringLiteral("finishedCount"), &Iteration::m_finishedCount, QVariant(qint64(0)))
            .attribute(QStringLiteral("carriedOverCount"), &Iteration::m_carriedOverCount, QVariant(qint64(0)))
            .toOne(QStringLiteral("project"), &Iteration::m_project, &Project::m_iterations)
            .toMany(QStringLiteral("tickets"), &Iteration::m_tickets, &Ticket::m_iteration, QStringLiteral("iteration"),
                    DeleteRule::nullify)
            .build();
    }

    // The inverses cross over: the predecessor keeps this dependency in its requiredBy list and
    // the successor keeps it in waitsOn. An epic's waitsOn therefore holds the dependencies in
    // which it is the later one.
    static EntityType epicDependency()
    {
        return EntityBuilder<EpicDependency>(QStringLiteral("EpicDependency"))
            .attribute(QStringLiteral("createdAt"), &EpicDependency::m_createdAt)
            .toOne(QStringLiteral("predecessor"), &EpicDependency::m_predecessor, &Epic::m_requiredBy)
            .toOne(QStringLiteral("successor"), &EpicDependency::m_successor, &Epic::m_waitsOn)
            .build();
    }

    static EntityType milestone()
    {
        return EntityBuilder<Milestone>(QStringLiteral("Milestone"))
            .attribute(QStringLiteral("name"), &Milestone::m_name)
            .attribute(QStringLiteral("details"), &Milestone::m_details, QVariant(QString()))
            .attribute(QStringLiteral("date"), &Milestone::m_date)
            .attribute(QStringLiteral("completedAt"), &Milestone::m_completedAt)
            .toOne(QStringLiteral("project"), &Milestone::m_project, &Project::m_milestones)
            .toOne(QStringLiteral("epic"), &Milestone::m_epic, &Epic::m_milestones)
            .build();
    }
};

// The description is a function-local static, so it is built on the first call, exactly once even
// when several threads ask together, and the returned reference stays valid while the program
// runs. A new class needs both a builder in ModelAccess and a line in the list below.
#define VENDRIMO_ENTITY_TYPE(ClassName, builder)                                                                       \
    const EntityType& ClassName::staticEntityType()                                                                    \
    {                                                                                                                  \
        static const EntityType type = ModelAccess::builder();                                                         \
        return type;                                                                                                   \
    }

VENDRIMO_ENTITY_TYPE(Project, project)
VENDRIMO_ENTITY_TYPE(BoardColumn, boardColumn)
VENDRIMO_ENTITY_TYPE(Epic, epic)
VENDRIMO_ENTITY_TYPE(Person, person)
VENDRIMO_ENTITY_TYPE(Ticket, ticket)
VENDRIMO_ENTITY_TYPE(TicketEvent, ticketEvent)
VENDRIMO_ENTITY_TYPE(TicketComment, ticketComment)
VENDRIMO_ENTITY_TYPE(ChecklistItem, checklistItem)
VENDRIMO_ENTITY_TYPE(TicketLink, ticketLink)
VENDRIMO_ENTITY_TYPE(TicketFileLink, ticketFileLink)
VENDRIMO_ENTITY_TYPE(ForecastRecord, forecastRecord)
VENDRIMO_ENTITY_TYPE(Iteration, iteration)
VENDRIMO_ENTITY_TYPE(EpicDependency, epicDependency)
VENDRIMO_ENTITY_TYPE(Milestone, milestone)

namespace {

// Gives the id of the owner, or a null QUuid when there is none, so callers test isNull() instead
// of a pointer.
template <class T>
QUuid projectIDOf(const T* owner)
{
    // The cast reads id() as ModelObject declares it, so T must be a class derived from
    // ModelObject and be complete here.
    return owner ? static_cast<const ModelObject*>(owner)->id() : QUuid();
}

// Takes two steps, from ticket to project, and either may be missing: a part not yet attached to a
// ticket and a ticket without a project both give a null QUuid.
QUuid projectIDOfTicket(const Ticket* ticket)
{
    return ticket && ticket->project() ? ticket->project()->id() : QUuid();
}

// Sorts a copy in ascending key order and leaves the relation's own order alone. The pointers in
// the result are borrowed from the model, so they must not be deleted or kept beyond the life of
// the objects.
template <class T, class Key>
std::vector<T*> sortedBy(const ToMany<T>& list, Key key)
{
    std::vector<T*> result = list.toVector();
    // A stable sort keeps items with equal keys in list order, so repeated positions or equal
    // times do not change places between calls. The key is read anew for each comparison and
    // should stay cheap.
    std::stable_sort(result.begin(), result.end(), [&key](const T* a, const T* b) { return key(a) < key(b); });
    return result;
}

// Reads a day back from its stored text. The result is optional, so callers must handle a text
// that gives no day.
std::optional<CivilDate> dayFromText(const QString& text) { return CivilDate::fromISO(text.toStdString()); }

QString dayText(CivilDate day) { return QString::fromStdString(day.description()); }

} // namespace

// ---------------------------------------------------------------------------
// Project

Project::Project(const QString& name, const QString& key, Instant createdAt)
    : m_name(name), m_key(key), m_createdAt(createdAt)
{
}

// Gives the stored counter when it is at least 1, and otherwise works the number out from the
// tickets. It only reads: neither path advances or stores the counter.
qint64 Project::nextTicketNumber() const
{
    if (m_nextTicketNumber >= 1)
        return m_nextTicketNumber;
    // Starting from 0 makes a project without tickets begin at 1. With tickets 3, 7 and 5 the
    // largest is 7 and the result is 8.
    qint64 largest = 0;
    for (const Ticket* ticket : m_tickets)
        largest = std::max(largest, ticket->number());
    // Adding one to the largest qint64 would be signed overflow, which is undefined, so the result
    // stays at that maximum instead.
    return largest == std::numeric_limits<qint64>::max() ? largest : largest + 1;
}

// A stored tier that matches no known raw value falls back to systemDefault, so callers always get
// a usable tier.
ProvenanceTier Project::fillerTier() const
{
    return provenanceTierFromRawValue(m_fillerTierRaw.toStdString()).value_or(ProvenanceTier::systemDefault);
}

std::vector<BoardColumn*> Project::sortedColumns() const
{
    return sortedBy(m_columns, [](const BoardColumn* c) { return c->position(); });
}

// Newest run first. sortedBy() only sorts upwards, and reversing its result would also reverse
// records with the same runAt, so the descending comparison is written out here.
std::vector<ForecastRecord*> Project::sortedForecasts() const
{
    std::vector<ForecastRecord*> result = m_forecasts.toVector();
    std::stable_sort(result.begin(), result.end(),
                     [](const ForecastRecord* a, const ForecastRecord* b) { return a->runAt() > b->runAt(); });
    return result;
}

// ---------------------------------------------------------------------------
// BoardColumn

BoardColumn::BoardColumn(const QString& name, qint64 position, ColumnType type, std::optional<qint64> wipLimit)
    : m_name(name), m_position(position), m_typeRaw(rawValue(type)), m_wipLimit(wipLimit)
{
}

// Names both sides of the relation, the column's pointer and the project's list, the same pair
// that boardColumn() declares. Assigning m_project directly would leave the list out.
void BoardColumn::setProject(Project* v) { link<BoardColumn>(m_project, v, &Project::m_columns); }

// The raw value is the only stored form of the type, so this converts on each call and there is no
// second field to keep in step.
ColumnType BoardColumn::type() const { return columnTypeFromStored(m_typeRaw); }

// Goes through setTypeRaw() instead of assigning the field, so a typed change takes the same path
// as a raw one.
void BoardColumn::setType(ColumnType type) { setTypeRaw(rawValue(type)); }

// Returns the tickets that are not archived in order of position. It first tries to place each one
// straight into its slot and sorts only if the positions turn out not to be 0 to n-1.
std::vector<Ticket*> BoardColumn::activeTickets() const
{
    // The board keeps positions exactly 0 to n-1, so each card drops into its
    // slot in linear time: a column of tens of thousands of cards is read within
    // a frame. Repeated or skipped positions, left by older data, take the sort.
    std::vector<Ticket*> placed(m_tickets.items().size(), nullptr);
    // The number of active tickets and the highest position seen are together enough to tell
    // whether there are gaps. Starting last at -1 lets an empty column, or one with only archived
    // tickets, pass the test below as -1 < 0 and return an empty list.
    qint64 active = 0;
    qint64 last = -1;
    bool distinct = true;
    for (Ticket* ticket : m_tickets) {
        // Archived tickets take no slot, so their old positions may coincide with those of active
        // ones without forcing the sort.
        if (ticket->archivedAt())
            continue;
        const qint64 position = ticket->position();
        // The range is checked before the slot is read, so a negative or too large position never
        // indexes the vector. A filled slot means a repeated position. In either case the partly
        // filled vector is given up and the sort below starts afresh.
        if (position < 0 || position >= static_cast<qint64>(placed.size())
            || placed[static_cast<std::size_t>(position)]) {
            distinct = false;
            break;
        }
        placed[static_cast<std::size_t>(position)] = ticket;
        ++active;
        last = std::max(last, position);
    }
    // Distinct positions below the number of cards fill every slot up to it.
    if (distinct && last < active) {
        // The vector was sized for archived tickets too, so the empty tail is cut off. Of three
        // tickets, one archived, active positions 0 and 1 give active 2 and last 1, and two slots
        // remain. Positions 0 and 2 give last 2, which is not below 2, so slot 1 would be null and
        // the sort is used.
        placed.resize(static_cast<std::size_t>(active));
        return placed;
    }
    std::vector<Ticket*> result;
    for (Ticket* ticket : m_tickets)
        if (!ticket->archivedAt())
            result.push_back(ticket);
    // Tickets that share a position keep their list order, so the fallback gives a repeatable
    // result for repeated positions.
    std::stable_sort(result.begin(), result.end(),
                     [](const Ticket* a, const Ticket* b) { return a->position() < b->position(); });
    return result;
}

// Counts the same tickets that activeTickets() returns, but without building or ordering a list.
// The column's type plays no part.
qsizetype BoardColumn::wipCount() const
{
    return std::count_if(m_tickets.begin(), m_tickets.end(),
                         [](const Ticket* ticket) { return !ticket->archivedAt(); });
}

// The limit itself is still allowed: with a limit of 3, three active tickets are not over it and
// four are. A column without a limit is never over.
bool BoardColumn::isOverWIPLimit() const { return m_wipLimit.has_value() && wipCount() > *m_wipLimit; }

QUuid BoardColumn::owningProjectID() const { return projectIDOf(m_project); }

// ---------------------------------------------------------------------------
// Epic

Epic::Epic(const QString& name, const std::optional<QString>& colorHex, const std::optional<Instant>& dueDate)
    : m_name(name), m_colorHex(colorHex), m_dueDate(dueDate)
{
}

void Epic::setProject(Project* v) { link<Epic>(m_project, v, &Project::m_epics); }

QUuid Epic::owningProjectID() const { return projectIDOf(m_project); }

// ---------------------------------------------------------------------------
// Person

Person::Person(const QString& name, const std::optional<QString>& colorHex) : m_name(name), m_colorHex(colorHex) {}

// Builds up to two letters from the first two words, so "one two three" gives "OT", a single word
// gives one letter, and a name without words gives an empty string.
QString Person::initials() const
{
    QString letters;
    // The first two words lie at the start of a name of any length.
    const QStringList words = Text::words(Text::leadingPart(m_name));
    for (qsizetype i = 0; i < words.size() && i < 2; ++i)
        letters += Text::leftGraphemes(words[i], 1);
    return Text::uppercased(letters);
}

// ---------------------------------------------------------------------------
// Ticket

Ticket::Ticket(qint64 number, const QString& title, const QString& details, TicketPriority priority, qint64 position,
               Instant createdAt)
    : m_number(number),
      m_title(title),
      m_details(details),
      m_priorityRaw(rawValue(priority)),
      m_position(position),
      m_createdAt(createdAt)
{
}

// This and the four setters below each pair a pointer with its own inverse list. They are
// independent: setting a column or an epic does not set the project.
void Ticket::setProject(Project* v) { link<Ticket>(m_project, v, &Project::m_tickets); }

void Ticket::setColumn(BoardColumn* v) { link<Ticket>(m_column, v, &BoardColumn::m_tickets); }

void Ticket::setEpic(Epic* v) { link<Ticket>(m_epic, v, &Epic::m_tickets); }

void Ticket::setAssignee(Person* v) { link<Ticket>(m_assignee, v, &Person::m_tickets); }

void Ticket::setIteration(Iteration* v) { link<Ticket>(m_iteration, v, &Iteration::m_tickets); }

TicketPriority Ticket::priority() const { return ticketPriorityFromStored(m_priorityRaw); }

void Ticket::setPriority(TicketPriority priority) { setPriorityRaw(rawValue(priority)); }

// Bundles the two stored times into a value. Changing that copy has no effect on the ticket until
// it is handed to setFlow().
FlowState Ticket::flow() const { return FlowState{m_startedAt, m_completedAt}; }

// Replaces both times, including with empty ones. To change just one, start from flow(), alter
// that part and pass the whole value back.
void Ticket::setFlow(const FlowState& flow)
{
    setStartedAt(flow.startedAt);
    setCompletedAt(flow.completedAt);
}

// Built from the project's present key on each call, so a changed key or project shows at once.
// Key "APP" and number 12 give "APP-12"; without a project the same ticket reads "TKT-12".
QString Ticket::referenceCode() const
{
    const QString key = m_project ? m_project->key() : QStringLiteral("TKT");
    return key + QLatin1Char('-') + QString::number(m_number);
}

// Being open depends on the archive time and the column's type, not on completedAt. A ticket with
// no column counts as open, while an archived one is closed wherever it stands.
bool Ticket::isOpen() const
{
    if (m_archivedAt)
        return false;
    return !m_column || m_column->type() != ColumnType::done;
}

// The manual flag is tested first, so the links are walked only for tickets that are not flagged.
bool Ticket::isFlaggedOrWaiting() const { return m_blocked || !openBlockers().empty(); }

// A blockedBy link runs from the ticket that waits to the one it waits for, so the blockers are
// the targets of outgoing links. Those done or archived drop out through isOpen(). Only direct
// blockers are listed, and two links to the same target list it twice.
std::vector<Ticket*> Ticket::openBlockers() const
{
    std::vector<Ticket*> result;
    for (const TicketLink* link : m_outgoingLinks)
        if (link->kind() == LinkKind::blockedBy && link->target() && link->target()->isOpen())
            result.push_back(link->target());
    return result;
}

// The reverse view of the same links: tickets that wait for this one are the sources of its
// incoming links. Unlike openBlockers(), it does not filter by isOpen(), so finished tickets are
// included.
std::vector<Ticket*> Ticket::blocksTickets() const
{
    std::vector<Ticket*> result;
    for (const TicketLink* link : m_incomingLinks)
        if (link->kind() == LinkKind::blockedBy && link->source())
            result.push_back(link->source());
    return result;
}

// A relatedTo link has no meaningful direction but is stored with one, so both lists must be read
// for the relation to show on either ticket. Outgoing ones come first. If two tickets are linked
// in both directions, each lists the other twice.
std::vector<Ticket*> Ticket::relatedTickets() const
{
    std::vector<Ticket*> result;
    for (const TicketLink* link : m_outgoingLinks)
        if (link->kind() == LinkKind::relatedTo && link->target())
            result.push_back(link->target());
    for (const TicketLink* link : m_incomingLinks)
        if (link->kind() == LinkKind::relatedTo && link->source())
            result.push_back(link->source());
    return result;
}

std::optional<double> Ticket::cycleTimeDays() const { return flow().cycleTimeDays(); }

// Asks for the events to be loaded before giving out the list, since their type is marked
// loadedOnFirstUse(). Code that needs a full history should call this and not read m_events.
const ToMany<TicketEvent>& Ticket::events() const
{
    requireLoaded(TicketEvent::staticEntityType());
    return m_events;
}

const ToMany<TicketComment>& Ticket::comments() const
{
    requireLoaded(TicketComment::staticEntityType());
    return m_comments;
}

std::vector<TicketEvent*> Ticket::sortedEvents() const
{
    // Goes through events() and not the field, so the load has been requested before the list is
    // copied and sorted by time.
    return sortedBy(events(), [](const TicketEvent* e) { return e->at(); });
}

std::vector<ChecklistItem*> Ticket::sortedChecklist() const
{
    return sortedBy(m_checklist, [](const ChecklistItem* c) { return c->position(); });
}

qsizetype Ticket::checklistDone() const
{
    return std::count_if(m_checklist.begin(), m_checklist.end(), [](const ChecklistItem* c) { return c->isDone(); });
}

QString Ticket::columnName() const { return m_column ? m_column->name() : QString(); }

// A ticket without a column gives 0, the same as a column at position 0, so test the column itself
// where the two must be told apart.
qint64 Ticket::columnPosition() const { return m_column ? m_column->position() : 0; }

QString Ticket::assigneeName() const { return m_assignee ? m_assignee->name() : QString(); }

QString Ticket::epicName() const { return m_epic ? m_epic->name() : QString(); }

QString Ticket::iterationName() const { return m_iteration ? m_iteration->name() : QString(); }

// Substituting distantFuture puts tickets without a due date after dated ones in an ascending
// sort, with no special case in the comparison.
Instant Ticket::dueSortKey() const { return m_dueDate.value_or(distantFuture); }

QUuid Ticket::owningProjectID() const { return projectIDOf(m_project); }

// ---------------------------------------------------------------------------
// Events, comments, checklist items

TicketEvent::TicketEvent(Instant at, const BoardColumn* from, const BoardColumn& to)
    : m_at(at), m_toColumnID(to.id()), m_toColumnName(to.name())
{
    // The event copies the ids and names of the columns and keeps no pointer, so it still tells
    // the move as it happened after a column is renamed or deleted. A null from leaves the two
    // source fields at their defaults, while the destination is a reference and must exist.
    if (from) {
        m_fromColumnID = from->id();
        m_fromColumnName = from->name();
    }
}

void TicketEvent::setTicket(Ticket* v) { link<TicketEvent>(m_ticket, v, &Ticket::m_events); }

QUuid TicketEvent::owningProjectID() const { return projectIDOfTicket(m_ticket); }

TicketComment::TicketComment(const QString& body, Instant createdAt) : m_body(body), m_createdAt(createdAt) {}

void TicketComment::setTicket(Ticket* v) { link<TicketComment>(m_ticket, v, &Ticket::m_comments); }

QUuid TicketComment::owningProjectID() const { return projectIDOfTicket(m_ticket); }

ChecklistItem::ChecklistItem(const QString& title, qint64 position) : m_title(title), m_position(position) {}

void ChecklistItem::setTicket(Ticket* v) { link<ChecklistItem>(m_ticket, v, &Ticket::m_checklist); }

QUuid ChecklistItem::owningProjectID() const { return projectIDOfTicket(m_ticket); }

// ---------------------------------------------------------------------------
// Links

TicketLink::TicketLink(LinkKind kind, Instant createdAt) : m_kindRaw(rawValue(kind)), m_createdAt(createdAt) {}

// The source is the ticket the link is read from: for blockedBy it is the one that waits, and the
// target is the one that blocks.
void TicketLink::setSource(Ticket* v) { link<TicketLink>(m_source, v, &Ticket::m_outgoingLinks); }

void TicketLink::setTarget(Ticket* v) { link<TicketLink>(m_target, v, &Ticket::m_incomingLinks); }

LinkKind TicketLink::kind() const { return linkKindFromStored(m_kindRaw); }

// The source's project decides, and the target's is used when the source gives no id, so a link
// with just one end attached can still be placed in a project.
QUuid TicketLink::owningProjectID() const
{
    const QUuid source = projectIDOfTicket(m_source);
    return source.isNull() ? projectIDOfTicket(m_target) : source;
}

TicketFileLink::TicketFileLink(const QString& name, const QString& path, Instant addedAt)
    : m_name(name), m_path(path), m_addedAt(addedAt)
{
}

// Prefers the location the bookmark resolves to and passes the bookmark along with it. With no
// bookmark, or one that does not resolve, it falls back to the stored path and carries no
// bookmark. The stored path is not updated when the two differ.
LinkedFile TicketFileLink::linkedFile() const
{
    if (m_bookmark) {
        if (auto resolved = FileLinkToken::resolve(*m_bookmark))
            return LinkedFile(*resolved, m_bookmark);
    }
    return LinkedFile(m_path, std::nullopt);
}

// The existence test is run inside withAccess() instead of on a plain linkedFile() result, so it
// sees the file under the same access as other users of the link.
bool TicketFileLink::isReachable() const
{
    return withAccess([](const LinkedFile& file) { return file.exists(); });
}

void TicketFileLink::setTicket(Ticket* v) { link<TicketFileLink>(m_ticket, v, &Ticket::m_fileLinks); }

QUuid TicketFileLink::owningProjectID() const { return projectIDOfTicket(m_ticket); }

// ---------------------------------------------------------------------------
// ForecastRecord

ForecastRecord::ForecastRecord(const ForecastRecordValues& values)
    : m_runAt(values.runAt),
      m_kindRaw(rawValue(values.kind)),
      m_asOfDay(dayText(values.asOf)),
      m_backlog(values.backlog),
      m_whatIfPercent(values.whatIfPercent),
      m_samples(values.samples),
      m_resultCounts(values.resultCounts),
      m_inconclusive(values.inconclusive),
      m_confidencePct(values.confidencePct),
      m_note(values.note)
{
    // An absent target or commitment leaves its text field unset, which target() and commitment()
    // report as no day.
    if (values.target)
        m_targetDay = dayText(*values.target);
    // The raw value is passed with its explicit length, so the conversion does not rely on a
    // terminating zero. Tiers are appended in the order given.
    for (ProvenanceTier tier : values.provenance)
        m_provenance.append(QString::fromLatin1(rawValue(tier).data(), static_cast<qsizetype>(rawValue(tier).size())));
    for (const CivilDate& day : values.resultDays)
        m_resultDays.append(dayText(day));
    if (values.commitment)
        m_commitmentDay = dayText(*values.commitment);
}

void ForecastRecord::setProject(Project* v) { link<ForecastRecord>(m_project, v, &Project::m_forecasts); }

ForecastKind ForecastRecord::kind() const { return forecastKindFromStored(m_kindRaw); }

std::optional<CivilDate> ForecastRecord::asOf() const { return dayFromText(m_asOfDay); }

// The result is empty both when no target was stored and when the stored text gives no day.
// Callers cannot tell the two apart from this value alone.
std::optional<CivilDate> ForecastRecord::target() const
{
    return m_targetDay ? dayFromText(*m_targetDay) : std::nullopt;
}

std::optional<CivilDate> ForecastRecord::commitment() const
{
    return m_commitmentDay ? dayFromText(*m_commitmentDay) : std::nullopt;
}

// Keeps one entry for each stored text, with an empty optional where a text gives no day. Skipping
// those would shift later entries and break any match by index.
std::vector<std::optional<CivilDate>> ForecastRecord::resultDates() const
{
    std::vector<std::optional<CivilDate>> result;
    result.reserve(static_cast<std::size_t>(m_resultDays.size()));
    for (const QString& text : m_resultDays)
        result.push_back(dayFromText(text));
    return result;
}

QUuid ForecastRecord::owningProjectID() const { return projectIDOf(m_project); }

// ---------------------------------------------------------------------------
// Iteration, epic dependency, milestone

Iteration::Iteration(const QString& name, const QString& goal, Instant startDate, Instant endDate)
    : m_name(name), m_goal(goal), m_startDate(startDate), m_endDate(endDate)
{
}

void Iteration::setProject(Project* v) { link<Iteration>(m_project, v, &Project::m_iterations); }

// The state follows from the two recorded times, not from startDate and endDate: an iteration
// whose start date has passed stays planned until startedAt is set.
IterationState Iteration::state() const
{
    // Closing is tested first because a closed iteration can still carry its startedAt, and the
    // other order would report it as active.
    if (m_closedAt)
        return IterationState::closed;
    if (m_startedAt)
        return IterationState::active;
    return IterationState::planned;
}

QUuid Iteration::owningProjectID() const { return projectIDOf(m_project); }

EpicDependency::EpicDependency(Instant createdAt) : m_createdAt(createdAt) {}

// Files the dependency under the predecessor's requiredBy list; setSuccessor() uses the other
// epic's waitsOn. Both must be called to join two epics, in either order.
void EpicDependency::setPredecessor(Epic* v) { link<EpicDependency>(m_predecessor, v, &Epic::m_requiredBy); }

void EpicDependency::setSuccessor(Epic* v) { link<EpicDependency>(m_successor, v, &Epic::m_waitsOn); }

QUuid EpicDependency::owningProjectID() const
{
    // The successor is used whenever it is set, and the predecessor only stands in when there is
    // no successor. With neither, or with an epic that has no project, the id is null.
    const Epic* epic = m_successor ? m_successor : m_predecessor;
    return epic && epic->project() ? epic->project()->id() : QUuid();
}

Milestone::Milestone(const QString& name, Instant date) : m_name(name), m_date(date) {}

void Milestone::setProject(Project* v) { link<Milestone>(m_project, v, &Project::m_milestones); }

// The epic is optional and separate from the project: owningProjectID() reads only m_project, so
// setting an epic alone does not give the milestone a project.
void Milestone::setEpic(Epic* v) { link<Milestone>(m_epic, v, &Epic::m_milestones); }

QUuid Milestone::owningProjectID() const { return projectIDOf(m_project); }
