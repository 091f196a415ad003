/*
 * Lays out a table of open work per person, with total tiles on top, a bar in each row and a note
 * at the foot. pages() splits the rows over as many pages as they need and gives each one the same
 * tiles, column widths and bar scale, worked out from the full list. Measuring and drawing share
 * layOut: heightFor runs it without a painter, paint with one, so a page takes the height it was
 * measured at.
 */
#include "Reports/WorkloadPage.h"

#include "Kit/ReportColours.h"
#include "Kit/ReportCursor.h"
#include "Kit/ReportText.h"
#include "Model/IntegerText.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr double sectionSpacing = 12;
constexpr double headerPadding = 4;
constexpr double rowPadding = 6;
constexpr double barHeight = 8;

// The counts widen their cells where they need more; the bar gives the room.
const std::vector<ReportColumn> tableColumns = {
    {110, Qt::AlignLeft},       {0, Qt::AlignLeft},         {40, Qt::AlignRight, true}, {40, Qt::AlignRight, true},
    {46, Qt::AlignRight, true}, {48, Qt::AlignRight, true}, {52, Qt::AlignRight, true}};

// The taller of the text line and the bar, so neither is cut if the font or barHeight changes.
double rowHeight() { return std::max(ReportCursor::lineHeight(ReportCursor::bodyFont()), barHeight); }

// The order must match tableColumns and the header in layOut. The second cell is left empty
// because layOut paints the bar there. Blocked and overdue counts take their colour from 1
// upwards; a 0 stays in plain ink.
std::vector<ReportCell> cellsOf(const WorkloadRow& row)
{
    const QFont body = ReportCursor::bodyFont();
    const QColor ink = ReportColours::ink();
    return {{row.name, body, ink},
            {QString(), body, ink},
            {plainIntegerText(row.inProgress), body, ink},
            {plainIntegerText(row.notStarted), body, ink},
            {plainIntegerText(row.blocked), body, row.blocked >= 1 ? ReportColours::red() : ink},
            {plainIntegerText(row.overdue), body, row.overdue >= 1 ? ReportColours::orange() : ink},
            {plainIntegerText(row.doneRecently), body, ink}};
}

// One set of widths for every page, so that the bars of the whole report
// share one length as they share one scale.
std::vector<ReportColumn> columnsFor(const std::vector<WorkloadRow>& rows)
{
    std::vector<std::vector<ReportCell>> cells;
    for (const WorkloadRow& row : rows)
        cells.push_back(cellsOf(row));
    return ReportCursor::fitted(tableColumns, cells);
}

} // namespace

WorkloadPage::WorkloadPage(std::vector<WorkloadRow> rows)
    : m_tiles(tiles(rows)), m_columns(columnsFor(rows)), m_maximum(busiest(rows)), m_first(true), m_empty(rows.empty())
{
    // Moved here and not in the initialiser list, because the tiles, widths and maximum are all
    // computed from `rows` and would find it empty after a move.
    m_rows = std::move(rows);
}

WorkloadPage::WorkloadPage(std::vector<WorkloadRow> rows, std::vector<StatTile> tiles,
                           std::vector<ReportColumn> columns, double maximum, bool first, bool empty)
    : m_rows(std::move(rows)),
      m_tiles(std::move(tiles)),
      m_columns(std::move(columns)),
      m_maximum(maximum),
      m_first(first),
      m_empty(empty)
{
}

std::vector<std::shared_ptr<WorkloadPage>> WorkloadPage::pages(const std::vector<WorkloadRow>& rows, double width,
                                                               double room)
{
    // Taken from all rows before the split, so the tiles on the first page give totals for the
    // whole report and not for that page.
    const std::vector<StatTile> all = tiles(rows);
    const std::vector<ReportColumn> columns = columnsFor(rows);
    const double maximum = busiest(rows);
    std::vector<std::shared_ptr<WorkloadPage>> pages;
    std::vector<WorkloadRow> current;
    // Each page's height is known from its row count, so the cut is made by
    // measuring a page of one more row.
    for (const WorkloadRow& row : rows) {
        current.push_back(row);
        // pages.empty() is true until a page is stored, so the tiles count towards the first
        // page's height alone and later pages hold more rows.
        const WorkloadPage trial(current, all, columns, maximum, pages.empty(), false);
        // A row that is too tall even by itself still gets a page, so no page is left without
        // rows. If ten rows fit, the eleventh makes the trial too high: it is taken off, the ten
        // become a page, and it opens the next one.
        if (current.size() > 1 && trial.heightFor(width) > room) {
            current.pop_back();
            pages.push_back(std::shared_ptr<WorkloadPage>(
                new WorkloadPage(std::move(current), all, columns, maximum, pages.empty(), false)));
            current = {row};
        }
    }
    // With no rows the loop never runs, and this still adds one page, marked empty, which shows
    // zero totals and the sentence from emptyText().
    if (!current.empty() || pages.empty())
        pages.push_back(std::shared_ptr<WorkloadPage>(
            new WorkloadPage(std::move(current), all, columns, maximum, pages.empty(), rows.empty())));
    return pages;
}

// With open counts of 3, 9 and 5 the result is 9, and bars on all pages are measured against it.
// An empty list gives 1, although no bar is drawn then.
double WorkloadPage::busiest(const std::vector<WorkloadRow>& rows)
{
    if (rows.empty())
        return 1;
    int64_t most = 0;
    for (const WorkloadRow& row : rows)
        most = std::max(most, row.open());
    return double(most);
}

std::vector<StatTile> WorkloadPage::tiles(const std::vector<WorkloadRow>& rows)
{
    int64_t open = 0, inProgress = 0, blocked = 0, done = 0;
    for (const WorkloadRow& row : rows) {
        open += row.open();
        inProgress += row.inProgress;
        blocked += row.blocked;
        done += row.doneRecently;
    }
    const QString tickets = QStringLiteral("tickets");
    return {{QStringLiteral("OPEN"), plainIntegerText(open), tickets, ReportColours::blue()},
            {QStringLiteral("IN PROGRESS"), plainIntegerText(inProgress), tickets, ReportColours::indigo()},
            {QStringLiteral("BLOCKED"), plainIntegerText(blocked), tickets, ReportColours::red()},
            {QStringLiteral("FINISHED, 28 DAYS"), plainIntegerText(done), tickets, ReportColours::green()}};
}

// Scaled by m_maximum and not by the row's own sum, so bar lengths can be compared between people.
StackedBar WorkloadPage::bar(const WorkloadRow& row) const
{
    return {{{double(row.inProgress), ReportColours::blue()},
             {double(row.notStarted), ReportColours::tinted(ReportColours::gray(), 0.45)}},
            m_maximum};
}

QString WorkloadPage::emptyText()
{
    return QStringLiteral("There are no open tickets and nothing was finished in the last 28 days.");
}

QString WorkloadPage::note()
{
    return QStringLiteral("This shows who is carrying how much open work, so load can be balanced. It is not a "
                          "measure of performance: tickets differ in size, and the app deliberately has no estimates.");
}

// The rectangle needs no height, as layOut reads only its width when measuring.
double WorkloadPage::heightFor(double width) const { return layOut(nullptr, QRectF(0, 0, width, 0)); }

void WorkloadPage::paint(QPainter& painter, const QRectF& rect) const { layOut(&painter, rect); }

double WorkloadPage::layOut(QPainter* painter, const QRectF& rect) const
{
    ReportCursor cursor(painter, rect);
    if (m_first) {
        cursor.tiles(m_tiles);
        cursor.advance(sectionSpacing);
    }
    if (m_empty) {
        cursor.line(ReportCursor::bodyFont(), ReportColours::secondary(), emptyText());
    } else {
        cursor.header(m_columns, {QStringLiteral("Person"), QStringLiteral("Open work"), QStringLiteral("Doing"),
                                  QStringLiteral("To do"), QStringLiteral("Blocked"), QStringLiteral("Overdue"),
                                  QStringLiteral("Done 28d")});
        cursor.advance(headerPadding);
        cursor.divider();
        for (const WorkloadRow& row : m_rows) {
            cursor.advance(rowPadding);
            if (painter) {
                // Index 1 is the "Open work" column. The cell is read before cursor.row below
                // takes up the line, and the bar is centred in it: a centre at 100 puts the bar
                // from 96 to 104.
                const QRectF barCell = cursor.cells(m_columns, rowHeight())[1];
                bar(row).paint(
                    *painter, QRectF(barCell.left(), barCell.center().y() - barHeight / 2, barCell.width(), barHeight));
            }
            // Measuring passes no cells, since the row height is given and does not depend on the
            // text.
            cursor.row(m_columns, painter ? cellsOf(row) : std::vector<ReportCell>(), rowHeight());
            cursor.advance(rowPadding);
            cursor.divider();
        }
    }
    cursor.advance(sectionSpacing);
    // Worked out before foot() is called, so the note's height is added once, whatever drawing it
    // does to the cursor.
    const double height = cursor.used() + ReportCursor::footHeight(note(), rect.width());
    cursor.foot(note());
    return height;
}
