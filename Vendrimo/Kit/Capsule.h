#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// A short text on a capsule as wide as itself: the text in its colour, the
// capsule in that colour at low opacity. States beside a title ("Active",
// "Late"), who a report is for, a column's count against its limit, a card's
// epic; shown by CapsuleLabel on screen and painted straight onto cards and
// report pages.
struct Capsule {
    QString text;
    QColor colour;
    double fillOpacity = 0.15; // 0 leaves the capsule out: the bare text
    double horizontalPadding = 6;
    double verticalPadding = 2;
    QColor textColour; // none: the capsule's colour

    bool operator==(const Capsule&) const = default;

    // The colour at the fill's opacity; transparent without a capsule.
    QColor fillColour() const;
    // Around a text of this size, measured in the font it is drawn in.
    QSizeF sizeAround(const QSizeF& textSize) const;
    // Fills `rect` with the capsule and centres the text in it, in the
    // painter's font.
    void paint(QPainter& painter, const QRectF& rect) const;
};
