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

// `index` clamped into 0..count.
inline qint64 clampedIndex(qint64 index, qsizetype count)
{
    return std::clamp<qint64>(index, 0, static_cast<qint64>(count));
}

} // namespace BoardPositions
