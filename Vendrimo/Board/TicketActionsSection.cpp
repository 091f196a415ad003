/*
 * Sets up the row of buttons that archives, restores or deletes the editor's ticket. One button
 * serves archiving and restoring: refresh() words it from the ticket's state, and a click reads
 * that state again to choose between them. Both changes go through perform(), while deletion is
 * left to the editor's askToDelete().
 */
#include "Board/TicketActionsSection.h"

#include "Board/BoardService.h"
#include "Board/TicketDetailView.h"
#include "Kit/FormParts.h"
#include "Model/Models.h"

#include <QHBoxLayout>
#include <QPushButton>

TicketActionsSection::TicketActionsSection(TicketDetailView& editor) : TicketEditorSection(editor, QString())
{
    setObjectName(QStringLiteral("actionsSection"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    // Made without a text: it stays blank until refresh() runs with a ticket.
    m_archive = new QPushButton;
    m_archive->setObjectName(QStringLiteral("archiveTicket"));
    connect(m_archive, &QPushButton::clicked, this, [this] {
        const Ticket* ticket = this->ticket();
        if (ticket && ticket->isArchived())
            restore();
        else
            archive();
    });
    m_delete = new QPushButton(QStringLiteral("Delete ticket\u2026"));
    m_delete->setObjectName(QStringLiteral("deleteTicket"));
    styleAsDestructive(m_delete);
    connect(m_delete, &QPushButton::clicked, &editor, &TicketDetailView::askToDelete);
    row->addWidget(m_archive);
    row->addStretch(1);
    row->addWidget(m_delete);
}

void TicketActionsSection::refresh(const ModelChange*, bool)
{
    if (const Ticket* ticket = this->ticket())
        m_archive->setText(ticket->isArchived() ? QStringLiteral("Restore ticket") : QStringLiteral("Archive ticket"));
}

void TicketActionsSection::archive()
{
    // The result of perform() decides whether the editor closes, so a failed archive leaves it
    // open.
    if (perform([this](BoardService& service, Ticket& ticket) { service.archive(ticket, editor().clock().now()); }))
        editor().accept();
}

void TicketActionsSection::restore()
{
    perform([](BoardService& service, Ticket& ticket) { service.unarchive(ticket); });
}
