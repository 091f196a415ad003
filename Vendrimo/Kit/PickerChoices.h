#pragma once

#include <QString>
#include <QVariant>

#include <vector>

class QComboBox;

// One entry of a pop-up picker: its text and the value it stands for. A
// separator has neither.
struct PickerChoice {
    QString text;
    QVariant value;
    bool separator = false;
    friend bool operator==(const PickerChoice&, const PickerChoice&) = default;
};

// The entries the picker holds now.
std::vector<PickerChoice> pickerChoices(const QComboBox* picker);
// Rebuilds the picker only when its entries changed, so that an open menu is
// not disturbed by a change elsewhere. Each entry shows its text's shown part
// (Text::shownPart).
void setPickerChoices(QComboBox* picker, const std::vector<PickerChoice>& choices);
// Shows the entry whose value equals `value`; none when there is none.
void selectPickerValue(QComboBox* picker, const QVariant& value);
