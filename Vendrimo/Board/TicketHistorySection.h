#pragma once

#include "Board/TicketEditorSection.h"

#include <QString>

class ActivityRowsModel;
class FittedListView;
class TicketEvent;

// "History": every arrival of the ticket in a column, oldest first, with its
// date-time. The column names are those stored with each event, so renaming a
// column later leaves the history as it was.
class TicketHistorySection : public TicketEditorSection {
    Q_OBJECT
public:
    explicit TicketHistorySection(TicketDetailView& editor);

    void refresh(const ModelChange* change, bool rewriteFocused) override;

    // "Backlog → In Progress" for a move, "Created in Backlog" for the first arrival.
    static QString eventText(const TicketEvent& event);

    ActivityRowsModel* rowsModel() const { return m_rows; }
    FittedListView* list() const { return m_list; }

private:
    ActivityRowsModel* m_rows;
    FittedListView* m_list;
};
