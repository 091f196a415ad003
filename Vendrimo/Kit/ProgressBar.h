#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The thin rounded bar of a share done: a grey track, and over it a fill as
// wide as the share, which is held to 0…1.
struct ProgressBar {
    double fraction = 0;
    QColor colour;

    // The width of the fill in a track `width` points wide.
    static double fillWidth(double fraction, double width);
    void paint(QPainter& painter, const QRectF& rect) const;
};
