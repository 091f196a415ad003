#pragma once

// Everything in a project that needs attention: blocked and overdue tickets,
// the work in progress with its age, the columns over their limit and the
// late and at-risk epics, each ticket with a one-line English reason. A
// read-only query on the main thread.

#include "Model/Instant.h"
#include "Model/UserCalendar.h"
#include "Reports/EpicStatus.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

class Project;

struct RiskTicket {
    QUuid id;
    QString reference;
    QString title;
    std::optional<QString> assignee;
    QString detail;       // "waiting on WEB-3, WEB-7", "due 3 Mar 2026, 4 days late", "2 days in progress"
    bool flagged = false; // a warning; ageing entries only when older than the 85th-percentile cycle time

    friend bool operator==(const RiskTicket&, const RiskTicket&) = default;
};

struct WIPBreach {
    QUuid id; // the column's
    QString columnName;
    int64_t count = 0; // active tickets in the column
    int64_t limit = 0;

    friend bool operator==(const WIPBreach&, const WIPBreach&) = default;
};

struct RiskReport {
    std::vector<RiskTicket> blocked; // by ticket number
    std::vector<RiskTicket> overdue; // by due time
    std::vector<RiskTicket> ageing;  // every ticket in progress, oldest work first
    std::vector<WIPBreach> wipBreaches;
    std::vector<EpicStatusRow> lateEpics;
    std::vector<EpicStatusRow> atRiskEpics;
    std::optional<double> p85CycleDays; // of the tickets finished in the 84 UTC days ending today

    // Nothing to warn about; unflagged ageing entries do not count.
    bool isClear() const;

    friend bool operator==(const RiskReport&, const RiskReport&) = default;
};

// Columns of every type whose active tickets outnumber their limit, by position.
std::vector<WIPBreach> wipBreaches(const Project& project);

// Due days and days late are days of `calendar`.
RiskReport riskReport(const Project& project, Instant now, const UserCalendar& calendar);
