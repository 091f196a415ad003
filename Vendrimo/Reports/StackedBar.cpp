/*
 * Turns valued colours into adjoining rectangles and fills them inside a rounded clip. paint takes
 * its geometry from segmentRects, which returns one rectangle per segment, so both lists share an
 * index.
 */
#include "Reports/StackedBar.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

std::vector<QRectF> StackedBar::segmentRects(const QRectF& rect) const
{
    const double scale = rect.width() / std::max(maximum, 1.0);
    std::vector<QRectF> rects;
    double x = rect.left();
    for (const auto& [value, colour] : segments) {
        // A negative value gets no width, so `x` never moves back. With a maximum of 10 and a
        // width of 200, a value of 3 spans 60.
        const double width = std::max(0.0, value) * scale;
        rects.emplace_back(x, rect.top(), width, rect.height());
        x += width;
    }
    return rects;
}

void StackedBar::paint(QPainter& painter, const QRectF& rect) const
{
    QPainterPath capsule;
    capsule.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.save();
    painter.setClipPath(capsule, Qt::IntersectClip);
    const std::vector<QRectF> rects = segmentRects(rect);
    for (size_t i = 0; i < rects.size(); ++i)
        painter.fillRect(rects[i], segments[i].second);
    painter.restore();
}
