/*
 * Paints one line of text itself, shrinking the font first and eliding only what still does not
 * fit. fontAt picks the font for a given room, and shownFont, shownText and showsWholeAt build on
 * it, so that measuring and painting agree.
 */
#include "Kit/ElidedLabel.h"

#include "Kit/ViewHelpers.h"
#include "Model/Text.h"

#include <QPainter>

#include <algorithm>

ElidedLabel::ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(Text::shownPart(text), parent), m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(plainToolTip(text));
}

void ElidedLabel::setText(const QString& text)
{
    QLabel::setText(Text::shownPart(text));
    setToolTip(plainToolTip(text));
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::setMinimumScale(qreal scale)
{
    // The floor of 0.1 keeps the scaled point size above zero even when the label has no room at
    // all.
    m_minimumScale = std::clamp(scale, qreal(0.1), qreal(1));
    update();
}

QFont ElidedLabel::shownFont() const { return fontAt(contentsRect().width()); }

QFont ElidedLabel::fontAt(int room) const
{
    QFont shown = font();
    const qreal full = QFontMetricsF(shown).horizontalAdvance(text());
    // The font stays as it is when shrinking is off, when the text fits or is empty, and when the
    // font is sized in pixels, where pointSizeF is −1.
    if (m_minimumScale >= 1 || full <= room || full <= 0 || shown.pointSizeF() <= 0)
        return shown;
    // Text 200 wide in a room of 150 starts at 0.75. With a minimum of 0.8 it starts at 0.8
    // instead, the loop is skipped and shownText elides the rest.
    qreal scale = std::max(m_minimumScale, room / full);
    shown.setPointSizeF(font().pointSizeF() * scale);
    // Small sizes are drawn relatively wider than large ones: smaller steps
    // until the text fits or the least size is reached.
    while (scale > m_minimumScale && QFontMetricsF(shown).horizontalAdvance(text()) > room) {
        scale = std::max(m_minimumScale, scale - 0.02);
        shown.setPointSizeF(font().pointSizeF() * scale);
    }
    return shown;
}

QString ElidedLabel::shownText() const
{
    return QFontMetrics(shownFont()).elidedText(text(), m_mode, contentsRect().width());
}

bool ElidedLabel::showsWholeAt(int width) const
{
    const QMargins margins = contentsMargins();
    const int room = width - margins.left() - margins.right();
    // Eliding returns a text that fits unchanged, so equality means nothing was cut.
    return QFontMetrics(fontAt(room)).elidedText(text(), m_mode, room) == text();
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(shownFont());
    painter.drawText(contentsRect(),
                     int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}
