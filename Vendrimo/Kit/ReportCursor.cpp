/*
 * Walks m_y down a rectangle: each call that lays something out draws at m_y if there is a
 * painter, then adds its height either way, so measuring and painting end at the same place. For a
 * table, fitted widens the number columns first, and its result must go to both header and row for
 * their cells to line up, since both place them through cells. The foot stands apart: it hangs
 * from the rectangle's bottom and leaves m_y alone.
 */
#include "Kit/ReportCursor.h"

#include "Kit/ReportColours.h"
#include "Kit/ReportText.h"
#include "Kit/SectionTitle.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr double bulletSpacing = 6;
const QString bulletMark = QStringLiteral("\u2022");

} // namespace

ReportCursor::ReportCursor(QPainter* painter, const QRectF& rect) : m_painter(painter), m_rect(rect), m_y(rect.top()) {}

QFont ReportCursor::bodyFont() { return ReportText::font(10); }
QFont ReportCursor::smallFont() { return ReportText::font(8); }
QFont ReportCursor::headerFont() { return ReportText::font(8, true); }
double ReportCursor::lineHeight(const QFont& font) { return ReportText::lineHeight(font); }

void ReportCursor::line(const QFont& font, const QColor& colour, const QString& text, Qt::Alignment alignment)
{
    if (m_painter)
        ReportText::drawLine(*m_painter, QRectF(left(), m_y, width(), 0), font, colour, text, alignment);
    m_y += ReportText::lineHeight(font);
}

void ReportCursor::wrapped(const QFont& font, const QColor& colour, const QString& text)
{
    const double height = ReportText::wrappedHeight(font, text, width());
    if (m_painter)
        ReportText::drawWrapped(*m_painter, QRectF(left(), m_y, width(), height), font, colour, text);
    m_y += height;
}

void ReportCursor::bullet(const QFont& font, const QColor& colour, const QString& text)
{
    const double indent = ReportText::width(font, bulletMark) + bulletSpacing;
    // Kept at 1 or more, so the text still has a positive width to wrap in when the indent takes
    // up the whole line.
    const double inner = std::max(1.0, width() - indent);
    const double height = ReportText::wrappedHeight(font, text, inner);
    if (m_painter) {
        ReportText::drawLine(*m_painter, QRectF(left(), m_y, indent, 0), font, colour, bulletMark);
        ReportText::drawWrapped(*m_painter, QRectF(left() + indent, m_y, inner, height), font, colour, text);
    }
    // The mark takes a full line even if the text beside it is less tall.
    m_y += std::max(height, ReportText::lineHeight(font));
}

void ReportCursor::section(const QString& title)
{
    if (m_painter)
        SectionTitle{title}.paint(*m_painter, QRectF(left(), m_y, width(), SectionTitle::height()));
    m_y += SectionTitle::height();
}

void ReportCursor::tiles(const std::vector<StatTile>& tiles)
{
    if (m_painter)
        StatTile::paintRow(*m_painter, QRectF(left(), m_y, width(), StatTile::height()), tiles);
    m_y += StatTile::height();
}

void ReportCursor::divider()
{
    if (m_painter) {
        m_painter->setPen(QPen(ReportColours::divider(), dividerWidth));
        // A pen straddles its line, so the line is moved down by half its width: at y 100 it
        // covers 100 to 100.5, just the height added below.
        m_painter->drawLine(QPointF(left(), m_y + dividerWidth / 2), QPointF(m_rect.right(), m_y + dividerWidth / 2));
    }
    m_y += dividerWidth;
}

std::vector<ReportColumn> ReportCursor::fitted(std::vector<ReportColumn> columns,
                                               const std::vector<std::vector<ReportCell>>& rows)
{
    for (const std::vector<ReportCell>& row : rows)
        for (size_t i = 0; i < row.size() && i < columns.size(); ++i)
            if (columns[i].figures && columns[i].width > 0)
                columns[i].width = std::max(columns[i].width, ReportText::width(row[i].font, row[i].text));
    return columns;
}

std::vector<QRectF> ReportCursor::cells(const std::vector<ReportColumn>& columns, double height) const
{
    double fixed = 0;
    int flexible = 0;
    for (const ReportColumn& column : columns) {
        fixed += column.width;
        flexible += column.width <= 0;
    }
    const double gaps = columns.empty() ? 0 : cellSpacing * double(columns.size() - 1);
    // With a width of 500 and columns of 60, 0, 0 and 40, the fixed ones take 100 and the three
    // gaps 24, so each flexible one gets 376 / 2 = 188. When the fixed columns leave nothing, the
    // flexible ones shrink to 0.
    const double remaining = flexible == 0 ? 0 : std::max(0.0, width() - fixed - gaps) / flexible;
    std::vector<QRectF> rects;
    double x = left();
    for (const ReportColumn& column : columns) {
        const double w = column.width > 0 ? column.width : remaining;
        rects.emplace_back(x, m_y, w, height);
        x += w + cellSpacing;
    }
    return rects;
}

void ReportCursor::row(const std::vector<ReportColumn>& columns, const std::vector<ReportCell>& cells, double height)
{
    if (m_painter) {
        // The parameter hides the method of the same name, hence `this->`.
        const std::vector<QRectF> rects = this->cells(columns, height);
        // Cells beyond the last column are dropped, and columns without a cell stay blank.
        for (size_t i = 0; i < cells.size() && i < rects.size(); ++i) {
            const double text = ReportText::lineHeight(cells[i].font);
            const QRectF& r = rects[i];
            // Centred by its own font's line height: a 12-point line in a row of 20 starts 4 below
            // the top.
            ReportText::drawLine(*m_painter, QRectF(r.left(), r.top() + (height - text) / 2, r.width(), 0),
                                 cells[i].font, cells[i].colour, cells[i].text, columns[i].alignment);
        }
    }
    m_y += height;
}

void ReportCursor::header(const std::vector<ReportColumn>& columns, const std::vector<QString>& texts)
{
    std::vector<ReportCell> cells;
    for (const QString& text : texts)
        cells.push_back({text, headerFont(), ReportColours::secondary()});
    row(columns, cells, ReportText::lineHeight(headerFont()));
}

double ReportCursor::footHeight(const QString& text, double width)
{
    return ReportText::wrappedHeight(smallFont(), text, width);
}

void ReportCursor::foot(const QString& text)
{
    const double height = footHeight(text, width());
    // Nothing here keeps the note clear of what is laid out above it, so a page's height has to
    // count footHeight on top of used.
    if (m_painter)
        ReportText::drawWrapped(*m_painter, QRectF(left(), m_rect.bottom() - height, width(), height), smallFont(),
                                ReportColours::secondary(), text);
}
