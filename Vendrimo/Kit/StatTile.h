#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

// The headline figure box of a report page: a caption in capitals, the figure
// and a short detail on a tinted rounded background. Tiles side by side share
// their row's width equally.
struct StatTile {
    QString title;
    QString value;
    QString detail; // may be empty
    QColor colour;  // of the background tint

    static constexpr double padding = 8;
    static constexpr double valuePoints = 18;
    // The value shrinks down to this share of its size before it is cut.
    static constexpr double minimumScale = 0.6;

    // Every tile is this tall, whatever its texts.
    static double height();

    // How the value is drawn in a tile `width` points wide: its point size
    // (18, or smaller down to 60% of it) and its text (cut with "…" only when
    // even the smallest size is too wide).
    struct ValueFit {
        double points = valuePoints;
        QString text;
    };
    ValueFit valueFit(double width) const;

    void paint(QPainter& painter, const QRectF& rect) const;

    // The rectangles of `count` tiles side by side in `row`, `spacing` apart,
    // all equally wide.
    static std::vector<QRectF> rowRects(const QRectF& row, int count, double spacing = 8);
    // The tiles side by side across `row`'s width, at the top of `row`.
    static void paintRow(QPainter& painter, const QRectF& row, const std::vector<StatTile>& tiles, double spacing = 8);
};
