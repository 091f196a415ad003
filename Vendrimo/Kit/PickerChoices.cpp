#include "Kit/PickerChoices.h"

#include "Model/Text.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace {

bool isSeparator(const QComboBox* picker, int index)
{
    return picker->itemData(index, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

} // namespace

std::vector<PickerChoice> pickerChoices(const QComboBox* picker)
{
    std::vector<PickerChoice> choices;
    for (int i = 0; i < picker->count(); ++i) {
        const bool separator = isSeparator(picker, i);
        choices.push_back({separator ? QString() : picker->itemText(i), picker->itemData(i), separator});
    }
    return choices;
}

void setPickerChoices(QComboBox* picker, const std::vector<PickerChoice>& wanted)
{
    // A menu measures every entry: each holds its text's shown part only.
    std::vector<PickerChoice> choices = wanted;
    for (PickerChoice& choice : choices)
        choice.text = Text::shownPart(choice.text);
    if (pickerChoices(picker) == choices)
        return;
    picker->clear();
    for (const PickerChoice& choice : choices) {
        if (choice.separator)
            picker->insertSeparator(picker->count());
        else
            picker->addItem(choice.text, choice.value);
    }
    // The menu is as wide as its longest entry, however narrow the picker.
    picker->view()->setMinimumWidth(picker->view()->sizeHintForColumn(0) + 24);
}

void selectPickerValue(QComboBox* picker, const QVariant& value)
{
    int found = -1;
    for (int i = 0; i < picker->count() && found < 0; ++i) {
        if (isSeparator(picker, i))
            continue;
        const QVariant data = picker->itemData(i);
        if (data.isValid() == value.isValid() && data == value)
            found = i;
    }
    picker->setCurrentIndex(found);
}
