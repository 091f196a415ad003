#include "Backup/Backup.h"
#include "Forecast/ForecastService.h"
#include "Model/CivilDateConversions.h"
#include "Model/ColumnType.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/ModelEnums.h"
#include "Model/Models.h"
#include "Model/Text.h"
#include "Model/TicketBounds.h"

#include <QHashFunctions>

#include <functional>
#include <limits>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "ThroughputHistory.h"

namespace Backup {

namespace {

std::optional<CivilDate> dayFromText(const QString& text) { return CivilDate::fromISO(text.toStdString()); }

// The standard containers rather than Qt's hash, which ends the process when
// an insertion cannot allocate: a restore that runs out of memory is refused
// like any other failure.
struct QtKeyHash {
    template <class Key>
    std::size_t operator()(const Key& key) const
    {
        return qHash(key);
    }
};
template <class Key, class Value>
using Map = std::unordered_map<Key, Value, QtKeyHash>;

// The records of an optional list, read in place (a copy would be detached,
// which Qt does not do safely when memory runs out).
template <class Record>
std::span<const Record> listOrNone(const std::optional<QList<Record>>& list)
{
    return list ? std::span(list->constData(), std::size_t(list->size())) : std::span<const Record>();
}

// The object stored under `key`, or none.
template <class Key, class Object>
Object* find(const Map<Key, Object*>& map, const Key& key)
{
    const auto found = map.find(key);
    return found == map.end() ? nullptr : found->second;
}

// The name of a project restored beside the one it was backed up from: the
// suffix whole, and of the name what leaves room for it within a stored text,
// cut where a character a reader sees ends.
QString restoredName(const QString& name)
{
    const QString suffix = QStringLiteral(" (restored)");
    QString kept = Text::leadingPart(name, Text::maxReadLength - suffix.size());
    // A cut just past a space (the one before an earlier mark, for a project
    // restored beside itself again) would put two spaces before the mark.
    while (kept.size() < name.size() && !kept.isEmpty() && kept.back().isSpace())
        kept.chop(1);
    return kept + suffix;
}

// Everything one call adds, and what it needs to resolve the file's references.
class Restore {
public:
    explicit Restore(ModelContext& context) : m_context(context) {}

    Report run(const File& file, const Cuts& cuts)
    {
        restorePeople(file.people);
        for (const Project* project : m_context.fetch<Project>())
            m_existingProjectIDs.insert(project->id());
        if (file.links) {
            // The writer never names a project twice; should a file do so,
            // keeping both lists loses nothing.
            for (const ProjectLinks& entry : *file.links)
                m_linksByProject[entry.projectID].push_back(&entry.links);
        }
        for (const ProjectRecord& record : file.projects)
            restoreProject(record);
        reportLeftOut(cuts.texts, QStringLiteral("text(s) longer than %1 characters were cut to that length."),
                      Text::maxReadLength);
        reportLeftOut(cuts.tags, QStringLiteral("tag(s) past a ticket's first %1 were left out."),
                      TicketBounds::maxTags);
        reportLeftOut(cuts.checklistItems, QStringLiteral("checklist item(s) past a ticket's first %1 were left out."),
                      TicketBounds::maxChecklistItems);
        reportLeftOut(cuts.fileLinks, QStringLiteral("linked file(s) past a ticket's first %1 were left out."),
                      TicketBounds::maxFileLinks);
        reportLeftOut(m_linksLeftOut, QStringLiteral("ticket link(s) past a ticket's first %1 were left out."),
                      TicketBounds::maxLinks);
        if (m_repeatedLinks > 0) {
            m_report.warnings.append(plainIntegerText(m_repeatedLinks)
                                     + QStringLiteral(" ticket link(s) that repeated another were left out."));
            m_report.skipped += m_repeatedLinks;
        }
        return m_report;
    }

private:
    // A reference that could not be resolved, dropped.
    void warn(const QString& line)
    {
        m_report.warnings.append(line);
        ++m_report.skipped;
    }

    // One line for all the things of one kind left out, each a problem skipped.
    void reportLeftOut(qint64 count, const QString& what, qint64 bound)
    {
        if (count == 0)
            return;
        m_report.warnings.append(plainIntegerText(count) + QLatin1Char(' ') + what.arg(plainIntegerText(bound)));
        m_report.skipped += count;
    }

    // Whether a ticket takes no more links, at either end.
    static bool holdsMostLinks(const Ticket& ticket)
    {
        return TicketBounds::linkCount(ticket) >= TicketBounds::maxLinks;
    }

    // What makes two links one: the same kind from the same ticket to the same
    // ticket, and related-to between the same two tickets either way round,
    // which the board holds once as it does when the user links them.
    struct LinkIdentity {
        const Ticket* from;
        const Ticket* to;
        LinkKind kind;
        bool operator==(const LinkIdentity&) const = default;

        static LinkIdentity of(const Ticket* source, const Ticket* target, LinkKind kind)
        {
            if (kind == LinkKind::relatedTo && std::less<const Ticket*>()(target, source))
                std::swap(source, target);
            return {source, target, kind};
        }
    };
    struct LinkIdentityHash {
        std::size_t operator()(const LinkIdentity& link) const
        {
            return qHashMulti(0, link.from, link.to, int(link.kind));
        }
    };

    void restorePeople(const QList<PersonRecord>& records)
    {
        for (Person* person : m_context.fetch<Person>())
            m_peopleByName.insert_or_assign(Text::caselessKey(person->name()), person);
        for (const PersonRecord& record : records) {
            const QString key = Text::caselessKey(record.name);
            if (Person* existing = find(m_peopleByName, key)) {
                m_peopleByID.insert_or_assign(record.id, existing);
                continue;
            }
            Person* person = m_context.insert(std::make_unique<Person>(record.name, record.colorHex));
            person->setEmail(record.email.value_or(QString()));
            person->setPhone(record.phone.value_or(QString()));
            m_peopleByName.insert_or_assign(key, person);
            m_peopleByID.insert_or_assign(record.id, person);
            ++m_report.people;
        }
    }

    void restoreProject(const ProjectRecord& record)
    {
        const QString name = m_existingProjectIDs.contains(record.id) ? restoredName(record.name) : record.name;
        Project* project = m_context.insert(std::make_unique<Project>(name, record.key, record.createdAt));
        project->setCommittedDate(record.committedDate);
        project->setFillerCounts(record.fillerCounts);
        project->setFillerTierRaw(record.fillerTierRaw);
        project->setFillerLambda(usableFillerLambda(record.fillerLambda));
        project->setClientName(record.clientName);
        project->setClientCompany(record.clientCompany);
        project->setClientEmail(record.clientEmail);
        project->setInternalName(record.internalName);
        project->setInternalEmail(record.internalEmail);

        // References never reach another project's objects.
        m_columnsByID.clear();
        m_epicsByID.clear();
        m_iterationsByID.clear();
        m_ticketsByID.clear();

        for (const ColumnRecord& c : record.columns) {
            const ColumnType type = columnTypeFromRawValue(c.type).value_or(ColumnType::backlog);
            BoardColumn* column = m_context.insert(std::make_unique<BoardColumn>(c.name, c.position, type, c.wipLimit));
            column->setProject(project);
            m_columnsByID.insert_or_assign(c.id, column);
        }
        for (const EpicRecord& e : record.epics) {
            Epic* epic = m_context.insert(std::make_unique<Epic>(e.name, e.colorHex, e.dueDate));
            epic->setStartDate(e.startDate);
            epic->setDetails(e.details);
            epic->setProject(project);
            m_epicsByID.insert_or_assign(e.id, epic);
        }
        for (const EpicDependencyRecord& d : listOrNone(record.epicDependencies)) {
            Epic* predecessor = find(m_epicsByID, d.predecessorID);
            Epic* successor = find(m_epicsByID, d.successorID);
            if (!predecessor || !successor) {
                warn(record.key + QStringLiteral(": an epic dependency referred to a missing epic and was dropped."));
                continue;
            }
            EpicDependency* dependency = m_context.insert(std::make_unique<EpicDependency>(d.createdAt));
            dependency->setPredecessor(predecessor);
            dependency->setSuccessor(successor);
            ++m_report.epicDependencies;
        }
        for (const MilestoneRecord& m : listOrNone(record.milestones)) {
            Milestone* milestone = m_context.insert(std::make_unique<Milestone>(m.name, m.date));
            milestone->setDetails(m.details);
            milestone->setCompletedAt(m.completedAt);
            milestone->setProject(project);
            if (m.epicID)
                milestone->setEpic(find(m_epicsByID, *m.epicID));
            ++m_report.milestones;
        }
        for (const IterationRecord& i : listOrNone(record.iterations)) {
            Iteration* iteration =
                m_context.insert(std::make_unique<Iteration>(i.name, i.goal, i.startDate, i.endDate));
            iteration->setStartedAt(i.startedAt);
            iteration->setClosedAt(i.closedAt);
            iteration->setCommittedCount(i.committedCount);
            iteration->setFinishedCount(i.finishedCount);
            iteration->setCarriedOverCount(i.carriedOverCount);
            iteration->setProject(project);
            m_iterationsByID.insert_or_assign(i.id, iteration);
            ++m_report.iterations;
        }

        qint64 highestNumber = std::numeric_limits<qint64>::min();
        for (const TicketRecord& t : record.tickets) {
            restoreTicket(t, *project);
            highestNumber = std::max(highestNumber, t.number);
        }
        // A new ticket must never repeat a restored ticket's number, whatever
        // the file says the next number is, nor be numbered below 1. A ticket
        // at the top of the range leaves the project no number: the top itself
        // stands for that, and adding a ticket says the numbers are used up.
        qint64 nextNumber = std::max<qint64>(record.nextTicketNumber, 1);
        if (!record.tickets.isEmpty())
            nextNumber = std::max(nextNumber, highestNumber == std::numeric_limits<qint64>::max() ? highestNumber
                                                                                                  : highestNumber + 1);
        project->setNextTicketNumber(nextNumber);

        const auto links = m_linksByProject.find(record.id);
        if (links != m_linksByProject.end()) {
            // A file made by hand may repeat a link; the board holds it once, and
            // the repeats take none of the tickets' room for links.
            std::unordered_set<LinkIdentity, LinkIdentityHash> restored;
            for (const QList<LinkRecord>* list : links->second) {
                for (const LinkRecord& l : *list) {
                    Ticket* source = find(m_ticketsByID, l.sourceID);
                    Ticket* target = find(m_ticketsByID, l.targetID);
                    if (!source || !target)
                        continue;
                    const LinkKind kind = linkKindFromStored(l.kind);
                    const LinkIdentity identity = LinkIdentity::of(source, target, kind);
                    if (restored.contains(identity)) {
                        ++m_repeatedLinks;
                        continue;
                    }
                    if (holdsMostLinks(*source) || holdsMostLinks(*target)) {
                        ++m_linksLeftOut;
                        continue;
                    }
                    TicketLink* link = m_context.insert(std::make_unique<TicketLink>(kind, l.createdAt));
                    link->setSource(source);
                    link->setTarget(target);
                    restored.insert(identity);
                }
            }
        }

        for (const ForecastRecordData& f : record.forecasts)
            restoreForecast(f, *project);

        ++m_report.projects;
    }

    void restoreTicket(const TicketRecord& t, Project& project)
    {
        Ticket* ticket = m_context.insert(std::make_unique<Ticket>(
            t.number, t.title, t.details, ticketPriorityFromStored(t.priority), t.position, t.createdAt));
        ticket->setStartedAt(t.startedAt);
        ticket->setCompletedAt(t.completedAt);
        ticket->setArchivedAt(t.archivedAt);
        ticket->setDueDate(t.dueDate);
        ticket->setTags(t.tags);
        ticket->setBlocked(t.blocked);
        ticket->setThisWeek(t.thisWeek.value_or(false));
        ticket->setProject(&project);
        if (t.columnID)
            ticket->setColumn(find(m_columnsByID, *t.columnID));
        if (t.epicID)
            ticket->setEpic(find(m_epicsByID, *t.epicID));
        if (t.assigneeID)
            ticket->setAssignee(find(m_peopleByID, *t.assigneeID));
        if (t.iterationID)
            ticket->setIteration(find(m_iterationsByID, *t.iterationID));

        for (const EventRecord& e : t.events) {
            BoardColumn* to = find(m_columnsByID, e.toColumnID);
            if (!to) {
                warn(project.key() + QLatin1Char('-') + plainIntegerText(t.number)
                     + QStringLiteral(": a column move referred to a missing column and was dropped."));
                continue;
            }
            const BoardColumn* from = e.fromColumnID ? find(m_columnsByID, *e.fromColumnID) : nullptr;
            TicketEvent* event = m_context.insert(std::make_unique<TicketEvent>(e.at, from, *to));
            // The names the move was recorded with, not the columns' present names.
            event->setFromColumnName(e.fromColumnName);
            event->setToColumnName(e.toColumnName);
            event->setTicket(ticket);
        }
        for (const CommentRecord& c : t.comments) {
            TicketComment* comment = m_context.insert(std::make_unique<TicketComment>(c.body, c.createdAt));
            comment->setTicket(ticket);
        }
        for (const ChecklistRecord& c : t.checklist) {
            ChecklistItem* item = m_context.insert(std::make_unique<ChecklistItem>(c.title, c.position));
            item->setIsDone(c.isDone);
            item->setTicket(ticket);
        }
        for (const FileLinkRecord& f : t.fileLinks) {
            TicketFileLink* link = m_context.insert(std::make_unique<TicketFileLink>(f.name, f.path, f.addedAt));
            link->setBookmark(f.bookmark);
            link->setTicket(ticket);
        }
        m_ticketsByID.insert_or_assign(t.id, ticket);
        ++m_report.tickets;
    }

    void restoreForecast(const ForecastRecordData& f, Project& project)
    {
        const CivilDate asOf = dayFromText(f.asOfDay).value_or(civilDateUTC(f.runAt));
        const std::optional<CivilDate> target = f.targetDay ? dayFromText(*f.targetDay) : std::nullopt;
        const std::optional<CivilDate> commitment = f.commitmentDay ? dayFromText(*f.commitmentDay) : std::nullopt;
        std::vector<ProvenanceTier> provenance;
        for (const QString& text : f.provenance)
            if (const auto tier = provenanceTierFromRawValue(text.toStdString()))
                provenance.push_back(*tier);
        std::vector<CivilDate> resultDays;
        for (const QString& text : f.resultDays)
            if (const auto day = dayFromText(text))
                resultDays.push_back(*day);
        ForecastRecord* forecast = m_context.insert(std::make_unique<ForecastRecord>(ForecastRecordValues{
            .kind = forecastKindFromStored(f.kind),
            .runAt = f.runAt,
            .asOf = asOf,
            .backlog = f.backlog,
            .target = target,
            .whatIfPercent = f.whatIfPercent,
            .samples = f.samples,
            .provenance = provenance,
            .resultDays = resultDays,
            .resultCounts = f.resultCounts,
            .inconclusive = f.inconclusive,
            .commitment = commitment,
            .confidencePct = f.confidencePct,
            .note = f.note,
        }));
        forecast->setProject(&project);
        ++m_report.forecasts;
    }

    ModelContext& m_context;
    Report m_report;
    Map<QString, Person*> m_peopleByName;
    Map<QUuid, Person*> m_peopleByID;
    std::unordered_set<QUuid, QtKeyHash> m_existingProjectIDs;
    Map<QUuid, std::vector<const QList<LinkRecord>*>> m_linksByProject; // the file's lists, read in place
    Map<QUuid, BoardColumn*> m_columnsByID;
    Map<QUuid, Epic*> m_epicsByID;
    Map<QUuid, Iteration*> m_iterationsByID;
    Map<QUuid, Ticket*> m_ticketsByID;
    qint64 m_linksLeftOut = 0;
    qint64 m_repeatedLinks = 0;
};

} // namespace

Report restoreBackup(ModelContext& context, const QByteArray& bytes)
{
    // Whatever fails, the context is back in its saved state before the user
    // is told: no later save writes a part of the restore.
    ModelOperation operation(context);
    Report report;
    {
        // The records go before the save: what the store needs of them, the
        // new objects hold by then.
        Cuts cuts;
        const File file = readBackup(bytes, &cuts);
        report = Restore(context).run(file, cuts);
    }
    operation.commit();
    return report;
}

} // namespace Backup
