/*
 * Lays out a table of epics followed by three lists of tickets, each cut to a limit with a line
 * telling how many were left out. One function, layOut(), serves both measuring and drawing:
 * heightFor() runs it without a painter and paint() with one. A ReportCursor carries the painter
 * and the current position through the helpers. Moves of the cursor therefore have to stay outside
 * the checks for a painter, otherwise the measured height and the drawn page drift apart.
 */
#include "Reports/EpicsPage.h"

#include "Kit/ProgressBar.h"
#include "Kit/ReportColours.h"
#include "Kit/ReportCursor.h"
#include "Kit/ReportText.h"
#include "Kit/TicketCodeWidth.h"
#include "Model/IntegerText.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr double sectionSpacing = 14;
// Tighter than a free-standing table so that twelve epics and three full
// lists share one page.
constexpr double stackSpacing = 3;
constexpr double headerPadding = 4;
constexpr double rowPadding = 3;
constexpr double barWidth = 130;
constexpr double barHeight = 6;
constexpr double dotSize = 8;
constexpr double dotSpacing = 6;
constexpr double referenceWidth = 52;
// The detail text may take this much at most, which leaves the rest of the row to the title.
constexpr double detailLimit = 250;

// The due column is wide enough for the longest day with " late" after it; a
// count too long for its cell widens it.
const std::vector<ReportColumn> epicColumns = {
    {0, Qt::AlignLeft}, {barWidth, Qt::AlignLeft}, {50, Qt::AlignRight, true}, {96, Qt::AlignRight}};

// The limit is raised to 0 before the cast, because a negative number turned into size_t would
// become huge and show every row. With a limit of 6, 9 rows give 6 and 4 rows give 4.
size_t shownOf(size_t count, int64_t limit) { return std::min<size_t>(count, size_t(std::max<int64_t>(0, limit))); }

void ticketList(ReportCursor& cursor, const QString& title, const std::vector<ReportTicketRow>& rows,
                const QString& empty, int64_t maxRows)
{
    cursor.section(title);
    cursor.advance(stackSpacing);
    const QColor dim = ReportColours::secondary();
    // An empty list still has its heading, followed by one line of text, and takes up room for
    // both.
    if (rows.empty()) {
        cursor.line(ReportCursor::bodyFont(), dim, empty);
        return;
    }
    const QFont body = ReportCursor::bodyFont();
    const QFont reference = ReportText::font(9, true);
    const double height = ReportText::lineHeight(body);
    const size_t shown = shownOf(rows.size(), maxRows);
    // As wide as the widest code needs, so that no ticket number is cut.
    std::vector<QString> references;
    // Only codes that are shown are measured, so a long code among the hidden rows does not widen
    // the column.
    for (size_t i = 0; i < shown; ++i)
        references.push_back(rows[i].reference);
    const double referenceColumn =
        std::max(referenceWidth, TicketCodeWidth::inPoints(TicketCodeWidth::widestCode(references), reference));
    for (size_t i = 0; i < shown; ++i) {
        // The gap goes between rows; the one below the heading has already been added.
        if (i > 0)
            cursor.advance(stackSpacing);
        if (QPainter* painter = cursor.painter()) {
            const ReportTicketRow& row = rows[i];
            const double top = cursor.y();
            // Measured for each row, so a short detail leaves more room for its title. A detail of
            // 90 points ends the title cellSpacing before the last 90 points, and one of 300 is
            // held to 250.
            const double detailWidth = std::min(detailLimit, ReportText::width(body, row.detail));
            const double right = cursor.rect().right();
            ReportText::drawLine(*painter, QRectF(right - detailWidth, top, detailWidth, 0), body, dim, row.detail,
                                 Qt::AlignRight);
            // The code's font differs from the body font, so it is centred in the height of the
            // body line.
            ReportText::drawLine(
                *painter,
                QRectF(cursor.left(), top + (height - ReportText::lineHeight(reference)) / 2, referenceColumn, 0),
                reference, ReportColours::ink(), row.reference);
            const double titleLeft = cursor.left() + referenceColumn + ReportCursor::cellSpacing;
            const double titleRight = right - detailWidth - ReportCursor::cellSpacing;
            ReportText::drawLine(*painter, QRectF(titleLeft, top, std::max(0.0, titleRight - titleLeft), 0), body,
                                 ReportColours::ink(), row.title);
        }
        // Runs with and without a painter, so both passes count the row.
        cursor.advance(height);
    }
    if (const auto more = EpicsPage::moreText(rows.size(), maxRows)) {
        cursor.advance(stackSpacing);
        cursor.line(ReportCursor::smallFont(), dim, *more);
    }
}

} // namespace

EpicsPage::EpicsPage(ReportData data, int64_t maxEpics, int64_t maxRows)
    : m_data(std::move(data)), m_maxEpics(maxEpics), m_maxRows(maxRows)
{
}

// Uses the same shownOf() as the loops, so the number always fits the rows on the page: 9 rows
// with a limit of 6 give "and 3 more". Exactly 6 rows give no text, and a limit of 0 or less
// reports the full count.
std::optional<QString> EpicsPage::moreText(size_t count, int64_t limit)
{
    const size_t shown = shownOf(count, limit);
    if (count <= shown)
        return std::nullopt;
    return QStringLiteral("and ") + plainIntegerText(int64_t(count - shown)) + QStringLiteral(" more");
}

QString EpicsPage::dueText(const ReportEpicRow& row)
{
    return row.late ? row.dueText + QStringLiteral(" late") : row.dueText;
}

QString EpicsPage::noEpicsText() { return QStringLiteral("This project has no epics."); }

// The rect needs no height, since the layout only runs downwards and returns what it used.
double EpicsPage::heightFor(double width) const { return layOut(nullptr, QRectF(0, 0, width, 0)); }

void EpicsPage::paint(QPainter& painter, const QRectF& rect) const { layOut(&painter, rect); }

// Returns the height used. `painter` may be null, so each direct use of it here sits behind a
// check.
double EpicsPage::layOut(QPainter* painter, const QRectF& rect) const
{
    ReportCursor cursor(painter, rect);
    const QFont body = ReportCursor::bodyFont();
    const QColor ink = ReportColours::ink();
    cursor.section(QStringLiteral("Epics"));
    cursor.advance(sectionSpacing);
    if (m_data.epics.empty()) {
        cursor.line(body, ReportColours::secondary(), noEpicsText());
    } else {
        const size_t shown = shownOf(m_data.epics.size(), m_maxEpics);
        std::vector<std::vector<ReportCell>> rows;
        for (size_t i = 0; i < shown; ++i) {
            const ReportEpicRow& row = m_data.epics[i];
            // The first two cells are left blank because the dot, name and bar are drawn by hand
            // below, but they must be present so that the done and due texts land in the third and
            // fourth columns.
            rows.push_back({{QString(), body, ink},
                            {QString(), body, ink},
                            {plainIntegerText(row.done) + u'/' + plainIntegerText(row.total), body, ink},
                            {dueText(row), body, row.late ? ReportColours::red() : ink}});
        }
        // The widths depend on the texts of the rows, so these are built first; header, cells and
        // rows then share one set of columns.
        const std::vector<ReportColumn> columns = ReportCursor::fitted(epicColumns, rows);
        cursor.header(columns, {QStringLiteral("Epic"), QStringLiteral("Progress"), QStringLiteral("Done"),
                                QStringLiteral("Due")});
        cursor.advance(headerPadding);
        cursor.divider();
        // The bar is left out of the comparison because, at 6 points, it is lower than the dot.
        const double height = std::max(ReportText::lineHeight(body), dotSize);
        for (size_t i = 0; i < shown; ++i) {
            const ReportEpicRow& row = m_data.epics[i];
            cursor.advance(rowPadding);
            if (painter) {
                // Asked for before cursor.row() below, with the same columns and height, so the
                // hand-drawn parts line up with the row's texts.
                const std::vector<QRectF> cells = cursor.cells(columns, height);
                const double middle = cells[0].center().y();
                painter->setPen(Qt::NoPen);
                painter->setBrush(row.colour);
                painter->drawEllipse(QRectF(cells[0].left(), middle - dotSize / 2, dotSize, dotSize));
                painter->setBrush(Qt::NoBrush);
                const double textTop = middle - ReportText::lineHeight(body) / 2;
                ReportText::drawLine(*painter,
                                     QRectF(cells[0].left() + dotSize + dotSpacing, textTop,
                                            std::max(0.0, cells[0].width() - dotSize - dotSpacing), 0),
                                     body, ink, row.name);
                // The bar keeps the fixed barWidth instead of the width of its cell.
                ProgressBar{row.fraction, row.colour}.paint(
                    *painter, QRectF(cells[1].left(), middle - barHeight / 2, barWidth, barHeight));
            }
            // `rows` was filled by the same loop over `shown`, so index i means the same epic in
            // both.
            cursor.row(columns, rows[i], height);
            cursor.advance(rowPadding);
            cursor.divider();
        }
        if (const auto more = moreText(m_data.epics.size(), m_maxEpics)) {
            cursor.advance(stackSpacing);
            cursor.line(ReportCursor::smallFont(), ReportColours::secondary(), *more, Qt::AlignHCenter);
        }
    }
    // The lists are held by reference to avoid copying the tickets; they belong to m_data, which
    // outlives this local array.
    const struct {
        QString title;
        const std::vector<ReportTicketRow>& rows;
        QString empty;
    } lists[] = {
        {QStringLiteral("Blocked"), m_data.blocked, QStringLiteral("No open tickets are blocked.")},
        {QStringLiteral("Overdue"), m_data.overdue, QStringLiteral("No open tickets are past their due date.")},
        {QStringLiteral("Longest in progress"), m_data.oldest, QStringLiteral("Nothing is in progress.")},
    };
    // The limit applies to each list by itself: with m_maxRows at 6, the three can show up to 18
    // tickets.
    for (const auto& list : lists) {
        cursor.advance(sectionSpacing);
        ticketList(cursor, list.title, list.rows, list.empty, m_maxRows);
    }
    return cursor.used();
}
