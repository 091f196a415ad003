#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QUuid>

#include <vector>

class ModelContext;
class Ticket;

// The entries of the link editor's "Ticket" picker: "Choose a ticket", then one
// entry per candidate, "<code>  <title>". A model rather than items, and its
// texts made only when shown, so that a project of tens of thousands of tickets
// fills the picker at once; each entry holds the ticket's id (Qt::UserRole),
// the first a null one.
class LinkTargetModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit LinkTargetModel(ModelContext& context, QObject* parent = nullptr);

    // Offers these tickets. The same ones again only have their texts redrawn.
    void setCandidates(const std::vector<Ticket*>& candidates);
    // The row of the ticket, or 0 ("Choose a ticket") when it is not offered.
    int rowOf(const QUuid& id) const;
    QUuid idAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    ModelContext& m_context;
    std::vector<QUuid> m_ids;
};
