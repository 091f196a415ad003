#include "Kit/PickerChoices.h"

#include "Kit/PickerChoiceModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QProxyStyle>
#include <QScreen>

#include <algorithm>

namespace {

bool isSeparator(const QComboBox* picker, int index)
{
    return picker->itemData(index, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

// What a picker was sized by before it held a long list, to go back to.
constexpr const char* measuredPolicyProperty = "pickerSizeAdjustPolicy";
constexpr const char* measuredLengthProperty = "pickerMinimumContentsLength";

// The style of a picker of many entries: they drop down in a list of a few
// rows below it, where the application's style opens a menu over the picker
// that first measures every entry for its width. Drawn in the application's
// style: a proxy left to itself takes the desktop's.
class LongPickerStyle : public QProxyStyle {
public:
    explicit LongPickerStyle(QObject* owner) : QProxyStyle(QApplication::style()->name()) { setParent(owner); }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

void useLongPickerStyle(QComboBox* picker, bool isLong)
{
    auto* style = picker->findChild<LongPickerStyle*>(QString(), Qt::FindDirectChildrenOnly);
    if (isLong && !style) {
        picker->setStyle(new LongPickerStyle(picker));
    } else if (!isLong && style) {
        picker->setStyle(nullptr);
        delete style;
    }
}

bool isSizedByEntries(QComboBox::SizeAdjustPolicy policy)
{
    return policy == QComboBox::AdjustToContents || policy == QComboBox::AdjustToContentsOnFirstShow;
}

// A picker keeps the width rule it was made with however many entries it
// holds: one sized by a few letters stays so, one sized by its entries is, and
// of many entries only by its first ones.
void fitToEntries(QComboBox* picker)
{
    const int count = picker->count();
    const bool isLong = count > measuredPickerChoices;
    fitPickerList(picker);
    const QVariant madePolicy = picker->property(measuredPolicyProperty);
    if (!isLong && madePolicy.isValid()) {
        picker->setSizeAdjustPolicy(QComboBox::SizeAdjustPolicy(madePolicy.toInt()));
        picker->setMinimumContentsLength(picker->property(measuredLengthProperty).toInt());
        picker->setProperty(measuredPolicyProperty, QVariant());
        picker->setProperty(measuredLengthProperty, QVariant());
    }
    if (!isLong)
        return;
    const auto policy =
        QComboBox::SizeAdjustPolicy(madePolicy.isValid() ? madePolicy.toInt() : int(picker->sizeAdjustPolicy()));
    if (!isSizedByEntries(policy))
        return;
    // Qt would measure every entry for the picker's width: it is given the
    // width of the first ones instead, counted in capital Xs.
    const QFontMetrics metrics = picker->fontMetrics();
    int widestText = 0;
    for (int row = 0; row < measuredPickerChoices; ++row)
        widestText = std::max(widestText, metrics.horizontalAdvance(picker->itemText(row)));
    if (!madePolicy.isValid()) {
        picker->setProperty(measuredPolicyProperty, int(policy));
        picker->setProperty(measuredLengthProperty, picker->minimumContentsLength());
    }
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    const int letter = std::max(1, metrics.horizontalAdvance(QLatin1Char('X')));
    picker->setMinimumContentsLength((widestText + letter - 1) / letter);
}

} // namespace

PickerChoice pickerChoice(const QComboBox* picker, int index)
{
    const bool separator = isSeparator(picker, index);
    return {separator ? QString() : picker->itemText(index), picker->itemData(index), separator};
}

std::vector<PickerChoice> pickerChoices(const QComboBox* picker)
{
    std::vector<PickerChoice> choices;
    for (int i = 0; i < picker->count(); ++i)
        choices.push_back(pickerChoice(picker, i));
    return choices;
}

void fitPickerList(QComboBox* picker)
{
    const int count = picker->count();
    const bool isLong = count > measuredPickerChoices;
    useLongPickerStyle(picker, isLong);
    QAbstractItemView* view = picker->view();
    if (auto* list = qobject_cast<QListView*>(view); list && list->uniformItemSizes() != isLong)
        list->setUniformItemSizes(isLong);
    picker->setMaxVisibleItems(std::min(picker->maxVisibleItems(), pickerListRows));
    int widestRow = 0;
    for (int row = 0; row < std::min(count, measuredPickerChoices); ++row) {
        const QModelIndex index = picker->model()->index(row, picker->modelColumn(), picker->rootModelIndex());
        widestRow = std::max(widestRow, view->sizeHintForIndex(index).width());
    }
    view->setMinimumWidth(std::min(widestRow + 24, widestPickerList(*picker)));
}

void setPickerChoices(QComboBox* picker, std::vector<PickerChoice> choices)
{
    auto* model = qobject_cast<PickerChoiceModel*>(picker->model());
    if (!model) {
        model = new PickerChoiceModel(picker);
        picker->setModel(model);
    } else if (model->choices() == choices) {
        return;
    }
    model->setChoices(std::move(choices));
    fitToEntries(picker);
}

int widestPickerList(const QWidget& picker)
{
    const QScreen* screen = picker.screen();
    const int free = screen ? screen->availableGeometry().width() : 1024;
    // A margin each side, so that the list reads as a list over the window.
    return std::max(100, free - 48);
}

void selectPickerValue(QComboBox* picker, const QVariant& value)
{
    if (const auto* model = qobject_cast<const PickerChoiceModel*>(picker->model())) {
        picker->setCurrentIndex(model->rowOf(value));
        return;
    }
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
