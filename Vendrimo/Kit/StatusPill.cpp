/*
 * Draws a short label on a rounded shape sized to fit it; size and paint share the font and
 * paddings, so the text matches the shape.
 */
#include "Kit/StatusPill.h"

#include "Kit/ReportColours.h"
#include "Kit/ReportText.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double horizontalPadding = 6;
constexpr double verticalPadding = 2;
constexpr double tint = 0.16;

QFont pillFont() { return ReportText::font(8, true); }

} // namespace

QSizeF StatusPill::size() const
{
    const QFont font = pillFont();
    return {ReportText::width(font, text) + 2 * horizontalPadding,
            ReportText::lineHeight(font) + 2 * verticalPadding};
}

void StatusPill::paint(QPainter& painter, const QPointF& topLeft) const
{
    const QRectF rect(topLeft, size());
    QPainterPath capsule;
    // A radius of half the height turns the ends into half circles.
    capsule.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.fillPath(capsule, ReportColours::tinted(colour, tint));
    // The right padding stays in the rectangle as slack, so rounding does not make drawLine cut
    // the text.
    ReportText::drawLine(painter, rect.adjusted(horizontalPadding, verticalPadding, 0, 0), pillFont(), colour, text);
}
