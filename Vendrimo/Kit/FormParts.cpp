#include "Kit/FormParts.h"

#include <QFormLayout>
#include <QFrame>
#include <QLabel>

#include "Kit/ViewHelpers.h"

QLabel* secondaryLabel(const QString& text, TextStyle style)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(fontFor(style));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryTextColour());
    label->setPalette(palette);
    return label;
}

QLabel* sectionHeader(const QString& text)
{
    QLabel* label = secondaryLabel(text, TextStyle::callout);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setContentsMargins(4, 0, 0, 0);
    return label;
}

QFrame* formCard()
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("formCard"));
    frame->setStyleSheet(QStringLiteral("#formCard { background: white; border: 1px solid %1; border-radius: 8px; }")
                             .arg(separatorColour().name()));
    return frame;
}

QFormLayout* formLayoutIn(QFrame* card)
{
    auto* form = new QFormLayout(card);
    form->setContentsMargins(14, 12, 14, 12);
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(8);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

namespace {

QFrame* hairline()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, separatorColour());
    line->setPalette(palette);
    return line;
}

} // namespace

QFrame* verticalDivider()
{
    QFrame* line = hairline();
    line->setFixedWidth(1);
    return line;
}
