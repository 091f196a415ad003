#pragma once

#include "Forecast/FlowMetrics.h"
#include "Forecast/ForecastInput.h"
#include "Model/Instant.h"
#include "Model/UserCalendar.h"
#include "Reports/ProjectSummary.h"

#include <QColor>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

#include "CivilDate.h"

class Project;

// One epic of the full project report, with the texts it is shown with.
struct ReportEpicRow {
    QUuid id;
    QString name;
    int64_t done = 0;
    int64_t total = 0;
    double fraction = 0; // done / total; 0 without tickets
    QString dueText;     // "31 Oct 2026" in the user's calendar, or "–"
    bool late = false;
    QColor colour;
};

// One ticket of an attention list of the full project report.
struct ReportTicketRow {
    QUuid id;
    QString reference;
    QString title;
    QString detail; // "blocked by WEB-3, WEB-7", "due 3 Mar, 4 days late", "2 days in progress"
};

// What the three pages of the full project report show, made once per build.
// The lists are whole; the pages cut them to their limits.
struct ReportData {
    Instant generated;
    CivilDate asOf; // the UTC day of `generated`
    ProjectSummary summary;
    std::optional<WhenForecast> forecast;
    std::vector<FlowTicket> flowTickets;
    int64_t weeks = 12;
    std::vector<ReportEpicRow> epics;     // by name, ignoring case; equal names keep the project's order
    std::vector<ReportTicketRow> blocked; // by ticket number
    std::vector<ReportTicketRow> overdue; // by due time
    std::vector<ReportTicketRow> oldest;  // in progress, longest first
};

namespace ReportBuilder {

// The full report's data of the project at `now`, but for the forecast,
// which the build runs apart and sets. Due days are days of `calendar`.
// Reads the model: main thread.
ReportData fullReportData(const Project& project, Instant now, const UserCalendar& calendar);

} // namespace ReportBuilder
