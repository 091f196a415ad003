#pragma once

#include <QString>
#include <QVariant>

#include <vector>

class QComboBox;
class QWidget;

// One entry of a pop-up picker: its text and the value it stands for. A
// separator has neither.
struct PickerChoice {
    QString text;
    QVariant value;
    bool separator = false;
    friend bool operator==(const PickerChoice&, const PickerChoice&) = default;
};

// A picker of more entries than this measures only its first ones for its
// list's width (and its own, when it is sized by its entries), far more than a
// screen shows; its entries drop down in a list of a few rows, in "More" of the
// filter bar too.
constexpr int measuredPickerChoices = 1'000;
// The most rows a picker's list shows at once.
constexpr int pickerListRows = 10;

// The entry at `index` as the picker holds it, and all of them.
PickerChoice pickerChoice(const QComboBox* picker, int index);
std::vector<PickerChoice> pickerChoices(const QComboBox* picker);
// Gives the picker these entries (through a PickerChoiceModel) only when they
// changed, so that an open menu is not disturbed by a change elsewhere. Each
// entry shows its text's shown part (Text::shownPart). Every entry can be
// chosen however many there are; see measuredPickerChoices for what is measured.
void setPickerChoices(QComboBox* picker, std::vector<PickerChoice> choices);
// Fits a picker's list to its entries, whatever model holds them: as wide as
// its widest entry within the screen (widestPickerList), and a picker of more
// than measuredPickerChoices entries drops them down as a list of at most
// pickerListRows rows below it that lays out only those in view.
// setPickerChoices does so as it fills the picker, an ElidedComboBox as it opens.
void fitPickerList(QComboBox* picker);
// The widest a picker's list (or a menu of its entries) may be: a little less
// than its screen's free width. The picker itself keeps the width it was made
// with, however long its entries.
int widestPickerList(const QWidget& picker);
// Shows the entry whose value equals `value`; none when there is none.
void selectPickerValue(QComboBox* picker, const QVariant& value);
