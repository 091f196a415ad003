#include "Board/TicketListView.h"

#include "Board/TicketTable.h"
#include "Kit/ProjectChange.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "NumberText.h"

namespace {

const std::vector<TicketField> listFields = {
    TicketField::reference, TicketField::markedTitle, TicketField::column, TicketField::priority, TicketField::assignee,
    TicketField::epic,      TicketField::iteration,   TicketField::due,    TicketField::created,  TicketField::flow,
};

} // namespace

TicketListView::TicketListView(ModelContext& context, Project& project, const TicketFilter& filter, QWidget* parent)
    : QWidget(parent), m_context(context), m_projectID(project.id()), m_filter(filter)
{
    setObjectName(QStringLiteral("ticketList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new TicketTable(listFields, {TicketSortKey::number, true});
    m_table->setObjectName(QStringLiteral("ticketTable"));
    layout->addWidget(m_table);
    QHeaderView* header = m_table->horizontalHeader();
    // With the title at its least, the table fits a project window beside the
    // sidebar at 1440 pixels, its scroll bar included.
    const int widths[] = {80, 320, 112, 100, 150, 130, 112, 100, 100, 96};
    for (int c = 0; c < int(std::size(widths)); ++c)
        header->resizeSection(c, widths[c]);
    m_table->setFillColumn(1);

    connect(m_table, &TicketTable::openRequested, this, &TicketListView::open);
    connect(&m_context, &ModelContext::changed, this, &TicketListView::modelChanged);
    refresh();
}

void TicketListView::setFilter(const TicketFilter& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    refresh();
}

void TicketListView::setClock(Clock clock)
{
    m_clock = std::move(clock);
    refresh();
}

void TicketListView::setCalendar(const UserCalendar& calendar)
{
    m_table->ticketModel()->setCalendar(calendar);
    refresh();
}

QString TicketListView::flowText(const Ticket& ticket, Instant now)
{
    const FlowState flow = ticket.flow();
    if (flow.startedAt && flow.completedAt) {
        const double days = flow.completedAt->secondsSince(*flow.startedAt) / 86400.0;
        return QString::fromStdString(NumberText::fixed(days, 1)) + QStringLiteral(" d cycle");
    }
    if (flow.startedAt) {
        const double days = now.secondsSince(*flow.startedAt) / 86400.0;
        return QString::fromStdString(NumberText::fixed(days, 0)) + QStringLiteral(" d old");
    }
    return {};
}

const std::vector<Ticket*>& TicketListView::rows() const { return m_table->ticketModel()->tickets(); }

void TicketListView::modelChanged(const ModelChange& change)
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

void TicketListView::refresh()
{
    const Project* project = this->project();
    if (!project)
        return;
    m_table->ticketModel()->setNow(m_clock.now());
    m_table->showTickets(m_filter.apply(project->tickets().items()));
}

void TicketListView::open(const QList<QUuid>& ids)
{
    const Project* project = this->project();
    if (ids.isEmpty() || !project)
        return;
    Ticket* ticket = m_context.object<Ticket>(ids.first());
    if (ticket && ticket->project() == project)
        emit openRequested(ticket);
}

Project* TicketListView::project() const { return m_context.object<Project>(m_projectID); }
