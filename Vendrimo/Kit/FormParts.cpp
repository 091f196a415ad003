/*
 * Builds the labels, buttons, cards and sheet frames that forms are put together from, so that
 * fonts, colours and spacing are set in one place. The label makers build on each other: textLabel
 * sets the font, secondaryLabel adds the colour, and captions, lines and section headers refine
 * that. layOutHeadedSheet joins a header from addSheetHeader to a body the caller fills. Most
 * parts are made without a parent and belong to the caller until a layout or widget takes them,
 * and the buttons come unconnected.
 */
#include "Kit/FormParts.h"

#include "Kit/ColumnScrollArea.h"
#include "Kit/ElidedLabel.h"
#include "Kit/ViewHelpers.h"
#include "Kit/WrappingLabel.h"
#include "Model/Text.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QFont boldFontFor(TextStyle style)
{
    QFont font = fontFor(style);
    font.setBold(true);
    return font;
}

WrappingLabel* textLabel(const QString& text, TextStyle style)
{
    auto* label = new WrappingLabel(text);
    label->setFont(fontFor(style));
    return label;
}

WrappingLabel* secondaryLabel(const QString& text, TextStyle style)
{
    WrappingLabel* label = textLabel(text, style);
    setSecondaryColour(label);
    return label;
}

WrappingLabel* secondaryLine(const QString& text, TextStyle style)
{
    WrappingLabel* label = secondaryLabel(text, style);
    label->setWordWrap(false);
    return label;
}

WrappingLabel* captionLabel(const QString& text, QWidget* parent)
{
    WrappingLabel* label = secondaryLabel(text, TextStyle::caption);
    label->setParent(parent);
    return label;
}

QLabel* pageTitle(const QString& text)
{
    auto* label = new QLabel(Text::shownPart(text));
    // A QLabel otherwise guesses from its content whether it holds rich text, and a title
    // containing tags would lose them.
    label->setTextFormat(Qt::PlainText);
    label->setFont(boldFontFor(TextStyle::title2));
    return label;
}

WrappingLabel* headingLabel(const QString& text, QWidget* parent)
{
    auto* label = new WrappingLabel(text, parent);
    QFont font = fontFor(TextStyle::subheadline);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    return label;
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    // Works on a copy of the widget's palette, so its other colours stay. The colour is set for
    // all colour groups, so a disabled widget shows it too.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

void setSecondaryColour(QWidget* widget) { setTextColour(widget, secondaryTextColour()); }

void styleAsDestructive(QAbstractButton* button)
{
    // This replaces any style sheet the button had, so calling it on a segment would drop the
    // segment's corners. The rule matches QPushButton only; another kind of button keeps its
    // colour.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(problemColour().name()));
}

QPushButton* segment(const QString& text, SegmentSide side)
{
    auto* button = new QPushButton(text);
    button->setCheckable(true);
    // The outer segments round only their outer corners. Each one after the first moves a pixel
    // left, so that in a row without spacing neighbouring borders share one line.
    const QString corners =
        side == SegmentSide::first ? QStringLiteral("border-top-left-radius: 6px; border-bottom-left-radius: 6px;")
        : side == SegmentSide::last
            ? QStringLiteral("border-top-right-radius: 6px; border-bottom-right-radius: 6px; margin-left: -1px;")
            : QStringLiteral("margin-left: -1px;");
    // The corners come after `border-radius: 0` because the later declaration wins; placed before
    // it, they would be squared again.
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 14px; min-height: 16px; border-radius: 0; %1 }"
                                         "QPushButton:checked { background: #E5E7EB; font-weight: bold; }")
                              .arg(corners));
    // Wide enough for the text in bold, which it turns to when checked.
    QFont bold = button->font();
    bold.setBold(true);
    // The 14 is the side padding in the sheet above and must change with it. A text 60 pixels wide
    // in bold gives 60 + 28 + 4 = 92.
    button->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(text) + 2 * 14 + 4);
    return button;
}

WrappingLabel* sectionHeader(const QString& text)
{
    WrappingLabel* label = secondaryLabel(text, TextStyle::callout);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setContentsMargins(4, 0, 0, 0);
    return label;
}

QFrame* formCard()
{
    auto* frame = new QFrame;
    // The rule below selects this name, so the border and background stay on the card; a rule
    // without a selector would also reach the widgets inside it.
    frame->setObjectName(QStringLiteral("formCard"));
    frame->setStyleSheet(QStringLiteral("#formCard { background: white; border: 1px solid %1; border-radius: 8px; }")
                             .arg(separatorColour().name()));
    return frame;
}

QFormLayout* formLayoutIn(QFrame* card)
{
    // Installs the layout on the card, which must not have one yet.
    auto* form = new QFormLayout(card);
    form->setContentsMargins(14, 12, 14, 12);
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(8);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

SheetHeader addSheetHeader(QVBoxLayout* outer, const QString& title, const QString& action)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    // A long title gives way to the buttons rather than widening the sheet.
    SheetHeader header{new ElidedLabel(title), new QPushButton(QStringLiteral("Cancel")), defaultButton(action)};
    header.title->setFont(fontFor(TextStyle::headline));
    // The title takes all spare width, which keeps the buttons at the right edge.
    row->addWidget(header.title, 1);
    row->addWidget(header.cancel);
    row->addWidget(header.action);
    outer->addLayout(row);
    outer->addWidget(horizontalDivider());
    return header;
}

// `sheet` must have no layout yet. The header stays outside the scroll area, so Cancel and the
// action remain in sight however far the body scrolls.
HeadedSheet layOutHeadedSheet(QWidget* sheet, const QString& title, const QString& action, SheetBody kind)
{
    auto* outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const SheetHeader header = addSheetHeader(outer, title, action);
    const QMargins insets(20, 16, 20, 16);
    auto* body = new QVBoxLayout;
    body->setSpacing(6);
    // The insets apply once: the scroll area gets them here, while a fixed body takes them as its
    // own margins.
    if (kind == SheetBody::scrolls) {
        auto* page = new QWidget;
        page->setLayout(body);
        outer->addWidget(new ColumnScrollArea(page, insets), 1);
    } else {
        body->setContentsMargins(insets);
        outer->addLayout(body, 1);
    }
    return {header, body};
}

QPushButton* defaultButton(const QString& text)
{
    auto* button = new QPushButton(text);
    // Return in a dialog presses this button, unless another auto-default button has the focus.
    button->setDefault(true);
    return button;
}

QHBoxLayout* buttonRow(std::initializer_list<QWidget*> leading, std::initializer_list<QWidget*> trailing)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (QWidget* widget : leading)
        row->addWidget(widget);
    // The stretch pushes the trailing widgets to the right edge, even when `leading` is empty.
    row->addStretch(1);
    for (QWidget* widget : trailing)
        row->addWidget(widget);
    return row;
}

namespace {

QFrame* hairline()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::NoFrame);
    // The line is nothing but its background: without the fill, the separator colour set below
    // would not be painted. Its thickness is left to the caller.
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
