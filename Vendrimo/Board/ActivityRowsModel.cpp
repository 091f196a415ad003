/*
 * Holds the rows as values and swaps them whole: an equal list leaves the views alone, and a
 * different one resets the model so that they read everything again.
 */
#include "Board/ActivityRowsModel.h"

bool ActivityRowsModel::setRows(std::vector<Row> rows)
{
    if (rows == m_rows)
        return false;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    return true;
}

int ActivityRowsModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is itself a row, and rows of a list have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ActivityRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.text;
    case captionRole:
        return row.caption;
    case Qt::AccessibleTextRole:
        return row.text + QStringLiteral(", ") + row.caption;
    default:
        return {};
    }
}
