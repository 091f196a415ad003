#include "Kit/AssigneeBadge.h"

#include "Kit/Appearance.h"
#include "Kit/ViewHelpers.h"
#include "Model/Models.h"

#include <QPainter>

AssigneeBadge::AssigneeBadge(const Person& person, QWidget* parent) : QWidget(parent)
{
    setFixedSize(22, 22);
    setPerson(person);
}

void AssigneeBadge::setPerson(const Person& person)
{
    m_initials = person.initials();
    m_colour = badgeColour(person);
    // A tool tip that looks like markup is drawn as markup; a name is text.
    setToolTip(plainToolTip(person.name()));
    update();
}

void AssigneeBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_initials, m_colour);
}

void AssigneeBadge::paint(QPainter& painter, const QRectF& circle, const QString& initials, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(circle);
    QFont font = fontFor(TextStyle::caption);
    // The initials keep their share of the circle at every size.
    font.setPointSizeF(font.pointSizeF() * 0.85 * circle.height() / 21.0);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(circle, Qt::AlignCenter | Qt::TextSingleLine, initials);
    painter.restore();
}
