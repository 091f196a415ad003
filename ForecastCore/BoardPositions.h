#pragma once

#include <QtGlobal>

#include <algorithm>
#include <vector>

// Ordered lists of the board (a project's columns, a column's active cards)
// keep positions 0 to n-1 in list order, so that every reader sorting by
// position sees the same order and new members can go last by counting.
namespace BoardPositions {

template <class T>
void renumber(const std::vector<T*>& ordered)
{
    qint64 position = 0;
    for (T* member : ordered)
        member->setPosition(position++);
}

// The ordered list without `left` (compared by identity, which is by id).
template <class T>
std::vector<T*> without(std::vector<T*> ordered, const T* left)
{
    std::erase(ordered, left);
    return ordered;
}

// The column's active cards in position order, as BoardColumn::activeTickets
// gives them, in linear time when their positions are exactly 0 to n-1 (as this
// service keeps them): a drop on a column of tens of thousands of cards stays
// within a frame. Other positions, left by older data, take the sorting path.
template <class Column>
auto activeInOrder(const Column& column) -> decltype(column.activeTickets())
{
    using List = decltype(column.activeTickets());
    const auto& all = column.tickets();
    qsizetype active = 0;
    for (const auto* ticket : all)
        active += ticket->isArchived() ? 0 : 1;
    List placed(static_cast<std::size_t>(active), nullptr);
    for (auto* ticket : all) {
        if (ticket->isArchived())
            continue;
        const qint64 position = ticket->position();
        if (position < 0 || position >= active || placed[static_cast<std::size_t>(position)])
            return column.activeTickets();
        placed[static_cast<std::size_t>(position)] = ticket;
    }
    return placed;
}

// `index` clamped into 0..count.
inline qint64 clampedIndex(qint64 index, qsizetype count)
{
    return std::clamp<qint64>(index, 0, static_cast<qint64>(count));
}

} // namespace BoardPositions
