/*
 * Keeps a ticket table in step with one project and turns the table's open requests into tickets.
 * A new filter or calendar, or a model change that concerns the project, ends in the subclass's
 * refresh(). Project and tickets are looked up by identifier when needed, so a deleted one is
 * noticed instead of used.
 */
#include "Board/TicketTableView.h"

#include "Board/TicketTable.h"
#include "Kit/ProjectChange.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"

// Does not fill the table, as refresh() belongs to the subclass; setFilter() with the same filter
// does not fill it either.
TicketTableView::TicketTableView(ModelContext& context, Project& project, const TicketFilter& filter,
                                 TicketTable* table, QWidget* parent)
    : QWidget(parent), m_context(context), m_projectID(project.id()), m_filter(filter), m_table(table)
{
    connect(m_table, &TicketTable::openRequested, this, &TicketTableView::open);
    connect(&m_context, &ModelContext::changed, this, &TicketTableView::modelChanged);
}

void TicketTableView::setFilter(const TicketFilter& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    refresh();
}

void TicketTableView::setCalendar(const UserCalendar& calendar)
{
    // The model does not announce a new calendar, so the refresh must follow.
    m_table->ticketModel()->setCalendar(calendar);
    refresh();
}

const std::vector<Ticket*>& TicketTableView::rows() const { return m_table->ticketModel()->tickets(); }

Project* TicketTableView::project() const { return m_context.object<Project>(m_projectID); }

void TicketTableView::modelChanged(const ModelChange& change)
{
    switch (projectChange(change, m_projectID)) {
    case ProjectChange::gone:
        m_table->showTickets({});
        break;
    case ProjectChange::refresh:
        refresh();
        break;
    case ProjectChange::none:
        break;
    }
}

// Only the first identifier counts, even with several rows selected. A ticket deleted or moved to
// another project since the table was filled is ignored.
void TicketTableView::open(const QList<QUuid>& ids)
{
    const Project* project = this->project();
    if (ids.isEmpty() || !project)
        return;
    Ticket* ticket = m_context.object<Ticket>(ids.first());
    if (ticket && ticket->project() == project)
        emit openRequested(ticket);
}
