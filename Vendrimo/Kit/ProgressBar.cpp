/*
 * Paints a share as two capsules in the same rectangle, the track first because the fill covers
 * its left part.
 */
#include "Kit/ProgressBar.h"

#include "Kit/ReportColours.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

void fillCapsule(QPainter& painter, const QRectF& rect, const QColor& colour)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // Half the shorter side, so a fill 2 wide in a bar 6 high gets a radius of 1.
    const double radius = std::min(rect.width(), rect.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, colour);
}

} // namespace

double ProgressBar::fillWidth(double fraction, double width)
{
    // A NaN share (nothing to divide by) shows as empty.
    if (!(fraction > 0))
        return 0;
    // A share of 1.2 in a track of 200 fills 200, not 240.
    return width * std::min(fraction, 1.0);
}

void ProgressBar::paint(QPainter& painter, const QRectF& rect) const
{
    fillCapsule(painter, rect, ReportColours::track());
    fillCapsule(painter, QRectF(rect.topLeft(), QSizeF(fillWidth(fraction, rect.width()), rect.height())), colour);
}
