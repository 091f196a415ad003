/*
 * Shows a short caption on a tinted pill. setTag stores the text and colour, from which sizeHint
 * measures and paintEvent draws, both with the font set in the constructor.
 */
#include "Kit/CapsuleTag.h"

#include <QPainter>
#include <QPainterPath>

#include "Kit/Appearance.h"

namespace {

constexpr int horizontalPadding = 6;
constexpr int verticalPadding = 2;

QFont tagFont()
{
    QFont font = fontFor(TextStyle::caption2);
    font.setBold(true);
    return font;
}

} // namespace

CapsuleTag::CapsuleTag(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(tagFont());
}

void CapsuleTag::setTag(const QString& text, const QColor& colour)
{
    m_text = text;
    m_colour = colour;
    setAccessibleName(text);
    // The size policy is fixed, so a layout takes a new width only once told that the hint has
    // changed.
    updateGeometry();
    update();
}

QSize CapsuleTag::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

void CapsuleTag::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect());
    QPainterPath path;
    // Half the height as radius rounds each end into a semicircle: 20 high gives 10.
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    QColor fill = m_colour;
    fill.setAlphaF(0.15f);
    painter.fillPath(path, fill);
    painter.setPen(m_colour);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
