#pragma once

#include "Board/TicketFilter.h"
#include "Kit/Clock.h"
#include "Model/Instant.h"
#include "Model/UserCalendar.h"

#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>

class ModelContext;
class Project;
class Ticket;
class TicketTable;
struct ModelChange;

// The List mode: every ticket of the project that passes the window's filter,
// archived ones too when the filter lets them through, one row each in a table
// of ten columns, first by number. Nine headers sort; a double-click or Return
// opens a ticket through openRequested. The list changes nothing itself.
class TicketListView : public QWidget {
    Q_OBJECT
public:
    TicketListView(ModelContext& context, Project& project, const TicketFilter& filter, QWidget* parent = nullptr);

    void setFilter(const TicketFilter& filter);
    // Where ages are counted to and days are read; tests pin them.
    void setClock(Clock clock);
    void setCalendar(const UserCalendar& calendar);

    // "1.5 d cycle" for a finished ticket (one decimal), "3 d old" for one
    // started and not finished (counted to `now`, whole days), empty for one
    // never started, also when it has a completion.
    static QString flowText(const Ticket& ticket, Instant now);

    TicketTable* table() const { return m_table; }
    // The tickets as listed, top to bottom.
    const std::vector<Ticket*>& rows() const;

signals:
    void openRequested(Ticket* ticket);

private:
    // The shown project, while it is stored.
    Project* project() const;
    void modelChanged(const ModelChange& change);
    void refresh();
    void open(const QList<QUuid>& ids);

    ModelContext& m_context;
    QUuid m_projectID;
    TicketFilter m_filter;
    Clock m_clock;
    TicketTable* m_table;
};
