/*
 * Paints a combo box whose closed face shows its current text elided to the edit field. The public
 * shownText and paintEvent go through the same private overload, so a chosen entry is reported as
 * it is drawn.
 */
#include "Kit/ElidedComboBox.h"

#include "Kit/PickerChoices.h"
#include "Model/Text.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

ElidedComboBox::ElidedComboBox(int letters, QWidget* parent) : QComboBox(parent)
{
    // Under the default policy the letter count would be a mere floor, and the size hint would
    // still grow with the entries.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(letters);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString ElidedComboBox::shownText() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return shownText(option);
}

QString ElidedComboBox::shownText(const QStyleOptionComboBox& option) const
{
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // An icon takes its own width and a 4-pixel gap from the text's room.
    if (!option.currentIcon.isNull())
        field.setLeft(field.left() + option.iconSize.width() + 4);
    // The style draws the label a pixel in from each side of the field.
    return option.fontMetrics.elidedText(Text::shownPart(option.currentText), Qt::ElideRight,
                                         std::max(0, field.width() - 4));
}

void ElidedComboBox::showPopup()
{
    fitPickerList(this);
    QComboBox::showPopup();
}

void ElidedComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // With no entry chosen the placeholder takes the text's place. It has to be set before
    // shownText runs, so that it is elided too.
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    option.currentText = shownText(option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
