#pragma once

// The changelog of a period: the tickets finished on the calendar days from
// `from` to `to` (both included), grouped by epic. A read-only query of one
// project on the main thread.

#include "Model/UserCalendar.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

#include "CivilDate.h"

class Project;

struct CompletedItem {
    QUuid id;          // the ticket's
    QString reference; // "WEB-12"
    QString title;
    std::optional<QString> assignee; // the assignee's name; none when unassigned
    CivilDate completed;             // the calendar day it was finished on

    friend bool operator==(const CompletedItem&, const CompletedItem&) = default;
};

struct CompletedGroup {
    QString id;                       // the epic's id in upper case, or "none"
    QString epicName;                 // or "No epic"
    std::optional<QString> colorHex;  // the epic's, as stored; none for "No epic"
    std::vector<CompletedItem> items; // earliest finish first, then by number

    friend bool operator==(const CompletedGroup&, const CompletedGroup&) = default;
};

struct CompletedReport {
    CivilDate from;
    CivilDate to;
    std::vector<CompletedGroup> groups; // by epic name (localized, ignoring case), "No epic" last
    int64_t total = 0;                  // the items of all groups

    friend bool operator==(const CompletedReport&, const CompletedReport&) = default;
};

// Archived tickets and tickets in any column count: only the finishing time,
// taken as a day of `calendar`, decides.
CompletedReport completedReport(const Project& project, CivilDate from, CivilDate to, const UserCalendar& calendar);
