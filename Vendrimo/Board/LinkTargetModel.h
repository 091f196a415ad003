#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QUuid>

#include <vector>

class Ticket;

// The entries of the link editor's "Ticket" picker: "Choose a ticket", then one
// entry per candidate, "<code>  <title>". A model rather than items, so that a
// project of thousands of tickets fills the picker at once; each entry holds
// the ticket's id (Qt::UserRole), the first a null one.
class LinkTargetModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces the entries when the candidates or their texts changed; true then.
    bool setCandidates(const std::vector<Ticket*>& candidates);
    // The row of the ticket, or 0 ("Choose a ticket") when it is not offered.
    int rowOf(const QUuid& id) const;
    QUuid idAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Entry {
        QUuid id;
        QString text;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    std::vector<Entry> m_entries;
};
