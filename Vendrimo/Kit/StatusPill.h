#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// A small coloured label on a capsule of its own tint, as wide as its text.
struct StatusPill {
    QString text;
    QColor colour;

    QSizeF size() const;
    // Drawn at its own size from `topLeft`.
    void paint(QPainter& painter, const QPointF& topLeft) const;
};
