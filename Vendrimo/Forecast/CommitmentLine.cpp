/*
 * Shows the chance of meeting a day as a flag and a sentence on a rounded, tinted background. The
 * wording and the named colour are fixed in the constructor from its arguments; paintEvent() draws
 * only the background, and the child labels paint themselves over it.
 */
#include "Forecast/CommitmentLine.h"

#include "Kit/ViewHelpers.h"
#include "Model/CivilDateConversions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

CommitmentLine::CommitmentLine(CivilDate commitment, double confidence, const QString& subject, QWidget* parent)
    : QWidget(parent),
      m_lead(lead(commitment)),
      m_chance(chance(confidence, subject)),
      m_colour(chanceColour(confidence))
{
    auto* flag = new QLabel;
    flag->setPixmap(symbolPixmap(QStringLiteral("flag.fill"), colourOf(m_colour), 16, devicePixelRatioF()));
    flag->setFixedSize(16, 16);
    // Only our own day and number texts go in, escaped all the same.
    auto* text =
        new QLabel(m_lead.toHtmlEscaped() + QStringLiteral("<b>") + m_chance.toHtmlEscaped() + QStringLiteral("</b>"));
    // The format is set to rich text for the bold chance, so anything added to this string has to
    // be escaped first, as both parts are.
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setObjectName(QStringLiteral("commitmentText"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addWidget(flag, 0, Qt::AlignVCenter);
    layout->addWidget(text, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QString CommitmentLine::lead(CivilDate commitment)
{
    return QStringLiteral("Commitment ") + displayText(commitment) + QStringLiteral(": ");
}

QString CommitmentLine::chance(double confidence, const QString& subject)
{
    // The subject has to read on into " then": "finishing by" becomes "chance of finishing by
    // then".
    return chanceText(confidence) + QStringLiteral(" chance of ") + subject + QStringLiteral(" then");
}

void CommitmentLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The colour is looked up again at each paint, unlike the flag, whose pixmap is made once in
    // the constructor.
    QColor tint = colourOf(m_colour);
    tint.setAlphaF(0.12f);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(shape, tint);
}
