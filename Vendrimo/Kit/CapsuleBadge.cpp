/*
 * Shows a word on a tinted capsule whose size follows the text, the font and the padding.
 */
#include "Kit/CapsuleBadge.h"

#include <QPainter>

CapsuleBadge::CapsuleBadge(const QFont& font, int horizontalPadding, int verticalPadding, QWidget* parent)
    : QWidget(parent)
    , m_horizontalPadding(horizontalPadding)
    , m_verticalPadding(verticalPadding)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleBadge::show(const QString& text, const QColor& colour)
{
    m_text = text;
    m_colour = colour;
    setAccessibleName(text);
    // The size hint depends on the text and the size policy is fixed, so the layout must ask again
    // or a longer word would be cut.
    updateGeometry();
    update();
    QWidget::show();
}

QSize CapsuleBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    return { metrics.horizontalAdvance(m_text) + 2 * m_horizontalPadding, metrics.height() + 2 * m_verticalPadding };
}

void CapsuleBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_colour;
    // Replaces the colour's own alpha rather than scaling it.
    fill.setAlphaF(0.15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // Half a pixel in on each side keeps the smoothed edge inside the widget.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setPen(m_colour);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}
