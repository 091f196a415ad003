#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// The heading above a section of a report page, in the page's ink.
struct SectionTitle {
    QString text;

    static double height();
    void paint(QPainter& painter, const QRectF& rect) const;
};
