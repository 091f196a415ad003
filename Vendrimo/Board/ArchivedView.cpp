/*
 * Shows a project's archived tickets in a table above a footer with their number, or a message in
 * the table's place when there are none. refresh() reads the project through the filter, then sets
 * the footer and picks which of the two pages is on top. The context menu and the table's restore
 * column both end in restore(), which takes ids and finds each ticket in the model context again
 * before the board service changes it.
 */
#include "Board/ArchivedView.h"

#include "Board/BoardService.h"
#include "Board/TicketTable.h"
#include "Board/TicketTableDelegate.h"
#include "Kit/Appearance.h"
#include "Kit/ContentUnavailableView.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The order here is the order of the table's columns, and the constructor refers to them by
// number: title is 1 and restore is 6. Moving a field means changing those numbers and the list of
// widths too.
const std::vector<TicketField> archiveFields = {
    TicketField::reference,    TicketField::title,    TicketField::wasIn,   TicketField::epic,
    TicketField::assigneeName, TicketField::archived, TicketField::restore,
};

} // namespace

ArchivedView::ArchivedView(ModelContext& context, Project& project, const TicketFilter& filter, QWidget* parent)
    : TicketTableView(context, project, filter, new TicketTable(archiveFields, {TicketSortKey::archivedAt, false}),
                      parent)
{
    setObjectName(QStringLiteral("archivedView"));
    m_errorAlert = new ErrorAlert(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_table->setObjectName(QStringLiteral("archiveTable"));
    QHeaderView* header = m_table->horizontalHeader();
    const int widths[] = {84, 360, 140, 160, 160, 120, 70};
    for (int c = 0; c < int(std::size(widths)); ++c)
        header->resizeSection(c, widths[c]);
    m_table->setFillColumn(1);
    header->setSectionResizeMode(6, QHeaderView::Fixed);

    m_empty = new ContentUnavailableView(QStringLiteral("archivebox"), QString(), QString());
    m_empty->setObjectName(QStringLiteral("archiveEmpty"));
    // The two pages share a host widget of their own, so the footer stays in place whichever one
    // is shown.
    auto* stackHost = new QWidget;
    m_stack = new QStackedLayout(stackHost);
    m_stack->addWidget(m_table);
    m_stack->addWidget(m_empty);
    layout->addWidget(stackHost, 1);

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("archiveFooter"));
    bar->setAttribute(Qt::WA_StyledBackground);
    // The selector matches the object name set above; it keeps the border and background on the
    // bar and off the label inside it.
    bar->setStyleSheet(QStringLiteral("#archiveFooter { background: #F3F4F6; border-top: 1px solid #D6D9DE; }"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 6, 16, 6);
    m_footer = new QLabel;
    m_footer->setTextFormat(Qt::PlainText);
    m_footer->setFont(fontFor(TextStyle::caption));
    setSecondaryColour(m_footer);
    barLayout->addWidget(m_footer);
    barLayout->addStretch(1);
    layout->addWidget(bar);

    m_restoreAction = new QAction(QStringLiteral("Restore"), this);
    // The selection is read when the action fires, not when the menu opens, so the menu handler
    // must have set it first.
    connect(m_restoreAction, &QAction::triggered, this, [this] { restore(m_table->selectedIDs()); });
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        const QModelIndex index = m_table->indexAt(position);
        if (!index.isValid())
            return;
        // A right-click outside the selection acts on that row alone.
        if (!m_table->selectionModel()->isRowSelected(index.row()))
            m_table->selectRow(index.row());
        // popup() returns while the menu is still open, so the menu lives on the heap and deletes
        // itself on closing. The action belongs to the view and outlives each menu.
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(m_restoreAction);
        menu->popup(m_table->viewport()->mapToGlobal(position));
    });
    connect(m_table->delegate(), &TicketTableDelegate::restoreClicked, this, [this](const QModelIndex& index) {
        // The row is turned into a ticket's id at once, because row numbers shift when the table's
        // contents change.
        if (const Ticket* ticket = m_table->ticketModel()->ticket(index.row()))
            restore({ticket->id()});
    });
    // Comes last, since it uses the table, footer, empty page and stack made above.
    refresh();
}

QString ArchivedView::footerText(qsizetype count)
{
    // Gives "1 archived ticket" but "0 archived tickets" and "3 archived tickets".
    return plainIntegerText(count) + QStringLiteral(" archived ")
           + (count == 1 ? QStringLiteral("ticket") : QStringLiteral("tickets"))
           + QStringLiteral(". Double-click to open one.");
}

bool ArchivedView::showsEmptyState() const { return m_stack->currentWidget() == m_empty; }

void ArchivedView::restore(const QList<QUuid>& ids)
{
    const Project* project = this->project();
    if (!project)
        return;
    std::optional<QString> failure;
    for (const QUuid& id : ids) {
        Ticket* ticket = m_context.object<Ticket>(id);
        // Skips an id whose ticket is gone, has moved to another project or no longer belongs to a
        // context.
        if (!ticket || ticket->project() != project || !ticket->modelContext())
            continue;
        // A refusal does not stop the loop: if the second of three tickets is refused, the first
        // and third are still restored. One alert follows at the end, with the last refusal's
        // text.
        if (std::optional<QString> refusal = refusalOf([&] { BoardService(m_context).unarchive(*ticket); }))
            failure = std::move(refusal);
    }
    if (failure)
        m_errorAlert->show(*failure);
}

void ArchivedView::refresh()
{
    const Project* project = this->project();
    if (!project)
        return;
    // The flag is set on a copy, so m_filter stays as it was given and can be asked below whether
    // it narrows the list.
    TicketFilter archivedOnly = m_filter;
    archivedOnly.archivedOnly = true;
    m_table->showTickets(archivedOnly.apply(project->tickets().items()));
    const qsizetype count = qsizetype(rows().size());
    m_footer->setText(footerText(count));
    if (count == 0) {
        // An empty table has two causes with different remedies: filters that hide every archived
        // ticket, or a project with none archived.
        const bool narrowed = m_filter.isActive();
        m_empty->titleLabel()->setText(narrowed ? QStringLiteral("No archived tickets match")
                                                : QStringLiteral("No archived tickets"));
        m_empty->descriptionLabel()->setText(
            narrowed ? QStringLiteral("Clear the filters to see every archived ticket.")
                     : QStringLiteral("Archive a ticket from its window and it appears here."));
        m_stack->setCurrentWidget(m_empty);
    } else {
        m_stack->setCurrentWidget(m_table);
    }
}
