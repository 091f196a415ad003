#include "Kit/FocusRing.h"

#include "Kit/ViewHelpers.h"

#include <QPainter>
#include <QPen>
#include <QRectF>

void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius)
{
    constexpr qreal width = 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accentColour(), width));
    const QRectF ring = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.drawRoundedRect(ring, radius, radius);
    painter.restore();
}

QString focusRingRule(const QString& selector)
{
    return selector + QStringLiteral(":focus { border: 1px solid %1; }").arg(accentColour().name());
}
