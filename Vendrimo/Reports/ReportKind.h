#pragma once

#include "Reports/ReportAudience.h"

#include <QString>

#include <array>
#include <optional>

// The nine reports, in the order the reports window lists them. The first
// four are written for the client, the other five for internal use.
enum class ReportKind {
    forecast,
    epicProgress,
    completed,
    forecastHistory,
    risks,
    accuracy,
    workload,
    flowHealth,
    fullProject,
};

inline constexpr std::array<ReportKind, 9> allReportKinds = {
    ReportKind::forecast,        ReportKind::epicProgress, ReportKind::completed,
    ReportKind::forecastHistory, ReportKind::risks,        ReportKind::accuracy,
    ReportKind::workload,        ReportKind::flowHealth,   ReportKind::fullProject,
};

// "forecast", "epicProgress", ...: the kind's name in stored and passed-around text.
QString rawValue(ReportKind kind);
// Only one of the nine names exactly as written; case counts.
std::optional<ReportKind> reportKindFromRawValue(const QString& text);

// The report's name: the reports window's list and the title of its pages.
QString title(ReportKind kind);
// The symbol beside the title in the reports window (an icon of resources/icons).
QString systemImage(ReportKind kind);
// One or two sentences on what the report shows.
QString explanation(ReportKind kind);
// Every kind after the forecast history is internal.
ReportAudience audience(ReportKind kind);
