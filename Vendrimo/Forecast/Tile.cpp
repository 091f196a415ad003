/*
 * A tile with a fixed title over a large value and a detail line, on a faint rounded background.
 * It starts with no value or detail; setValue() fills both and can be called again to replace
 * them. The labels hold the texts that the accessors return.
 */
#include "Forecast/Tile.h"

#include "Kit/Appearance.h"
#include "Kit/ElidedLabel.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

Tile::Tile(const QString& title, QWidget* parent)
    : QFrame(parent), m_title(captionLabel(title)), m_value(new QLabel), m_detail(new ElidedLabel(QString()))
{
    m_title->setWordWrap(false);
    QFont valueFont = fontFor(TextStyle::body);
    // The value is sized relative to the body style, so 13 points become 26 and a change to that
    // style carries over.
    valueFont.setPointSizeF(valueFont.pointSizeF() * 2);
    valueFont.setWeight(QFont::DemiBold);
    m_value->setFont(valueFont);
    m_value->setTextFormat(Qt::PlainText);
    m_detail->setFont(fontFor(TextStyle::caption));
    setSecondaryColour(m_detail);
    // The labels were created without a parent; adding them to this layout makes the tile their
    // owner.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);
    layout->addWidget(m_title);
    layout->addWidget(m_value);
    layout->addWidget(m_detail);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumWidth(0);
}

void Tile::setValue(const QString& value, const QString& detail)
{
    m_value->setText(value);
    m_detail->setText(detail);
}

QString Tile::titleText() const { return m_title->text(); }
QString Tile::valueText() const { return m_value->text(); }
QString Tile::detailText() const { return m_detail->text(); }

void Tile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    // A faint fill of the text colour, as light as a quaternary fill at half strength.
    QColor fill = palette().color(QPalette::WindowText);
    // The colour comes from the palette at every paint, so a palette change shows at the next
    // repaint; only this copy is made nearly transparent.
    fill.setAlphaF(0.05f);
    painter.fillPath(shape, fill);
}
