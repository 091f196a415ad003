#include "Kit/AssigneeBadge.h"

#include <QPainter>

#include "Kit/Appearance.h"
#include "Model/Models.h"
#include "Kit/ViewHelpers.h"

AssigneeBadge::AssigneeBadge(const Person& person, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(22, 22);
    setPerson(person);
}

void AssigneeBadge::setPerson(const Person& person)
{
    m_initials = person.initials();
    m_colour = badgeColour(person);
    // A tool tip that looks like markup is drawn as markup; a name is text.
    setToolTip(person.name().toHtmlEscaped());
    update();
}

void AssigneeBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    QFont font = fontFor(TextStyle::caption);
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_initials);
}
