/*
 * Turns a project's tickets into a single worksheet and, on request, into the bytes of a workbook.
 * The column list supplies the header and widths, while a separate row builder supplies the cells;
 * the two are matched by position alone. Tickets are read live from the project, so the sheet is
 * built on the thread that owns its context. Instants go into the cells as they are, and the time
 * zone comes in only when the workbook is written.
 */
#include "Formats/TicketSheet.h"

#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <algorithm>
#include <vector>

#include "NumberText.h"

namespace TicketSheet {

namespace {

using Cell = SpreadsheetCell;

Cell dateTimeOrEmpty(const std::optional<Instant>& instant)
{
    return instant ? Cell::dateTime(*instant) : Cell::empty();
}

// Done and total as text: 3 of 5 items gives 3/5.
Cell checklistCell(const Ticket& ticket)
{
    const qsizetype total = ticket.checklistTotal();
    if (total == 0)
        return Cell::text(QString()); // no list at all reads better than 0/0
    return Cell::text(QString::number(ticket.checklistDone()) + u'/' + QString::number(total));
}

// The cells must stay in the order of columns(): one added, removed or moved here needs the same
// change there, or values land under the wrong title. Blocked reads Yes for a flagged ticket and
// for a waiting one, and is blank otherwise.
QList<Cell> rowOf(const Ticket& ticket, const QString& key)
{
    const std::optional<double> cycle = cycleDays(ticket.startedAt(), ticket.completedAt());
    return {
        Cell::text(key + u'-' + QString::number(ticket.number())),
        Cell::text(ticket.title()),
        Cell::text(ticket.columnName()),
        Cell::text(ticket.epicName()),
        Cell::text(ticket.assigneeName()),
        Cell::text(label(ticket.priority())),
        Cell::text(ticket.isFlaggedOrWaiting() ? QStringLiteral("Yes") : QString()),
        Cell::text(Text::joinedTags(ticket.tags())),
        ticket.dueDate() ? Cell::day(*ticket.dueDate()) : Cell::empty(),
        Cell::dateTime(ticket.createdAt()),
        dateTimeOrEmpty(ticket.startedAt()),
        dateTimeOrEmpty(ticket.completedAt()),
        cycle ? Cell::number(*cycle) : Cell::empty(),
        checklistCell(ticket),
        dateTimeOrEmpty(ticket.archivedAt()),
        Cell::text(ticket.details()),
    };
}

} // namespace

const QList<Column>& columns()
{
    static const QList<Column> list{
        {QStringLiteral("Key"), 10},         {QStringLiteral("Title"), 44},     {QStringLiteral("Status"), 14},
        {QStringLiteral("Epic"), 24},        {QStringLiteral("Assignee"), 18},  {QStringLiteral("Priority"), 10},
        {QStringLiteral("Blocked"), 9},      {QStringLiteral("Tags"), 22},      {QStringLiteral("Due"), 12},
        {QStringLiteral("Created"), 17},     {QStringLiteral("Started"), 17},   {QStringLiteral("Completed"), 17},
        {QStringLiteral("Cycle days"), 11},  {QStringLiteral("Checklist"), 11}, {QStringLiteral("Archived"), 17},
        {QStringLiteral("Description"), 60},
    };
    return list;
}

std::optional<double> cycleDays(const std::optional<Instant>& started, const std::optional<Instant>& completed)
{
    // Equal instants pass and give 0. For 30 hours, 108,000 seconds make 1.25 days; times ten is
    // 12.5, which rounds to 13 and gives 1.3.
    if (!started || !completed || *completed < *started)
        return std::nullopt;
    // The value itself is rounded, not only its display, so that sums and
    // filters in the spreadsheet see what the cell shows.
    return NumberText::roundHalfAwayFromZero(completed->secondsSince(*started) / 86'400.0 * 10) / 10;
}

Spreadsheet make(const Project& project)
{
    // A project outside any context has no owning thread to check.
    if (project.modelContext())
        project.modelContext()->requireOwningThread();

    // Sorts a copy of the pointers, so the project's own order is untouched; tickets that share a
    // number keep their relative order.
    std::vector<Ticket*> tickets(project.tickets().begin(), project.tickets().end());
    std::stable_sort(tickets.begin(), tickets.end(),
                     [](const Ticket* a, const Ticket* b) { return a->number() < b->number(); });

    Spreadsheet sheet{QStringLiteral("Tickets"), {}, {}, {}, {}, 1000, true, false};
    for (const Column& column : columns()) {
        sheet.header.append(column.title);
        sheet.columnWidths.append(column.width);
    }
    sheet.rows.reserve(static_cast<qsizetype>(tickets.size()));
    for (const Ticket* ticket : tickets)
        sheet.rows.append(rowOf(*ticket, project.key()));
    return sheet;
}

QByteArray xlsx(const Project& project, const QTimeZone& timeZone) { return XLSXWriter::data(make(project), timeZone); }

} // namespace TicketSheet
