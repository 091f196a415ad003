#include "Board/TicketFilter.h"

#include "Board/TicketSearchIndex.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QCoreApplication>
#include <QStringMatcher>
#include <QThread>

#include <algorithm>

namespace {

// The filter reads live models, which belong to the main thread; a call from
// elsewhere would race the context, so it is a programming error.
void requireMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr && QThread::currentThread() != app->thread())
        qFatal("The ticket filter was used off the main thread.");
}

} // namespace

QString rawValue(StatusFilter status)
{
    switch (status) {
    case StatusFilter::any:
        return QStringLiteral("any");
    case StatusFilter::notStarted:
        return QStringLiteral("notStarted");
    case StatusFilter::inProgress:
        return QStringLiteral("inProgress");
    case StatusFilter::done:
        return QStringLiteral("done");
    }
    return {};
}

std::optional<StatusFilter> statusFilterFromRawValue(const QString& text)
{
    for (StatusFilter status : allStatusFilters)
        if (rawValue(status) == text)
            return status;
    return std::nullopt;
}

QString label(StatusFilter status)
{
    switch (status) {
    case StatusFilter::any:
        return QStringLiteral("Any status");
    case StatusFilter::notStarted:
        return QStringLiteral("Not started");
    case StatusFilter::inProgress:
        return QStringLiteral("In progress");
    case StatusFilter::done:
        return QStringLiteral("Done");
    }
    return {};
}

std::optional<ColumnType> requiredColumnType(StatusFilter status)
{
    switch (status) {
    case StatusFilter::any:
        return std::nullopt;
    case StatusFilter::notStarted:
        return ColumnType::backlog;
    case StatusFilter::inProgress:
        return ColumnType::inProgress;
    case StatusFilter::done:
        return ColumnType::done;
    }
    return std::nullopt;
}

bool TicketFilter::isActive() const { return *this != TicketFilter{}; }

// Each word folded, with what finds it quickly in a ticket's folded text: a
// word of one letter is a scan for that letter, a longer one skips ahead by
// its length, so the search of tens of thousands of tickets reads only a
// part of each text.
struct TicketFilter::Search {
    struct Word {
        QString folded;
        QStringMatcher matcher;
    };
    std::vector<Word> words;
    // The search texts of the tickets' context; none for tickets outside one.
    TicketSearchIndex* index = nullptr;
    bool withComments = false;

    bool foundIn(QStringView haystack) const
    {
        for (const Word& word : words)
            if (word.folded.size() == 1 ? !haystack.contains(word.folded.front()) : word.matcher.indexIn(haystack) < 0)
                return false;
        return true;
    }
};

TicketFilter::Search TicketFilter::search(const Ticket* first) const
{
    Search search;
    for (const QString& word : foldedWords())
        search.words.push_back({word, QStringMatcher(word)});
    if (search.words.empty() || !first)
        return search;
    if (ModelContext* context = first->modelContext()) {
        search.index = &TicketSearchIndex::of(*context);
        // Asked once for the list: the answer is the context's, not the ticket's.
        search.withComments = commentsSearchable(*first);
    }
    return search;
}

bool TicketFilter::matches(const Ticket& ticket) const { return matches(ticket, search(&ticket)); }

std::vector<Ticket*> TicketFilter::apply(std::span<Ticket* const> tickets) const
{
    requireMainThread();
    // Split and fold the words once for the whole list, not once per ticket.
    const Search search = this->search(tickets.empty() ? nullptr : tickets.front());
    std::vector<Ticket*> kept;
    kept.reserve(tickets.size());
    for (Ticket* ticket : tickets)
        if (matches(*ticket, search))
            kept.push_back(ticket);
    return kept;
}

bool TicketFilter::narrows(const TicketFilter& previous) const
{
    TicketFilter sameText = previous;
    sameText.text = text;
    if (sameText != *this)
        return false;
    const QStringList words = foldedWords();
    for (const QString& earlier : previous.foldedWords())
        if (std::none_of(words.begin(), words.end(), [&](const QString& word) { return word.contains(earlier); }))
            return false;
    return true;
}

QStringList TicketFilter::foldedWords() const
{
    requireMainThread();
    QStringList words = Text::words(text);
    for (QString& word : words)
        word = Text::foldedForSearch(word);
    return words;
}

bool TicketFilter::matches(const Ticket& ticket, const Search& search) const
{
    if (archivedOnly) {
        if (!ticket.isArchived())
            return false;
    } else if (!includeArchived && ticket.isArchived()) {
        return false;
    }
    if (epicID && (ticket.epic() == nullptr || ticket.epic()->id() != *epicID))
        return false;
    if (assigneeID && (ticket.assignee() == nullptr || ticket.assignee()->id() != *assigneeID))
        return false;
    if (unassignedOnly && ticket.assignee() != nullptr)
        return false;
    if (priority && ticket.priority() != *priority)
        return false;
    if (tag) {
        requireMainThread();
        // Lower case on both sides, and a tag typed with a precomposed accent
        // finds the same tag imported in decomposed form. Each key is made of
        // the tag's leading part, as the search folds only that.
        const auto key = [](const QString& text) {
            return Text::caselessKey(Text::leadingPart(text, Text::maxReadLength));
        };
        const QString wanted = key(*tag);
        bool found = false;
        for (const QString& candidate : ticket.tags())
            if (key(candidate) == wanted) {
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    if (blockedOnly && !ticket.isFlaggedOrWaiting())
        return false;
    if (thisWeekOnly && !ticket.thisWeek())
        return false;
    switch (iteration.kind()) {
    case IterationFilter::Kind::specific:
        if (ticket.iteration() == nullptr || ticket.iteration()->id() != *iteration.iterationID())
            return false;
        break;
    case IterationFilter::Kind::active:
        if (ticket.iteration() == nullptr || ticket.iteration()->state() != IterationState::active)
            return false;
        break;
    case IterationFilter::Kind::none:
        if (ticket.iteration() != nullptr)
            return false;
        break;
    case IterationFilter::Kind::any:
        break;
    }
    if (const std::optional<ColumnType> type = requiredColumnType(status))
        if (ticket.column() == nullptr || ticket.column()->type() != *type)
            return false;

    // The search text is the costliest criterion, so it is built last and only
    // for tickets every other criterion has let through.
    if (search.words.empty())
        return true;
    if (search.index && ticket.modelContext() == search.index->parent())
        return search.foundIn(search.index->foldedText(ticket, search.withComments));
    return search.foundIn(Text::foldedForSearch(searchText(ticket)));
}

QString searchText(const Ticket& ticket)
{
    requireMainThread();
    QStringList entries{ticket.title(), ticket.details(), ticket.referenceCode(), ticket.epicName(),
                        ticket.assigneeName()};
    entries += ticket.tags();
    if (commentsSearchable(ticket))
        for (const TicketComment* comment : ticket.comments())
            entries.append(comment->body());
    for (const ChecklistItem* item : ticket.checklist())
        entries.append(item->title());
    // Folding costs in proportion to the text: a text longer than any field
    // this version writes is searched in its leading part.
    for (QString& entry : entries)
        entry = Text::leadingPart(entry, Text::maxReadLength);
    return entries.join(QLatin1Char('\n'));
}

bool commentsSearchable(const Ticket& ticket)
{
    const ModelContext* context = ticket.modelContext();
    return !context || context->loadIfReadable(TicketComment::staticEntityType());
}

bool searchLeavesOutComments(const ModelContext& context)
{
    return context.isUnreadable(TicketComment::staticEntityType());
}
