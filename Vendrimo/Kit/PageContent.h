#pragma once

#include <QRectF>

class QPainter;

// What a report or pack page shows between its header and footer. It paints
// itself, in points, into the rectangle the page frame gives it, and says how
// tall it needs to be for a width, so that whoever cuts a list into pages can
// check that every page fits.
class PageContent {
public:
    virtual ~PageContent() = default;

    // The least height the content needs at `width` points.
    virtual double heightFor(double width) const = 0;
    // Paints into `rect`: its width is the page's, its height the whole room
    // between header and footer (content that sits at the foot uses it).
    virtual void paint(QPainter& painter, const QRectF& rect) const = 0;
};
