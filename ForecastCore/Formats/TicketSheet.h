#pragma once

// The ticket list as a workbook: every ticket of a project, archived ones too,
// one row each in number order under 16 titled columns, to be read, sorted
// and filtered in a spreadsheet program. It is a list for people, not the
// import format: that is the ticket CSV (TicketCSV.h) and its template
// (ImportTemplate.h).

#include "Formats/XLSXWriter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

class Project;

namespace TicketSheet {

struct Column {
    QString title;
    double width; // in the workbook's character widths
};

// Key, Title, Status, Epic, Assignee, Priority, Blocked, Tags, Due, Created,
// Started, Completed, Cycle days, Checklist, Archived, Description.
const QList<Column>& columns();

// The sheet of the project's tickets as they are now. Reads live models, so it
// runs on the thread that owns them.
Spreadsheet make(const Project& project);

// The workbook of that one sheet; dates are written as the clock of the time
// zone shows them.
QByteArray xlsx(const Project& project, const QTimeZone& timeZone);

// Days from start to finish to one decimal, halves away from zero; none unless
// both are given and the finish is not before the start.
std::optional<double> cycleDays(const std::optional<Instant>& started, const std::optional<Instant>& completed);

} // namespace TicketSheet
