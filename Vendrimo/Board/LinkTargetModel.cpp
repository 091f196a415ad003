#include "Board/LinkTargetModel.h"

#include "Model/Models.h"

bool LinkTargetModel::setCandidates(const std::vector<Ticket*>& candidates)
{
    std::vector<Entry> entries;
    entries.reserve(candidates.size());
    for (const Ticket* ticket : candidates)
        entries.push_back({ ticket->id(), ticket->referenceCode() + QStringLiteral("  ") + ticket->title() });
    if (entries == m_entries)
        return false;
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
    return true;
}

int LinkTargetModel::rowOf(const QUuid& id) const
{
    if (id.isNull())
        return 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].id == id)
            return static_cast<int>(i) + 1;
    return 0;
}

QUuid LinkTargetModel::idAt(int row) const
{
    if (row <= 0 || row > static_cast<int>(m_entries.size()))
        return {};
    return m_entries[static_cast<std::size_t>(row - 1)].id;
}

int LinkTargetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size()) + 1;
}

QVariant LinkTargetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return index.row() == 0 ? QStringLiteral("Choose a ticket") : m_entries[std::size_t(index.row() - 1)].text;
    if (role == Qt::UserRole)
        return QVariant::fromValue(idAt(index.row()));
    return {};
}
