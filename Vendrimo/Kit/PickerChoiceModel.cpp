/*
 * Serves a picker's entries from one vector that is only ever replaced whole. A view asks for data
 * row by row, so a text is cut when its row is read, not when the entries are set. rowOf searches
 * the same vector, so the row it returns fits the model's own indexes.
 */
#include "Kit/PickerChoiceModel.h"

#include "Model/Text.h"

void PickerChoiceModel::setChoices(std::vector<PickerChoice> choices)
{
    beginResetModel();
    m_choices = std::move(choices);
    endResetModel();
}

int PickerChoiceModel::rowOf(const QVariant& value) const
{
    for (std::size_t row = 0; row < m_choices.size(); ++row) {
        const PickerChoice& choice = m_choices[row];
        // Validity has to match as well, so an entry without a value is found only by an invalid
        // `value`, and never a separator instead.
        if (!choice.separator && choice.value.isValid() == value.isValid() && choice.value == value)
            return int(row);
    }
    return -1;
}

int PickerChoiceModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has rows; an entry has no children.
    return parent.isValid() ? 0 : int(m_choices.size());
}

QVariant PickerChoiceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const PickerChoice& choice = m_choices[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        return choice.separator ? QString() : Text::shownPart(choice.text);
    case Qt::UserRole:
        return choice.separator ? QVariant() : choice.value;
    case Qt::AccessibleDescriptionRole:
        return choice.separator ? QVariant(QStringLiteral("separator")) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags PickerChoiceModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    if (m_choices[std::size_t(index.row())].separator)
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}
