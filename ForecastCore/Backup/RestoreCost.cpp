#include "Backup/RestoreCost.h"

#include <algorithm>
#include <type_traits>

namespace Backup {

qsizetype keptLength(const QString& text)
{
    return text.size() <= longestText ? text.size() : Text::leadingPart(text, longestText).size();
}

namespace {

template <class Record>
qint64 keptCost(const Record& record);

// Each member as the decoder charges it, a list element by element up to the
// list's bound.
template <class T>
qint64 memberCost(const T& member, ListBound)
{
    return heapCost(member);
}

template <class Element>
qint64 memberCost(const QList<Element>& list, ListBound bound)
{
    qint64 cost = 0;
    const qsizetype kept = std::min(list.size(), bound.most);
    for (qsizetype i = 0; i < kept; ++i) {
        const Element& element = list.at(i);
        if constexpr (std::is_same_v<Element, QString> || std::is_same_v<Element, qint64>)
            cost += ReadBudget::entryCost<Element> + heapCost(element);
        else
            cost += recordCost<Element> + keptCost(element);
    }
    return cost;
}

template <class T>
qint64 memberCost(const std::optional<T>& member, ListBound bound)
{
    return member ? memberCost(*member, bound) : 0;
}

// The members' visitors take a record to fill; this hands each member on as
// one to read only.
template <class Record>
qint64 keptCost(const Record& record)
{
    qint64 cost = 0;
    members(const_cast<Record&>(record),
            [&](std::string_view name, const auto& member) { cost += memberCost(member, listBound<Record>(name)); });
    return cost;
}

} // namespace

qint64 restoreCost(const File& file) { return keptCost(file); }

} // namespace Backup
