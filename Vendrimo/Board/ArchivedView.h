#pragma once

#include "Board/TicketFilter.h"
#include "Model/UserCalendar.h"

#include <QList>
#include <QUuid>
#include <QWidget>

class ContentUnavailableView;
class ErrorAlert;
class ModelContext;
class Project;
class QAction;
class QLabel;
class QStackedLayout;
class Ticket;
class TicketTable;
struct ModelChange;

// The Archived mode: the project's archived tickets that pass the window's
// filter, newest archive first, in a sortable table with a "Restore" button on
// each row and in the rows' context menu; a double-click or Return opens one.
// A footer counts the tickets shown. Restoring goes through the board service;
// a failure is shown in the view's own alert.
class ArchivedView : public QWidget {
    Q_OBJECT
public:
    ArchivedView(ModelContext& context, Project& project, const TicketFilter& filter, QWidget* parent = nullptr);

    void setFilter(const TicketFilter& filter);
    void setCalendar(const UserCalendar& calendar);

    // Restores the tickets with these identifiers, in this order; tickets that
    // are gone or of another project are skipped. One failure does not stop
    // the others; the alert shows the last one's sentence.
    void restore(const QList<QUuid>& ids);

    // "N archived tickets. Double-click to open one." ("ticket" for one).
    static QString footerText(qsizetype count);

    TicketTable* table() const { return m_table; }
    const std::vector<Ticket*>& rows() const;
    ContentUnavailableView* emptyState() const { return m_empty; }
    bool showsEmptyState() const;
    QLabel* footer() const { return m_footer; }
    // The context menu's one entry, acting on the selected rows.
    QAction* restoreAction() const { return m_restoreAction; }
    ErrorAlert* errorAlert() const { return m_errorAlert; }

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
    TicketTable* m_table;
    ContentUnavailableView* m_empty;
    QStackedLayout* m_stack;
    QLabel* m_footer;
    QAction* m_restoreAction;
    ErrorAlert* m_errorAlert;
};
