/*
 * Keeps a list of sort criteria and orders tickets by it. click() edits the list; sort() reads
 * each ticket's values once into a flat table, sorts indexes by comparing table entries and
 * rebuilds the ticket vector in that order. Collation keys stay in m_keys and are found through
 * m_keyIndex; both only grow, so a text met once is not collated again by the same object.
 */
#include "Board/TicketSortOrder.h"

#include "Model/Models.h"
#include "Model/Text.h"

#include <algorithm>

namespace {

// Has to agree with the two switches below: a text key belongs here and in wholeTextOf(), any
// other in numberOf(). A key missing from its switch falls to the default and ties on every
// ticket.
bool isText(TicketSortKey key)
{
    return key == TicketSortKey::title || key == TicketSortKey::assigneeName || key == TicketSortKey::epicName
           || key == TicketSortKey::iterationName;
}

QString wholeTextOf(const Ticket& ticket, TicketSortKey key)
{
    switch (key) {
    case TicketSortKey::title:
        return ticket.title();
    case TicketSortKey::assigneeName:
        return ticket.assigneeName();
    case TicketSortKey::epicName:
        return ticket.epicName();
    case TicketSortKey::iterationName:
        return ticket.iterationName();
    default:
        return {};
    }
}

// A collation key grows with its text: rows are ordered by what they show.
QString textOf(const Ticket& ticket, TicketSortKey key) { return Text::leadingPart(wholeTextOf(ticket, key)); }

double numberOf(const Ticket& ticket, TicketSortKey key)
{
    switch (key) {
    case TicketSortKey::number:
        return double(ticket.number());
    case TicketSortKey::columnPosition:
        return double(ticket.columnPosition());
    case TicketSortKey::priority:
        return double(ticket.priorityRaw());
    case TicketSortKey::dueDate:
        return ticket.dueSortKey().secondsSince1970;
    case TicketSortKey::createdAt:
        return ticket.createdAt().secondsSince1970;
    case TicketSortKey::archivedAt:
        return ticket.archivedAt() ? ticket.archivedAt()->secondsSince1970 : 0.0;
    default:
        return 0;
    }
}

// One ticket's value under one key: a number, or the collation key of a text.
struct SortValue {
    double number = 0;
    const QCollatorSortKey* text = nullptr;
};

} // namespace

// The list starts with one criterion and click() always leaves one in front, which first() and
// front() rely on.
TicketSortOrder::TicketSortOrder(TicketSortCriterion first) : m_criteria{first} {}

void TicketSortOrder::click(TicketSortKey key)
{
    if (m_criteria.front().key == key) {
        m_criteria.front().ascending = !m_criteria.front().ascending;
        return;
    }
    // The key may already stand further back, so it is removed before it goes in front and no key
    // occurs twice. With number, then title descending, a click on title gives title ascending,
    // then number.
    std::erase_if(m_criteria, [key](const TicketSortCriterion& c) { return c.key == key; });
    m_criteria.insert(m_criteria.begin(), TicketSortCriterion{key, true});
}

qsizetype TicketSortOrder::collationKeyIndex(const QString& text) const
{
    const auto found = m_keyIndex.constFind(text);
    if (found != m_keyIndex.constEnd())
        return *found;
    // Callers get an index, which stays valid when this push_back moves the keys to new memory; a
    // pointer would not.
    m_keys.push_back(Text::localizedStandardSortKey(text));
    const auto index = qsizetype(m_keys.size() - 1);
    m_keyIndex.insert(text, index);
    return index;
}

void TicketSortOrder::sort(std::vector<Ticket*>& tickets) const
{
    const std::size_t keyCount = m_criteria.size();
    // The keys first, since the vector of collation keys may grow (and move)
    // while they are made; the pointers into it are taken afterwards.
    std::vector<qsizetype> textIndex(tickets.size() * keyCount, -1);
    // Ticket i under key k stands at i * keyCount + k: with 3 keys, ticket 2 has entries 6 to 8.
    // An index left at -1 in textIndex marks a number.
    std::vector<SortValue> values(tickets.size() * keyCount);
    for (std::size_t i = 0; i < tickets.size(); ++i) {
        for (std::size_t k = 0; k < keyCount; ++k) {
            const TicketSortKey key = m_criteria[k].key;
            if (isText(key)) {
                textIndex[i * keyCount + k] = collationKeyIndex(textOf(*tickets[i], key));
            } else {
                values[i * keyCount + k].number = numberOf(*tickets[i], key);
            }
        }
    }
    for (std::size_t n = 0; n < values.size(); ++n)
        if (textIndex[n] >= 0)
            values[n].text = &m_keys[std::size_t(textIndex[n])];

    // Indexes are sorted instead of the tickets, because the comparison needs each ticket's
    // original place to find its values.
    std::vector<std::size_t> order(tickets.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (std::size_t k = 0; k < keyCount; ++k) {
            const SortValue& x = values[a * keyCount + k];
            const SortValue& y = values[b * keyCount + k];
            int sign = 0;
            // Both values belong to the same key, so when one has a text the other has one too.
            if (x.text)
                sign = x.text->compare(*y.text);
            else
                sign = x.number < y.number ? -1 : (y.number < x.number ? 1 : 0);
            if (sign != 0)
                return m_criteria[k].ascending ? sign < 0 : sign > 0;
        }
        // Tickets that tie stand by ascending number even when the first key is descending.
        return tickets[a]->number() < tickets[b]->number();
    });
    std::vector<Ticket*> sorted;
    sorted.reserve(tickets.size());
    for (std::size_t i : order)
        sorted.push_back(tickets[i]);
    tickets = std::move(sorted);
}
