/*
 * A card of three stacked text labels on a tinted, rounded background. The texts are set once at
 * construction, and the labels themselves hold them for the text accessors to read back. The one
 * colour passed in appears twice: darkened in the level caption, and nearly transparent in
 * paintEvent, which draws the background that the child labels then cover.
 */
#include "Forecast/LevelCard.h"

#include "Kit/Appearance.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& colour)
{
    auto* label = new QLabel(text);
    // A fixed plain format stops QLabel from guessing that a text is rich text and interpreting
    // it.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setTextColour(label, colour);
    return label;
}

} // namespace

LevelCard::LevelCard(const QString& level, const QString& value, const QString& detail, const QColor& colour,
                     QWidget* parent)
    : QFrame(parent), m_colour(colour)
{
    QFont levelFont = fontFor(TextStyle::caption);
    levelFont.setBold(true);
    QFont valueFont = fontFor(TextStyle::title3);
    valueFont.setWeight(QFont::DemiBold);
    // A factor of 115 divides the colour's brightness by 1.15, so the caption stays readable on a
    // tint of the same hue.
    m_level = plainLabel(level, levelFont, colour.darker(115));
    m_value = plainLabel(value, valueFont, palette().color(QPalette::WindowText));
    m_detail = plainLabel(detail, fontFor(TextStyle::caption), secondaryTextColour());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);
    layout->addWidget(m_level);
    layout->addWidget(m_value);
    layout->addWidget(m_detail);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumWidth(0);
}

QString LevelCard::levelText() const { return m_level->text(); }
QString LevelCard::valueText() const { return m_value->text(); }
QString LevelCard::detailText() const { return m_detail->text(); }

void LevelCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The alpha is set on a copy, so colour() keeps returning the colour the card was given.
    QColor tint = m_colour;
    tint.setAlphaF(0.12f);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(shape, tint);
}
