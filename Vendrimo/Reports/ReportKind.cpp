/*
 * Maps each report kind to its stored name, title, icon name, explanation and audience. The text
 * functions are plain switches without shared state, and reading a stored name back goes through
 * rawValue(), so both directions use one table. A new kind needs a case in each of the four
 * switches, an entry in allReportKinds, and a place in the enum that suits audience(), which
 * decides by order.
 */
#include "Reports/ReportKind.h"

// These names are kept apart from the titles so that a title can be reworded freely. Changing a
// name here makes text written with the old one unreadable to reportKindFromRawValue().
QString rawValue(ReportKind kind)
{
    switch (kind) {
    case ReportKind::forecast:
        return QStringLiteral("forecast");
    case ReportKind::epicProgress:
        return QStringLiteral("epicProgress");
    case ReportKind::completed:
        return QStringLiteral("completed");
    case ReportKind::forecastHistory:
        return QStringLiteral("forecastHistory");
    case ReportKind::risks:
        return QStringLiteral("risks");
    case ReportKind::accuracy:
        return QStringLiteral("accuracy");
    case ReportKind::workload:
        return QStringLiteral("workload");
    case ReportKind::flowHealth:
        return QStringLiteral("flowHealth");
    case ReportKind::fullProject:
        return QStringLiteral("fullProject");
    }
    // Reached only by a value that is none of the enumerators. The switch has no default, which
    // lets a compiler that checks enum switches warn about a kind without a case.
    return {};
}

std::optional<ReportKind> reportKindFromRawValue(const QString& text)
{
    // Compares the text with each kind's name in turn, so "Forecast" finds nothing because of its
    // capital, and neither does an empty text. A kind left out of allReportKinds could be written
    // by rawValue() but not read back.
    for (ReportKind kind : allReportKinds) {
        if (rawValue(kind) == text)
            return kind;
    }
    return std::nullopt;
}

QString title(ReportKind kind)
{
    switch (kind) {
    case ReportKind::forecast:
        return QStringLiteral("Delivery forecast");
    case ReportKind::epicProgress:
        return QStringLiteral("Progress by epic");
    case ReportKind::completed:
        return QStringLiteral("Completed this period");
    case ReportKind::forecastHistory:
        return QStringLiteral("Forecast history");
    case ReportKind::risks:
        return QStringLiteral("Risks and blockers");
    case ReportKind::accuracy:
        return QStringLiteral("Forecast accuracy");
    case ReportKind::workload:
        return QStringLiteral("Workload by person");
    case ReportKind::flowHealth:
        return QStringLiteral("Flow health");
    case ReportKind::fullProject:
        return QStringLiteral("Full project report");
    }
    return {};
}

// These are lookup keys for icons, not wording, so they must match the icon names letter for
// letter.
QString systemImage(ReportKind kind)
{
    switch (kind) {
    case ReportKind::forecast:
        return QStringLiteral("calendar.badge.clock");
    case ReportKind::epicProgress:
        return QStringLiteral("flag.checkered");
    case ReportKind::completed:
        return QStringLiteral("checkmark.circle");
    case ReportKind::forecastHistory:
        return QStringLiteral("chart.line.uptrend.xyaxis");
    case ReportKind::risks:
        return QStringLiteral("exclamationmark.triangle");
    case ReportKind::accuracy:
        return QStringLiteral("scope");
    case ReportKind::workload:
        return QStringLiteral("person.2");
    case ReportKind::flowHealth:
        return QStringLiteral("waveform.path.ecg");
    case ReportKind::fullProject:
        return QStringLiteral("doc.richtext");
    }
    return {};
}

// The texts state facts about the reports, such as the 50, 70, 85 and 95% levels and the three
// pages of the full report, so they need changing along with them. Each literal is split over two
// source lines that the compiler joins directly; the space before the closing quote of the first
// piece keeps the words apart.
QString explanation(ReportKind kind)
{
    switch (kind) {
    case ReportKind::forecast:
        return QStringLiteral("One page: when the remaining work will be done at 50, 70, 85 and 95% confidence, "
                              "the chance of meeting the agreed date, and a plain-language reading.");
    case ReportKind::epicProgress:
        return QStringLiteral("Each epic with its share done, due date and status (complete, on track, at risk "
                              "or late). Shows no ticket-level detail.");
    case ReportKind::completed:
        return QStringLiteral("A changelog of the tickets finished in a period, grouped by epic. Choose the "
                              "period below.");
    case ReportKind::forecastHistory:
        return QStringLiteral("How the forecast dates have moved across the forecasts you have logged, so a "
                              "drifting date is visible early.");
    case ReportKind::risks:
        return QStringLiteral("Blocked and overdue tickets, work that has been in progress for too long, "
                              "columns over their limit, and epics that are late or at risk.");
    case ReportKind::accuracy:
        return QStringLiteral("Each logged forecast compared with what happened, and how often finished work "
                              "met the 50, 70, 85 and 95% dates.");
    case ReportKind::workload:
        return QStringLiteral("Open, in-progress, blocked and overdue tickets per person, and what each "
                              "finished recently. Load balancing, not performance.");
    case ReportKind::flowHealth:
        return QStringLiteral("Throughput trend, cycle time, ageing and work-in-progress limits, with a plain "
                              "reading of what the numbers say.");
    case ReportKind::fullProject:
        return QStringLiteral("The three-page summary: forecast, flow metrics, epics and attention list. "
                              "Internal, because it shows blockers and ticket titles.");
    }
    return {};
}

ReportAudience audience(ReportKind kind)
{
    // Compares positions in the enum: forecast to forecastHistory are 0 to 3 and go to the
    // customer, risks to fullProject are 4 to 8 and stay in-house. Reordering the enumerators
    // therefore changes audiences without any error, and a kind added at the end becomes in-house.
    return kind > ReportKind::forecastHistory ? ReportAudience::inHouse : ReportAudience::customer;
}
