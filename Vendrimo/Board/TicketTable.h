#pragma once

#include "Board/TicketSortOrder.h"
#include "Board/TicketTableModel.h"

#include <QList>
#include <QTableView>
#include <QUuid>

class TicketTableDelegate;

// A sortable table of tickets, the kit of the list and the archive: one row per
// ticket of its model, several rows selectable, the sort keys in the header
// (a click on a sortable header moves its key to the front, a second click
// reverses it). A double-click or Return asks to open the rows acted on; a
// single click only selects, whatever the desktop makes of one click.
class TicketTable : public QTableView {
    Q_OBJECT
public:
    TicketTable(std::vector<TicketField> fields, TicketSortCriterion first, QWidget* parent = nullptr);

    TicketTableModel* ticketModel() const { return m_model; }
    TicketTableDelegate* delegate() const { return m_delegate; }

    // Shows these tickets in the sort order, keeping the selected ones selected.
    void showTickets(std::vector<Ticket*> tickets);
    // The column (the title) that takes the width the others leave, but never
    // less than fillColumnMinimum(): below that the table scrolls sideways.
    void setFillColumn(int column);
    int fillColumnMinimum() const;
    // The text a cell of plain text shows, as its delegate draws it.
    QString shownText(const QModelIndex& index) const;

    // As a header click does; nothing for a column that does not sort.
    void clickHeader(int column);
    // The identifiers of the selected rows, top to bottom.
    QList<QUuid> selectedIDs() const;
    void selectIDs(const QList<QUuid>& ids);

signals:
    // The rows acted on, the one under the pointer or the current one first.
    void openRequested(const QList<QUuid>& ids);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void showSortIndicator();
    void resort();
    void fitFillColumn();
    void fitReferenceColumn();

    TicketTableModel* m_model;
    TicketTableDelegate* m_delegate;
    TicketSortOrder m_sortOrder;
    int m_fillColumn = -1;
};
