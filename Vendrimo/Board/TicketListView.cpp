/*
 * Sets up a ticket table with ten columns and fills it with the project's tickets that pass the
 * filter. The constructor creates the table, hands it the clock, sizes the columns and then calls
 * refresh(), which leaves sorting and selection to the table.
 */
#include "Board/TicketListView.h"

#include "Board/TicketTable.h"
#include "Model/Models.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace {

// This order is the column order. The widths in the constructor and the fill column, index 1 for
// the title, go by position, so a field added or moved here needs the same change there.
const std::vector<TicketField> listFields = {
    TicketField::reference, TicketField::markedTitle, TicketField::column, TicketField::priority, TicketField::assignee,
    TicketField::epic,      TicketField::iteration,   TicketField::due,    TicketField::created,  TicketField::flow,
};

} // namespace

TicketListView::TicketListView(ModelContext& context, Project& project, const TicketFilter& filter, QWidget* parent,
                               Clock clock)
    : TicketTableView(context, project, filter, new TicketTable(listFields, {TicketSortKey::number, true}), parent)
{
    m_table->ticketModel()->setClock(std::move(clock));
    setObjectName(QStringLiteral("ticketList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table->setObjectName(QStringLiteral("ticketTable"));
    layout->addWidget(m_table);
    QHeaderView* header = m_table->horizontalHeader();
    // With the title at its least, the table fits a project window beside the
    // sidebar at 1440 pixels, its scroll bar included.
    const int widths[] = {80, 320, 112, 100, 150, 130, 112, 100, 100, 96};
    for (int c = 0; c < int(std::size(widths)); ++c)
        header->resizeSection(c, widths[c]);
    m_table->setFillColumn(1);
    refresh();
}

void TicketListView::refresh()
{
    const Project* project = this->project();
    if (!project)
        return;
    m_table->showTickets(m_filter.apply(project->tickets().items()));
}
