#pragma once

#include "Board/TicketTableView.h"

class ContentUnavailableView;
class ErrorAlert;
class QAction;
class QLabel;
class QStackedLayout;

// The Archived mode: the project's archived tickets that pass the window's
// filter, newest archive first, in a sortable table with a "Restore" button on
// each row and in the rows' context menu; a double-click or Return opens one.
// A footer counts the tickets shown. Restoring goes through the board service;
// a failure is shown in the view's own alert.
class ArchivedView : public TicketTableView {
    Q_OBJECT
public:
    ArchivedView(ModelContext& context, Project& project, const TicketFilter& filter, QWidget* parent = nullptr);

    // Restores the tickets with these identifiers, in this order; tickets that
    // are gone or of another project are skipped. One failure does not stop
    // the others; the alert shows the last one's sentence.
    void restore(const QList<QUuid>& ids);

    // "N archived tickets. Double-click to open one." ("ticket" for one).
    static QString footerText(qsizetype count);

    ContentUnavailableView* emptyState() const { return m_empty; }
    bool showsEmptyState() const;
    QLabel* footer() const { return m_footer; }
    // The context menu's one entry, acting on the selected rows.
    QAction* restoreAction() const { return m_restoreAction; }
    ErrorAlert* errorAlert() const { return m_errorAlert; }

private:
    void refresh() override;

    ContentUnavailableView* m_empty;
    QStackedLayout* m_stack;
    QLabel* m_footer;
    QAction* m_restoreAction;
    ErrorAlert* m_errorAlert;
};
