#pragma once

#include "Board/TicketFilter.h"
#include "Model/UserCalendar.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <vector>

class ModelContext;
class Project;
class Ticket;
class TicketTable;
struct ModelChange;

// What the List and Archived modes share: a table of the project's tickets
// that pass the window's filter, holding the project by id. A change that
// concerns the project refreshes it; once the project is gone it shows no
// rows. A double-click or Return opens a ticket of the project through
// openRequested.
class TicketTableView : public QWidget {
    Q_OBJECT
public:
    void setFilter(const TicketFilter& filter);
    void setCalendar(const UserCalendar& calendar);

    TicketTable* table() const { return m_table; }
    // The tickets as listed, top to bottom.
    const std::vector<Ticket*>& rows() const;

signals:
    void openRequested(Ticket* ticket);

protected:
    // Takes the table, which the subclass lays out.
    TicketTableView(ModelContext& context, Project& project, const TicketFilter& filter, TicketTable* table,
                    QWidget* parent);

    // The shown project, while it is stored.
    Project* project() const;
    // Shows the project's tickets as they are now; nothing once it is gone.
    virtual void refresh() = 0;

    ModelContext& m_context;
    const QUuid m_projectID;
    TicketFilter m_filter;
    TicketTable* const m_table;

private:
    void modelChanged(const ModelChange& change);
    void open(const QList<QUuid>& ids);
};
