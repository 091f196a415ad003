/*
 * Serves picker rows from a list of ticket ids, shifted down by one for the fixed prompt at row 0.
 * setCandidates keeps only the ids, and data looks each ticket up in the context whenever text is
 * asked for. rowOf and idAt must agree on the shift.
 */
#include "Board/LinkTargetModel.h"

#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <algorithm>

LinkTargetModel::LinkTargetModel(ModelContext& context, QObject* parent)
    : QAbstractListModel(parent), m_context(context)
{
}

void LinkTargetModel::setCandidates(const std::vector<Ticket*>& candidates)
{
    std::vector<QUuid> ids;
    ids.reserve(candidates.size());
    for (const Ticket* ticket : candidates)
        ids.push_back(ticket->id());
    // Order counts: the same tickets reordered take the reset below, which invalidates a view's
    // indexes.
    if (ids == m_ids) {
        emit dataChanged(index(1), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    m_ids = std::move(ids);
    endResetModel();
}

int LinkTargetModel::rowOf(const QUuid& id) const
{
    if (id.isNull())
        return 0;
    const auto found = std::find(m_ids.begin(), m_ids.end(), id);
    // With three ids, the last sits at offset 2 and gives row 3.
    return found == m_ids.end() ? 0 : static_cast<int>(found - m_ids.begin()) + 1;
}

QUuid LinkTargetModel::idAt(int row) const
{
    if (row <= 0 || row > static_cast<int>(m_ids.size()))
        return {};
    return m_ids[static_cast<std::size_t>(row - 1)];
}

int LinkTargetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_ids.size()) + 1;
}

QVariant LinkTargetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::UserRole)
        return QVariant::fromValue(idAt(index.row()));
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    if (index.row() == 0)
        return QStringLiteral("Choose a ticket");
    const Ticket* ticket = m_context.object<Ticket>(idAt(index.row()));
    // An id the context cannot resolve keeps its row, with empty text, until the next
    // setCandidates.
    return ticket ? ticket->referenceCode() + QStringLiteral("  ") + Text::shownPart(ticket->title()) : QString();
}
