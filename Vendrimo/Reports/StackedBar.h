#pragma once

#include <QColor>
#include <QRectF>

#include <utility>
#include <vector>

class QPainter;

// A bar of parts laid end to end from the leading edge, scaled so that
// `maximum` fills the width (a maximum below 1 counts as 1), in a capsule
// across the whole width: a bar that does not fill it ends square.
struct StackedBar {
    std::vector<std::pair<double, QColor>> segments;
    double maximum = 1;

    // The rectangle of each segment in `rect`, in order.
    std::vector<QRectF> segmentRects(const QRectF& rect) const;
    void paint(QPainter& painter, const QRectF& rect) const;
};
