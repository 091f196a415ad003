#pragma once

#include "DevPack/DevTicketBrief.h"

#include <QString>
#include <QUuid>

#include <vector>

class Project;

// One developer's pack: the open tickets flagged for this week that are
// assigned to them, most important first. Never without tickets.
struct DevPack {
    QUuid personID;
    QString name;
    QString email; // as stored; may be empty or not an address
    QString phone;
    std::vector<DevTicketBrief> tickets;

    bool hasValidEmail() const;
    bool operator==(const DevPack&) const = default;
};

// Who gets which flagged tickets this week: a snapshot of the project, built
// anew whenever what it shows may have changed.
struct DevPackPlan {
    std::vector<DevPack> packs;             // by the person's name, in the user's locale, ignoring case
    std::vector<DevTicketBrief> unassigned; // in pack order

    bool isEmpty() const { return packs.empty() && unassigned.empty(); }
    // The briefs of every pack; the unassigned ones are not counted.
    qsizetype ticketCount() const;
    bool operator==(const DevPackPlan&) const = default;
};

// The project's flagged tickets that are open (not archived, not in a Done
// column; a ticket without a column is open), highest priority first, then by
// number, grouped by assignee.
DevPackPlan devPackPlan(const Project& project, bool includeComments);
