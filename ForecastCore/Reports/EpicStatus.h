#pragma once

// One row per epic of a project with its ticket counts, planned days and a
// schedule judgement from today's day, its dates and its share of finished
// tickets; no forecast is involved. A read-only query on the main thread.

#include "Board/EpicProgress.h"
#include "Model/Instant.h"
#include "Model/UserCalendar.h"

#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "CivilDate.h"

class Project;

enum class EpicStatus { complete, late, atRisk, onTrack, noDate };

inline constexpr std::array<EpicStatus, 5> allEpicStatuses = {
    EpicStatus::complete, EpicStatus::late, EpicStatus::atRisk, EpicStatus::onTrack, EpicStatus::noDate};

// "complete", "late", "atRisk", "onTrack", "noDate".
QString rawValue(EpicStatus status);
std::optional<EpicStatus> epicStatusFromRawValue(const QString& text);
// "Complete", "Late", "At risk", "On track", "No date".
QString label(EpicStatus status);

struct EpicStatusRow {
    QUuid id; // the epic's
    QString name;
    std::optional<QString> colorHex;
    int64_t total = 0; // tickets not archived
    int64_t done = 0;
    int64_t inProgress = 0;
    int64_t notStarted = 0;
    int64_t blocked = 0;
    std::optional<CivilDate> start; // calendar days of the epic's start and due dates
    std::optional<CivilDate> due;
    EpicStatus status = EpicStatus::noDate;

    int64_t open() const { return total - done; }
    // 0 when there are no tickets.
    double fraction() const;

    friend bool operator==(const EpicStatusRow&, const EpicStatusRow&) = default;
};

// The judgement, first rule that applies: complete (tickets, all done), late
// (due day before today), at risk (something blocked), then by schedule: on
// track while the done share is within 15 points of the elapsed share of the
// span from start to due.
EpicStatus judgeEpic(const EpicProgress& progress, std::optional<CivilDate> start, std::optional<CivilDate> due,
                     CivilDate today);

// Dated epics first by due day (same day: plain text order of the names),
// then undated ones by name (localized, ignoring case). Days are days of
// `calendar`.
std::vector<EpicStatusRow> epicStatuses(const Project& project, Instant now, const UserCalendar& calendar);
