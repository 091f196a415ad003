/*
 * Tallies a project's tickets into rows in a single pass, then drops the idle rows and sorts the
 * rest. A hash from person to row position finds the row of each ticket. Overdue is decided by
 * calendar days, while the recent window is a plain span of seconds.
 */
#include "Reports/Workload.h"

#include "Model/CivilDateConversions.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"
#include "Reports/ProjectSummary.h"

#include <QHash>

#include <algorithm>

namespace {

const QString unassignedID = QStringLiteral("unassigned");

} // namespace

std::vector<WorkloadRow> workload(const Project& project, Instant now, int64_t recentDays, const UserCalendar& calendar)
{
    if (project.modelContext())
        project.modelContext()->requireOwningThread();

    const int64_t today = civilDateLocal(now, calendar).daysSinceEpoch();
    const Instant since = now.addingSeconds(-static_cast<double>(recentDays) * 86'400.0);

    std::vector<WorkloadRow> rows;
    // A null assignee is a key like any other, so all unassigned tickets share one row. Positions
    // are stored because push_back may move the rows.
    QHash<const Person*, std::size_t> rowIndex;
    for (const Ticket* ticket : project.tickets()) {
        const Person* person = ticket->assignee();
        auto found = rowIndex.constFind(person);
        std::size_t index;
        if (found == rowIndex.constEnd()) {
            index = rows.size();
            rowIndex.insert(person, index);
            WorkloadRow row;
            row.id = person ? person->id().toString(QUuid::WithoutBraces).toUpper() : unassignedID;
            row.name = person ? person->name() : QStringLiteral("Unassigned");
            rows.push_back(std::move(row));
        } else {
            index = *found;
        }
        WorkloadRow& row = rows[index];

        // Counted before the open check below, which skips the ticket for the remaining counts.
        if (const auto& completed = ticket->completedAt(); completed && since <= *completed && *completed <= now)
            ++row.doneRecently;
        if (!ticket->isOpen())
            continue;
        if (ticket->column() && ticket->column()->typeRaw() == QLatin1String("in_progress"))
            ++row.inProgress;
        else
            ++row.notStarted;
        if (isOpenAndBlocked(*ticket))
            ++row.blocked;
        // Comparing day numbers keeps a ticket due earlier today from counting as overdue.
        if (ticket->dueDate() && civilDateLocal(*ticket->dueDate(), calendar).daysSinceEpoch() < today)
            ++row.overdue;
    }

    std::erase_if(rows, [](const WorkloadRow& row) { return row.open() == 0 && row.doneRecently == 0; });
    // Two people may share a name that compares equal; their ids keep the
    // order the same on every call.
    std::stable_sort(rows.begin(), rows.end(), [](const WorkloadRow& a, const WorkloadRow& b) {
        // Tested by id, so a person who happens to be named "Unassigned" still sorts among the
        // people; upper-case ids cannot equal the lower-case marker.
        const bool aUnassigned = a.id == unassignedID;
        const bool bUnassigned = b.id == unassignedID;
        if (aUnassigned != bUnassigned)
            return bUnassigned;
        if (a.open() != b.open())
            return a.open() > b.open();
        const int order = Text::localizedCompare(a.name, b.name);
        if (order != 0)
            return order < 0;
        return a.id < b.id;
    });
    return rows;
}
