/*
 * Picks the project's open tickets flagged for this week, sorts them once, splits them by assignee
 * and copies each into a brief. Because the sort comes before the split, every pack and the
 * unassigned list inherit its order without sorting again.
 */
#include "DevPack/DevPackPlan.h"

#include "Board/ClientEmail.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QHash>

#include <algorithm>

bool DevPack::hasValidEmail() const { return ClientEmail::isValid(email); }

qsizetype DevPackPlan::ticketCount() const
{
    qsizetype count = 0;
    for (const DevPack& pack : packs)
        count += static_cast<qsizetype>(pack.tickets.size());
    return count;
}

DevPackPlan devPackPlan(const Project& project, bool includeComments)
{
    std::vector<const Ticket*> planned;
    for (const Ticket* ticket : project.tickets())
        if (ticket->thisWeek() && ticket->isOpen())
            planned.push_back(ticket);
    // The higher raw priority goes first and the lower number decides between equals: tickets 5, 2
    // and 4 with raw values 3, 1 and 3 come out as 4, 5, 2.
    std::stable_sort(planned.begin(), planned.end(), [](const Ticket* a, const Ticket* b) {
        const qint64 pa = rawValue(a->priority()), pb = rawValue(b->priority());
        if (pa != pb)
            return pa > pb;
        return a->number() < b->number();
    });

    struct Group {
        const Person* person;
        std::vector<const Ticket*> tickets;
    };
    std::vector<Group> groups;
    // Maps a person's id to an index into groups, which stays right when push_back moves the
    // elements, as a pointer would not. The sort by name below makes the indexes stale, so the map
    // must not be used after it.
    QHash<QUuid, size_t> groupOf;
    std::vector<const Ticket*> unassigned;
    for (const Ticket* ticket : planned) {
        const Person* person = ticket->assignee();
        if (!person) {
            unassigned.push_back(ticket);
            continue;
        }
        auto found = groupOf.constFind(person->id());
        if (found == groupOf.constEnd()) {
            found = groupOf.insert(person->id(), groups.size());
            groups.push_back({person, {}});
        }
        groups[*found].tickets.push_back(ticket);
    }
    // People whose names compare equal stay separate groups, in the order their first tickets came
    // up.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return Text::localizedCompare(a.person->name(), b.person->name()) < 0;
    });

    DevPackPlan plan;
    plan.packs.reserve(groups.size());
    for (const Group& group : groups) {
        DevPack pack{group.person->id(), group.person->name(), group.person->email(), group.person->phone(), {}};
        pack.tickets.reserve(group.tickets.size());
        for (const Ticket* ticket : group.tickets)
            pack.tickets.push_back(brief(*ticket, includeComments));
        plan.packs.push_back(std::move(pack));
    }
    for (const Ticket* ticket : unassigned)
        plan.unassigned.push_back(brief(*ticket, includeComments));
    return plan;
}
