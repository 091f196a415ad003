#pragma once

#include <QCollatorSortKey>
#include <QHash>
#include <QString>

#include <vector>

class Ticket;

// What a ticket table can sort by. Numbers compare as numbers, instants in time
// order, texts in the order of file lists (case ignored, digits by value, the
// empty text first) by their shown part (Text::leadingPart).
enum class TicketSortKey {
    number,
    title,
    columnPosition,
    priority, // the stored number, also outside 0 to 3
    assigneeName,
    epicName,
    iterationName,
    dueDate, // undated tickets as the distant future
    createdAt,
    archivedAt, // not archived as 1970
};

struct TicketSortCriterion {
    TicketSortKey key = TicketSortKey::number;
    bool ascending = true;

    friend bool operator==(const TicketSortCriterion&, const TicketSortCriterion&) = default;
};

// The sort keys of a ticket table, first key first. A click on a header makes
// its key the first one, ascending, and keeps the others behind it as
// tie-breakers; a click on the key already first reverses it. Tickets that tie
// on every key stand by number.
class TicketSortOrder {
public:
    explicit TicketSortOrder(TicketSortCriterion first);

    const TicketSortCriterion& first() const { return m_criteria.front(); }
    void click(TicketSortKey key);

    // Sorts in place. Texts are compared through collation keys made once per
    // distinct text and kept for the next sort, so a header click on a long
    // list costs one pass of key look-ups and the comparisons.
    void sort(std::vector<Ticket*>& tickets) const;

private:
    qsizetype collationKeyIndex(const QString& text) const;

    std::vector<TicketSortCriterion> m_criteria;
    mutable QHash<QString, qsizetype> m_keyIndex;
    mutable std::vector<QCollatorSortKey> m_keys;
};
