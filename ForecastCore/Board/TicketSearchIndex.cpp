#include "Board/TicketSearchIndex.h"

#include "Board/TicketFilter.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

// The same text, not an equal one: while the index holds a text its storage
// cannot be reused, so the same address and length mean it was not replaced.
bool same(const QString& kept, const QString& current)
{
    return kept.constData() == current.constData() && kept.size() == current.size();
}

const QString& projectKey(const Ticket& ticket)
{
    static const QString none;
    return ticket.project() ? ticket.project()->key() : none;
}

const QString& epicName(const Ticket& ticket)
{
    static const QString none;
    return ticket.epic() ? ticket.epic()->name() : none;
}

const QString& assigneeName(const Ticket& ticket)
{
    static const QString none;
    return ticket.assignee() ? ticket.assignee()->name() : none;
}

constexpr int waitingForCommentsMs = 20;

} // namespace

TicketSearchIndex::TicketSearchIndex(ModelContext& context) : QObject(&context), m_context(context)
{
    connect(&context, &ModelContext::changed, this, &TicketSearchIndex::modelChanged);
    m_preparing.setInterval(0);
    connect(&m_preparing, &QTimer::timeout, this, &TicketSearchIndex::prepareSome);
}

void TicketSearchIndex::prepare(const Project& project)
{
    m_context.requireOwningThread();
    m_preparedProject = project.id();
    m_preparedCount = 0;
    m_preparing.start(0);
}

void TicketSearchIndex::prepareSome()
{
    // Held by id: the project may be gone by the time the loop is idle again.
    const Project* project = m_context.object<Project>(m_preparedProject);
    if (!project) {
        m_preparing.stop();
        return;
    }
    // The comments are read while idle too: folding before they are in would
    // read them all at once here, in one long stall, or fold every ticket twice.
    // A store that cannot give them is searched without them.
    const EntityType& comments = TicketComment::staticEntityType();
    if (!m_context.isLoaded(comments) && !m_context.isUnreadable(comments)) {
        m_preparing.setInterval(waitingForCommentsMs);
        return;
    }
    const bool withComments = m_context.isLoaded(comments);
    m_preparing.setInterval(0);
    // Short enough that a key press waiting behind it is not felt.
    constexpr qint64 sliceNs = 6'000'000;
    QElapsedTimer slice;
    slice.start();
    const ToMany<Ticket>& tickets = project->tickets();
    while (m_preparedCount < tickets.size() && slice.nsecsElapsed() < sliceNs)
        for (const qsizetype end = std::min(tickets.size(), m_preparedCount + 64); m_preparedCount < end;)
            foldedText(*tickets[m_preparedCount++], withComments);
    if (m_preparedCount >= tickets.size())
        m_preparing.stop();
}

TicketSearchIndex& TicketSearchIndex::of(ModelContext& context)
{
    context.requireOwningThread();
    if (auto* index = context.findChild<TicketSearchIndex*>(QString(), Qt::FindDirectChildrenOnly))
        return *index;
    return *new TicketSearchIndex(context);
}

TicketSearchIndex::Sources TicketSearchIndex::sourcesOf(const Ticket& ticket, bool withComments)
{
    Sources sources{ticket.title(),
                    ticket.details(),
                    ticket.number(),
                    projectKey(ticket),
                    epicName(ticket),
                    assigneeName(ticket),
                    ticket.tags(),
                    {},
                    {}};
    if (withComments)
        for (const TicketComment* comment : ticket.comments())
            sources.comments.push_back(comment->body());
    for (const ChecklistItem* item : ticket.checklist())
        sources.checklist.push_back(item->title());
    return sources;
}

bool TicketSearchIndex::stillCurrent(const Sources& sources, const Ticket& ticket, bool withComments)
{
    if (!same(sources.title, ticket.title()) || !same(sources.details, ticket.details())
        || sources.number != ticket.number() || !same(sources.key, projectKey(ticket))
        || !same(sources.epicName, epicName(ticket)) || !same(sources.assigneeName, assigneeName(ticket)))
        return false;
    if (sources.tags.constData() != ticket.tags().constData() || sources.tags.size() != ticket.tags().size())
        return false;
    const ToMany<ChecklistItem>& checklist = ticket.checklist();
    if (sources.checklist.size() != static_cast<std::size_t>(checklist.size()))
        return false;
    for (std::size_t i = 0; i < sources.checklist.size(); ++i)
        if (!same(sources.checklist[i], checklist[static_cast<qsizetype>(i)]->title()))
            return false;
    if (!withComments)
        return sources.comments.empty();
    // Read through the list once: each look at it checks that the comments are in.
    const ToMany<TicketComment>& comments = ticket.comments();
    if (sources.comments.size() != static_cast<std::size_t>(comments.size()))
        return false;
    for (std::size_t i = 0; i < sources.comments.size(); ++i)
        if (!same(sources.comments[i], comments[static_cast<qsizetype>(i)]->body()))
            return false;
    return true;
}

const QString& TicketSearchIndex::foldedText(const Ticket& ticket)
{
    return foldedText(ticket, commentsSearchable(ticket));
}

const QString& TicketSearchIndex::foldedText(const Ticket& ticket, bool withComments)
{
    m_context.requireOwningThread();
    auto it = m_entries.find(&ticket);
    if (it != m_entries.end() && stillCurrent(it->sources, ticket, withComments))
        return it->folded;
    Entry entry{sourcesOf(ticket, withComments), Text::foldedForSearch(searchText(ticket))};
    if (it != m_entries.end())
        *it = std::move(entry);
    else
        it = m_entries.emplace(&ticket, std::move(entry));
    return it->folded;
}

void TicketSearchIndex::modelChanged(const ModelChange& change)
{
    // Deleted objects are never read, only forgotten.
    for (ModelObject* object : change.deleted)
        m_entries.remove(object);
}
