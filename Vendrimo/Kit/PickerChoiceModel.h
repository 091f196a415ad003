#pragma once

#include "Kit/PickerChoices.h"

#include <QAbstractListModel>

#include <vector>

// The entries of a pop-up picker (setPickerChoices) as a list model rather
// than items, so that a picker of tens of thousands of entries is filled at
// once: each entry's text is cut to its shown part (Text::shownPart) only as
// it is shown, its value is Qt::UserRole, and a separator is marked and
// disabled as the picker's own separators are.
class PickerChoiceModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    const std::vector<PickerChoice>& choices() const { return m_choices; }
    void setChoices(std::vector<PickerChoice> choices);
    // The first entry whose value equals `value`, or -1.
    int rowOf(const QVariant& value) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<PickerChoice> m_choices;
};
