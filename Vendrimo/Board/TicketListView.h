#pragma once

#include "Board/TicketTableView.h"
#include "Kit/Clock.h"

// The List mode: every ticket of the project that passes the window's filter,
// archived ones too when the filter lets them through, one row each in a table
// of ten columns, first by number. Nine headers sort; a double-click or Return
// opens a ticket through openRequested. The list changes nothing itself.
class TicketListView : public TicketTableView {
    Q_OBJECT
public:
    // `clock`: where ages are counted to and days are read; tests pin it.
    TicketListView(ModelContext& context, Project& project, const TicketFilter& filter, QWidget* parent = nullptr,
                   Clock clock = {});

private:
    void refresh() override;
};
