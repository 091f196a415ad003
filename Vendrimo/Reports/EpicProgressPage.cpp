/*
 * Splits the epics into pages and draws each one as optional tiles, a table and a legend. pages()
 * counts the statuses over the whole list first, then hands each page its own rows together with
 * that shared tally. heightFor() and tableHeight() compute the size by formula, while paint()
 * moves `y` through the same paddings, so both sides must change together. The status of a row
 * decides the colour of its bar and capsule, and is read from the row, not worked out here.
 */
#include "Reports/EpicProgressPage.h"

#include "Kit/ProgressBar.h"
#include "Kit/ReportColours.h"
#include "Kit/ReportCursor.h"
#include "Kit/ReportText.h"
#include "Kit/StatTile.h"
#include "Kit/ViewHelpers.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"
#include "Reports/ReportBuilder.h"

#include <QPainter>

#include <algorithm>

#include "NumberText.h"

namespace {

constexpr double sectionSpacing = 12;
constexpr double headerPadding = 4;
constexpr double rowPadding = 6;
constexpr double progressWidth = 110;
constexpr double doneWidth = 44;
constexpr double dueWidth = 70;
constexpr double statusWidth = 62;
constexpr double barHeight = 6;
constexpr double dotSize = 8;
constexpr double dotSpacing = 6;
constexpr double dividerWidth = 0.5;

QFont headerFont() { return ReportText::font(8, true); }
QFont bodyFont() { return ReportText::font(10); }
QFont legendFont() { return ReportText::font(8); }

// The capsule is measured with one sample label and an empty colour, since only its height is
// used. This gives every row the same height whatever its status, which tableHeight() relies on
// when it multiplies by the number of rows.
double rowHeight()
{
    const double pill =
        ReportText::statusCapsuleSize(ReportText::statusCapsule(QStringLiteral("Late"), QColor())).height();
    return std::max({ReportText::lineHeight(bodyFont()), pill, dotSize, barHeight});
}

// An epic or project without tickets gives 0 rather than a division by zero. The casts keep the
// fraction: 3 of 10 gives 0.3, where integer division would give 0.
double shareOf(int64_t done, int64_t total) { return total == 0 ? 0 : double(done) / double(total); }

// A pen paints half its width on either side of the line, so the line is moved down by half: the
// 0.5 point stroke then fills y to y + 0.5, and the caller moves on by dividerWidth.
void drawDivider(QPainter& painter, double left, double right, double y)
{
    painter.setPen(QPen(ReportColours::divider(), dividerWidth));
    painter.drawLine(QPointF(left, y + dividerWidth / 2), QPointF(right, y + dividerWidth / 2));
}

// The table's columns at their usual widths; a count too long for its cell
// widens it.
const std::vector<ReportColumn> tableColumns = {{0, Qt::AlignLeft},
                                                {progressWidth, Qt::AlignLeft},
                                                {doneWidth, Qt::AlignRight, true},
                                                {dueWidth, Qt::AlignRight},
                                                {statusWidth, Qt::AlignRight}};

} // namespace

// Each comparison adds 0 or 1. Epics on track or without a date count only in `epics`, so the
// three status counts need not add up to it: 2 complete, 1 late and 2 on track give 5, 2, 0 and 1.
EpicProgressPage::Tally EpicProgressPage::tally(const std::vector<EpicStatusRow>& rows)
{
    Tally tally;
    tally.epics = int64_t(rows.size());
    for (const EpicStatusRow& row : rows) {
        tally.complete += row.status == EpicStatus::complete;
        tally.atRisk += row.status == EpicStatus::atRisk;
        tally.late += row.status == EpicStatus::late;
    }
    return tally;
}

std::vector<std::shared_ptr<EpicProgressPage>> EpicProgressPage::pages(const std::vector<EpicStatusRow>& rows,
                                                                       const ProjectSummary& summary)
{
    // Taken before the rows are split, because the tiles on the first page speak for the epics of
    // the later pages too.
    const Tally all = tally(rows);
    // 32 rows become pieces of 15, 15 and 2.
    std::vector<std::vector<EpicStatusRow>> pieces = ReportBuilder::chunked(rows, rowsPerPage);
    // One empty piece keeps the report from having no pages at all; that page still shows the
    // tiles, the empty text and the legend.
    if (pieces.empty())
        pieces.emplace_back();
    std::vector<std::shared_ptr<EpicProgressPage>> pages;
    // Each piece is moved into its page, so `pieces` must not be read after this loop.
    for (size_t i = 0; i < pieces.size(); ++i)
        pages.push_back(std::make_shared<EpicProgressPage>(std::move(pieces[i]), summary, i == 0, all));
    return pages;
}

EpicProgressPage::EpicProgressPage(std::vector<EpicStatusRow> rows, ProjectSummary summary, bool first, Tally tally)
    : m_rows(std::move(rows)), m_summary(summary), m_first(first), m_tally(tally)
{
}

QString EpicProgressPage::statusLabel(EpicStatus status) { return label(status); }

QColor EpicProgressPage::statusColour(EpicStatus status)
{
    // There is no default case, so compilers that check switches over enums can warn when a new
    // status is left out. The return below the switch serves values outside the enum.
    switch (status) {
    case EpicStatus::complete:
        return ReportColours::green();
    case EpicStatus::late:
        return ReportColours::red();
    case EpicStatus::atRisk:
        return ReportColours::orange();
    case EpicStatus::onTrack:
        return ReportColours::blue();
    case EpicStatus::noDate:
        return ReportColours::gray();
    }
    return ReportColours::gray();
}

// Measured in heightFor() and drawn in paint(), so a longer text makes each page taller. The
// wording has to be kept in step with the rules that set EpicStatus, as nothing here ties the two
// together.
QString EpicProgressPage::legend()
{
    return QStringLiteral("Status rules. Complete: every ticket is done. Late: the due date has passed with work "
                          "still open. At risk: a ticket is blocked, or the share done is well behind the share of "
                          "time used. On track: otherwise. No date: the epic has no due date. These are rules "
                          "applied to ticket counts, not forecasts.");
}

QString EpicProgressPage::emptyText() { return QStringLiteral("This project has no epics yet."); }

QString EpicProgressPage::doneText(const EpicStatusRow& row)
{
    return plainIntegerText(row.done) + u'/' + plainIntegerText(row.total);
}

QString EpicProgressPage::dueText(const EpicStatusRow& row)
{
    return row.due ? displayText(*row.due) : QStringLiteral("\u2014");
}

std::vector<EpicProgressPage::Tile> EpicProgressPage::tiles() const
{
    // Rounded before the cast below, which would simply cut the fraction: 2 of 3 tickets is 66.67
    // and shows as 67%, not 66%.
    const double percent = NumberText::roundHalfAwayFromZero(shareOf(m_summary.done, m_summary.total) * 100);
    // The first tile counts tickets from the summary, the other three count epics from the tally.
    // The warning colours appear only from a count of 1, so a zero stays gray.
    return {
        {QStringLiteral("TICKETS DONE"), plainIntegerText(m_summary.done),
         QStringLiteral("of ") + plainIntegerText(m_summary.total) + QStringLiteral(" (")
             + plainIntegerText(int64_t(percent)) + QStringLiteral("%)"),
         ReportColours::green()},
        {QStringLiteral("EPICS COMPLETE"), plainIntegerText(m_tally.complete),
         QStringLiteral("of ") + plainIntegerText(m_tally.epics), ReportColours::green()},
        {QStringLiteral("AT RISK"), plainIntegerText(m_tally.atRisk), QStringLiteral("epics"),
         m_tally.atRisk >= 1 ? ReportColours::orange() : ReportColours::gray()},
        {QStringLiteral("LATE"), plainIntegerText(m_tally.late), QStringLiteral("epics"),
         m_tally.late >= 1 ? ReportColours::red() : ReportColours::gray()},
    };
}

// Must equal what paint() adds to `y` for the table. Without rows there is no header either, just
// one line of text.
double EpicProgressPage::tableHeight() const
{
    if (m_rows.empty())
        return ReportText::lineHeight(bodyFont());
    const double header = ReportText::lineHeight(headerFont()) + headerPadding + dividerWidth;
    // With a row height of 16, each row takes 6 + 16 + 6 + 0.5 = 28.5 points, so a full page of 15
    // rows takes 427.5 below the header.
    return header + double(m_rows.size()) * (rowPadding + rowHeight() + rowPadding + dividerWidth);
}

// Only the legend depends on the width, as it wraps. The spacing before it is the smallest gap to
// the table.
double EpicProgressPage::heightFor(double width) const
{
    double height = m_first ? StatTile::height() + sectionSpacing : 0;
    height += tableHeight();
    height += sectionSpacing + ReportText::wrappedHeight(legendFont(), legend(), width);
    return height;
}

// Expects a rect at least heightFor() tall. The tiles and table run down from the top while the
// legend is placed from the bottom, so in a shorter rect the two could meet.
void EpicProgressPage::paint(QPainter& painter, const QRectF& rect) const
{
    double y = rect.top();
    if (m_first) {
        std::vector<StatTile> tiles;
        // `this->` is needed because the local vector hides the method of the same name.
        for (const Tile& tile : this->tiles())
            tiles.push_back({tile.title, tile.value, tile.detail, tile.colour});
        StatTile::paintRow(painter, QRectF(rect.left(), y, rect.width(), StatTile::height()), tiles);
        y += StatTile::height() + sectionSpacing;
    }

    if (m_rows.empty()) {
        ReportText::drawLine(painter, QRectF(rect.left(), y, rect.width(), 0), bodyFont(), ReportColours::secondary(),
                             emptyText());
    } else {
        // Just the done and due texts are passed for fitting; the epic and progress cells stay
        // empty to keep the positions in line with tableColumns. Since only this page's rows are
        // measured, column widths can differ from page to page.
        std::vector<std::vector<ReportCell>> texts;
        for (const EpicStatusRow& row : m_rows)
            texts.push_back({{}, {}, {doneText(row), bodyFont(), {}}, {dueText(row), bodyFont(), {}}});
        const std::vector<ReportColumn> columns = ReportCursor::fitted(tableColumns, texts);
        // Left edges and widths; the same for every row.
        const std::vector<QRectF> cells =
            ReportCursor(nullptr, QRectF(rect.left(), y, rect.width(), 0)).cells(columns, 0);
        // The indexes follow the order of tableColumns, so a column added or moved there must be
        // changed here as well.
        const QRectF &epic = cells[0], &progress = cells[1], &done = cells[2], &due = cells[3], &status = cells[4];
        const QFont header = headerFont();
        const QColor dim = ReportColours::secondary();
        ReportText::drawLine(painter, QRectF(epic.left(), y, epic.width(), 0), header, dim, QStringLiteral("Epic"));
        ReportText::drawLine(painter, QRectF(progress.left(), y, progress.width(), 0), header, dim,
                             QStringLiteral("Progress"));
        ReportText::drawLine(painter, QRectF(done.left(), y, done.width(), 0), header, dim, QStringLiteral("Done"),
                             Qt::AlignRight);
        ReportText::drawLine(painter, QRectF(due.left(), y, due.width(), 0), header, dim, QStringLiteral("Due"),
                             Qt::AlignRight);
        ReportText::drawLine(painter, QRectF(status.left(), y, status.width(), 0), header, dim,
                             QStringLiteral("Status"), Qt::AlignRight);
        y += ReportText::lineHeight(header) + headerPadding;
        drawDivider(painter, rect.left(), rect.right(), y);
        y += dividerWidth;

        const double height = rowHeight();
        const double text = ReportText::lineHeight(bodyFont());
        for (const EpicStatusRow& row : m_rows) {
            y += rowPadding;
            // Everything in the row is placed around this line, so items of different height, such
            // as the 8 point dot and the 6 point bar, stay level with each other.
            const double middle = y + height / 2;
            const QColor colour = statusColour(row.status);

            const QColor dot = colorFromHex(row.colorHex.value_or(QString())).value_or(ReportColours::gray());
            painter.setPen(Qt::NoPen);
            painter.setBrush(dot);
            painter.drawEllipse(QRectF(epic.left(), middle - dotSize / 2, dotSize, dotSize));
            painter.setBrush(Qt::NoBrush);
            ReportText::drawLine(painter,
                                 QRectF(epic.left() + dotSize + dotSpacing, middle - text / 2,
                                        std::max(0.0, epic.width() - dotSize - dotSpacing), 0),
                                 bodyFont(), ReportColours::ink(), row.name);

            ProgressBar{shareOf(row.done, row.total), colour}.paint(
                painter, QRectF(progress.left(), middle - barHeight / 2, progress.width(), barHeight));
            ReportText::drawLine(painter, QRectF(done.left(), middle - text / 2, done.width(), 0), bodyFont(),
                                 ReportColours::ink(), doneText(row), Qt::AlignRight);
            ReportText::drawLine(painter, QRectF(due.left(), middle - text / 2, due.width(), 0), bodyFont(),
                                 ReportColours::ink(), dueText(row), Qt::AlignRight);
            // Each label has its own width, so the capsule is measured and set back from the right
            // edge; its left end varies by row.
            const Capsule pill = ReportText::statusCapsule(statusLabel(row.status), colour);
            const QSizeF pillSize = ReportText::statusCapsuleSize(pill);
            ReportText::drawStatusCapsule(painter, pill,
                                          QPointF(rect.right() - pillSize.width(), middle - pillSize.height() / 2));

            // Together with the padding added at the top of the loop and the divider below, this
            // makes up the row height counted in tableHeight().
            y += height + rowPadding;
            drawDivider(painter, rect.left(), rect.right(), y);
            y += dividerWidth;
        }
    }

    // The legend stands at the foot of the room.
    const double legendHeight = ReportText::wrappedHeight(legendFont(), legend(), rect.width());
    // Placed from rect.bottom() and not from `y`, so a last page with two rows has its legend at
    // the same height as a full one.
    ReportText::drawWrapped(painter, QRectF(rect.left(), rect.bottom() - legendHeight, rect.width(), legendHeight),
                            legendFont(), ReportColours::secondary(), legend());
}
