/*
 * Measures and draws a tinted box with three lines of text stacked in it. paintRow splits a row
 * into equal rectangles with rowRects and paints one tile in each. paint fills the background and
 * then walks down line by line, asking valueFit for the size and text of the middle one. Its steps
 * down are the ones height adds up, so the two must change together.
 */
#include "Kit/StatTile.h"

#include "Kit/ReportColours.h"
#include "Kit/ReportText.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr double lineSpacing = 2;
constexpr double cornerRadius = 6;
constexpr double tint = 0.10;

QFont captionFont() { return ReportText::font(8, true); }
QFont detailFont() { return ReportText::font(8); }

} // namespace

double StatTile::height()
{
    // The value counts at its full size even when it is drawn smaller, which keeps tiles in a row
    // equally tall.
    return padding + ReportText::lineHeight(captionFont()) + lineSpacing
           + ReportText::lineHeight(ReportText::font(valuePoints, true)) + lineSpacing
           + ReportText::lineHeight(detailFont()) + padding;
}

StatTile::ValueFit StatTile::valueFit(double width) const
{
    const double room = std::max(0.0, width - 2 * padding);
    const double full = ReportText::width(ReportText::font(valuePoints, true), value);
    // Past this return the full width is greater than the room, which is at least 0, so the
    // division below never divides by zero.
    if (full <= room)
        return {valuePoints, value};
    // Advance widths grow in step with the point size, so one division finds
    // the size; the check afterwards guards against rounding in the metrics.
    const double scale = std::max(minimumScale, room / full);
    // With room for 84 points, a value 105 wide gets a scale of 0.8 and 14.4 points; one 168 wide
    // would need 0.5, is held at 0.6 and gets 10.8.
    double points = valuePoints * scale;
    if (ReportText::width(ReportText::font(points, true), value) <= room)
        return {points, value};
    // Also reached when rounding leaves the scaled text a little too wide; the value then drops
    // straight to the smallest size.
    points = valuePoints * minimumScale;
    return {points, ReportText::elided(ReportText::font(points, true), value, room)};
}

void StatTile::paint(QPainter& painter, const QRectF& rect) const
{
    QPainterPath background;
    background.addRoundedRect(rect, cornerRadius, cornerRadius);
    painter.fillPath(background, ReportColours::tinted(colour, tint));

    const QRectF inner = rect.adjusted(padding, padding, -padding, -padding);
    double y = inner.top();
    const QFont caption = captionFont();
    // A height of 0 is enough, as drawLine uses only the rectangle's top, sides and width.
    ReportText::drawLine(painter, QRectF(inner.left(), y, inner.width(), 0), caption, ReportColours::secondary(),
                         title);
    y += ReportText::lineHeight(caption) + lineSpacing;

    const QFont fullValue = ReportText::font(valuePoints, true);
    // The full-size line height, so a shrunk value does not pull the detail up.
    const double slot = ReportText::lineHeight(fullValue);
    const ValueFit fit = valueFit(rect.width());
    const QFont valueFont = ReportText::font(fit.points, true);
    // A shrunk value keeps its baseline where the full-size one would sit.
    const double baselineShift = ReportText::ascent(fullValue) - ReportText::ascent(valueFont);
    painter.setFont(valueFont);
    painter.setPen(ReportColours::ink());
    painter.drawText(QPointF(inner.left(), y + baselineShift + ReportText::ascent(valueFont)), fit.text);
    y += slot + lineSpacing;

    ReportText::drawLine(painter, QRectF(inner.left(), y, inner.width(), 0), detailFont(), ReportColours::secondary(),
                         detail);
}

std::vector<QRectF> StatTile::rowRects(const QRectF& row, int count, double spacing)
{
    std::vector<QRectF> rects;
    if (count <= 0)
        return rects;
    // There is one gap fewer than tiles: 4 tiles in 424 points with gaps of 8 are (424 - 24) / 4 =
    // 100 wide and start 108 apart. Gaps wider than the row give a width of 0.
    const double width = std::max(0.0, (row.width() - spacing * (count - 1)) / count);
    for (int i = 0; i < count; ++i)
        rects.emplace_back(row.left() + i * (width + spacing), row.top(), width, height());
    return rects;
}

void StatTile::paintRow(QPainter& painter, const QRectF& row, const std::vector<StatTile>& tiles, double spacing)
{
    const std::vector<QRectF> rects = rowRects(row, int(tiles.size()), spacing);
    for (size_t i = 0; i < tiles.size(); ++i)
        tiles[i].paint(painter, rects[i]);
}
