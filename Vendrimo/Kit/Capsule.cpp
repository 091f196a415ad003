/*
 * Measures and paints a capsule from its plain values, leaving the painter's state as it found it.
 */
#include "Kit/Capsule.h"

#include "Model/Text.h"

#include <QPainter>

QColor Capsule::fillColour() const
{
    if (fillOpacity <= 0)
        return Qt::transparent;
    QColor fill = colour;
    // Scales the colour's own alpha: 0.5 at an opacity of 0.15 gives 0.075.
    fill.setAlphaF(float(colour.alphaF() * fillOpacity));
    return fill;
}

QSizeF Capsule::sizeAround(const QSizeF& textSize) const
{
    return {textSize.width() + 2 * horizontalPadding, textSize.height() + 2 * verticalPadding};
}

void Capsule::paint(QPainter& painter, const QRectF& rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (fillOpacity > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fillColour());
        // A radius of half the height makes the ends semicircles.
        painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    }
    // A default QColor is invalid, which stands for no text colour of its own.
    painter.setPen(textColour.isValid() ? textColour : colour);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, Text::shownPart(text));
    painter.restore();
}
