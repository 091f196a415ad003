#pragma once

#include "Model/Models.h"
#include "Model/Text.h"

#include <QString>

#include <iterator>
#include <type_traits>
#include <utility>

// Rules the board service's files share; internal to the service.
namespace BoardServiceSupport {

// Projects compared by identity. Things tie to each other only inside one
// project; a missing project on either side counts as a project of its own,
// equal only to another missing one.
inline bool sameProject(const Project* a, const Project* b)
{
    if (!a || !b)
        return a == b;
    return a->id() == b->id();
}

template <class Range>
using MemberOf = std::remove_pointer_t<std::remove_cvref_t<decltype(*std::begin(std::declval<const Range&>()))>>;

// Whether a member other than `except` already has the name, ignoring case.
template <class Range>
bool nameTaken(const Range& members, const QString& name, const MemberOf<Range>* except = nullptr)
{
    const QString key = Text::caselessKey(name);
    for (const MemberOf<Range>* member : members)
        if (member != except && Text::caselessKey(member->name()) == key)
            return true;
    return false;
}

} // namespace BoardServiceSupport
