#include "Kit/CapsuleLabel.h"

#include "Model/Text.h"

#include <QPainter>

CapsuleLabel::CapsuleLabel(const QFont& font, QWidget* parent) : QWidget(parent)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleLabel::setCapsule(Capsule capsule)
{
    capsule.text = Text::shownPart(capsule.text);
    const bool resized = capsule.text != m_capsule.text || capsule.horizontalPadding != m_capsule.horizontalPadding
                         || capsule.verticalPadding != m_capsule.verticalPadding;
    m_capsule = capsule;
    setAccessibleName(capsule.text);
    if (resized)
        updateGeometry();
    update();
}

QSize CapsuleLabel::sizeHint() const
{
    // Whole pixels of the widget's own metrics, so that the capsule sits on
    // the pixel grid of the row it stands in.
    const QFontMetrics metrics(font());
    return m_capsule.sizeAround(QSizeF(metrics.horizontalAdvance(m_capsule.text), metrics.height())).toSize();
}

void CapsuleLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_capsule.paint(painter, QRectF(rect()));
}
