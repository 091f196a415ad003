#pragma once

// The filter the board, list, calendar and archive views pass their tickets
// through. A plain value: the filter bar edits its fields, the views call
// apply(). It reads tickets and what they refer to and changes nothing. Main
// thread only, like the models it reads.

#include "Model/ColumnType.h"
#include "Model/ModelEnums.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <optional>
#include <span>
#include <vector>

class ModelContext;
class Ticket;
class TicketSearchIndex;

// ---- Status: which column type a ticket must stand in.

enum class StatusFilter { any, notStarted, inProgress, done };

// In the order of the filter bar's choices.
inline constexpr std::array<StatusFilter, 4> allStatusFilters = {StatusFilter::any, StatusFilter::notStarted,
                                                                 StatusFilter::inProgress, StatusFilter::done};

// "any", "notStarted", "inProgress", "done".
QString rawValue(StatusFilter status);
// Exact texts only: "Done" reads as nothing.
std::optional<StatusFilter> statusFilterFromRawValue(const QString& text);
// "Any status", "Not started", "In progress", "Done".
QString label(StatusFilter status);
// The column type a ticket's column must have; none for any.
std::optional<ColumnType> requiredColumnType(StatusFilter status);
inline size_t qHash(StatusFilter status, size_t seed = 0) { return qHash(rawValue(status), seed); }

// ---- Iteration criterion.

class IterationFilter {
public:
    enum class Kind { specific, any, active, none };

    // No iteration criterion.
    IterationFilter() = default;
    static IterationFilter any() { return {}; }
    // Tickets in an iteration that has started and not closed.
    static IterationFilter active() { return IterationFilter(Kind::active, {}); }
    // Tickets in no iteration.
    static IterationFilter none() { return IterationFilter(Kind::none, {}); }
    // Tickets in the iteration with this id.
    static IterationFilter specific(const QUuid& iterationID) { return IterationFilter(Kind::specific, iterationID); }

    Kind kind() const { return m_kind; }
    // The iteration's id for specific, else none.
    std::optional<QUuid> iterationID() const
    {
        return m_kind == Kind::specific ? std::optional<QUuid>(m_iterationID) : std::nullopt;
    }

    friend bool operator==(const IterationFilter& a, const IterationFilter& b)
    {
        return a.m_kind == b.m_kind && (a.m_kind != Kind::specific || a.m_iterationID == b.m_iterationID);
    }
    friend size_t qHash(const IterationFilter& filter, size_t seed = 0)
    {
        const size_t kind = qHash(static_cast<int>(filter.m_kind), seed);
        return filter.m_kind == Kind::specific ? qHash(filter.m_iterationID, kind) : kind;
    }

private:
    IterationFilter(Kind kind, const QUuid& iterationID) : m_kind(kind), m_iterationID(iterationID) {}

    Kind m_kind = Kind::any;
    QUuid m_iterationID;
};

// ---- The filter.

struct TicketFilter {
    // Search words, split at white space; each must occur in the ticket's texts
    // ignoring case and accents.
    QString text;
    std::optional<QUuid> epicID;
    std::optional<QUuid> assigneeID;
    bool unassignedOnly = false;
    std::optional<TicketPriority> priority;
    // Compared with the ticket's tags ignoring case, untrimmed, in their first
    // Text::maxReadLength characters.
    std::optional<QString> tag;
    StatusFilter status = StatusFilter::any;
    bool blockedOnly = false;
    bool thisWeekOnly = false;
    IterationFilter iteration;
    // Archived tickets are shown beside the others.
    bool includeArchived = false;
    // Only archived tickets, whatever includeArchived says.
    bool archivedOnly = false;

    // Whether any field differs from a new filter; a text of spaces counts,
    // although it filters nothing.
    bool isActive() const;
    // Whether the ticket passes every criterion.
    bool matches(const Ticket& ticket) const;
    // The tickets that match, in the given order: a project's or a column's
    // list (ToMany) as it stands, or any vector of tickets.
    std::vector<Ticket*> apply(std::span<Ticket* const> tickets) const;
    // Whether every ticket this filter keeps is kept by `previous` too, as
    // when a search word is typed on: the two differ at most in their text,
    // and each word of the previous text lies inside a word of this one. A
    // view may then filter what `previous` kept instead of everything.
    bool narrows(const TicketFilter& previous) const;

    friend bool operator==(const TicketFilter&, const TicketFilter&) = default;

private:
    // The search words made ready once for a whole list of tickets.
    struct Search;
    Search search(const Ticket* first) const;
    bool matches(const Ticket& ticket, const Search& search) const;
    QStringList foldedWords() const;
};

// Everything the search looks in, one entry per line: title, details, reference
// code, epic name, assignee name, then the tags, comment bodies and checklist
// titles in the order the ticket holds them; of each, at most its first
// Text::maxReadLength characters (Text::leadingPart).
QString searchText(const Ticket& ticket);

// Whether the search can look in the ticket's comments, which are read first
// when they are not yet. A store whose comments cannot be read is searched
// in everything else; its context reports the damage (readFailed).
bool commentsSearchable(const Ticket& ticket);
// Whether a search of the context's tickets leaves their comments out: reading
// them met a damaged store.
bool searchLeavesOutComments(const ModelContext& context);
