#include "Board/BoardError.h"
#include "Board/BoardService.h"
#include "Board/PMError.h"
#include "Model/FileLinkToken.h"
#include "Model/TicketBounds.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

namespace {

// Whether `start` already waits on `sought`, directly or through a chain of
// blocked_by links. The visited set ends the walk even on links that already
// loop, whatever put them there.
bool waits(const Ticket& start, const Ticket& sought)
{
    const QString blockedBy = rawValue(LinkKind::blockedBy);
    std::vector<const Ticket*> stack{&start};
    QSet<QUuid> visited;
    while (!stack.empty()) {
        const Ticket* ticket = stack.back();
        stack.pop_back();
        if (ticket->id() == sought.id())
            return true;
        if (visited.contains(ticket->id()))
            continue;
        visited.insert(ticket->id());
        for (const TicketLink* link : ticket->outgoingLinks())
            if (link->kindRaw() == blockedBy && link->target())
                stack.push_back(link->target());
    }
    return false;
}

bool linksTo(const Ticket& from, const Ticket& to, LinkKind kind)
{
    for (const TicketLink* link : from.outgoingLinks())
        if (link->kind() == kind && link->target() && link->target()->id() == to.id())
            return true;
    return false;
}

} // namespace

TicketLink* BoardService::addLink(Ticket& from, Ticket& to, LinkKind kind, Instant now)
{
    ModelOperation operation(m_context);
    if (from.id() == to.id())
        throw PMError::linkToSelf();
    if (!from.project() || !to.project() || from.project()->id() != to.project()->id())
        throw PMError::differentProject();
    if (linksTo(from, to, kind) || (kind == LinkKind::relatedTo && linksTo(to, from, LinkKind::relatedTo)))
        throw PMError::duplicateLink();
    // The new link makes `from` wait on `to`; if `to` already waits on `from`,
    // neither could ever start.
    if (kind == LinkKind::blockedBy && waits(to, from))
        throw PMError::blockingCycle();
    if (TicketBounds::linkCount(from) >= TicketBounds::maxLinks
        || TicketBounds::linkCount(to) >= TicketBounds::maxLinks)
        throw BoardError::ticketListFull(BoardError::TicketList::links);

    TicketLink* link = context().insert(std::make_unique<TicketLink>(kind, now));
    link->setSource(&from);
    link->setTarget(&to);
    operation.commit();
    return link;
}

void BoardService::removeLink(TicketLink& link)
{
    ModelOperation operation(m_context);
    context().remove(&link);
    operation.commit();
}

TicketFileLink* BoardService::addFileLink(Ticket& ticket, const QString& path, Instant now)
{
    ModelOperation operation(m_context);
    if (path.isEmpty())
        throw PMError::emptyText();
    requireStorableText(path);
    if (ticket.fileLinks().size() >= TicketBounds::maxFileLinks)
        throw BoardError::ticketListFull(BoardError::TicketList::fileLinks);

    // The last component even of a path written with a trailing separator.
    const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    auto fileLink = std::make_unique<TicketFileLink>(name, path, now);
    // Only a link made here, from the user's own pick, carries a token; without
    // one a pack never reads the file.
    fileLink->setBookmark(FileLinkToken::make(path));
    TicketFileLink* inserted = context().insert(std::move(fileLink));
    inserted->setTicket(&ticket);
    operation.commit();
    return inserted;
}

void BoardService::removeFileLink(TicketFileLink& fileLink)
{
    ModelOperation operation(m_context);
    context().remove(&fileLink);
    operation.commit();
}
