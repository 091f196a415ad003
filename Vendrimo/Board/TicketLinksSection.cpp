/*
 * Shows a ticket's links as rows and offers two pickers and a button to add another. refresh()
 * skips changes that cannot matter, reads the links into plain Row values and rebuilds the widgets
 * only when those differ; it then renews the candidates and lets showChoices() bring the pickers
 * in line. The user's choice lives in m_linkKind and m_linkTarget, not in the pickers.
 * currentRows() has to run before the note is updated, since it sets m_total.
 */
#include "Board/TicketLinksSection.h"

#include "Board/BoardService.h"
#include "Board/LinkTargetModel.h"
#include "Board/RowsShownNote.h"
#include "Board/TicketDetailView.h"
#include "Kit/Appearance.h"
#include "Kit/ElidedComboBox.h"
#include "Kit/ElidedLabel.h"
#include "Kit/KeyboardRules.h"
#include "Kit/ViewHelpers.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/TicketBounds.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Whether the change can alter what the section shows: links, or any other
// ticket (its title, code or state), or the columns that decide whether it is open.
bool concernsLinks(const ModelChange& change, const QUuid& ticketID)
{
    if (change.involves<TicketLink>() || change.involves<BoardColumn>() || change.involves<Project>())
        return true;
    // Looks for a ticket other than the one being edited. The entity type is compared by address,
    // so it is told apart without a cast.
    const auto otherTicket = [&ticketID](const QSet<ModelObject*>& objects) {
        for (const ModelObject* object : objects)
            if (&object->entityType() == &Ticket::staticEntityType() && object->id() != ticketID)
                return true;
        return false;
    };
    if (otherTicket(change.inserted) || otherTicket(change.updated))
        return true;
    // Deleted objects are never touched: any deletion besides this ticket's own
    // may be another ticket's when tickets are involved at all.
    if (!change.involves<Ticket>())
        return false;
    // The ids carry no type, so once tickets are involved a deleted object of another kind counts
    // too. That errs towards one refresh too many.
    for (const QUuid& id : change.deletedIDs)
        if (id != ticketID)
            return true;
    return false;
}

} // namespace

TicketLinksSection::TicketLinksSection(TicketDetailView& editor) : TicketEditorSection(editor, QStringLiteral("Links"))
{
    setObjectName(QStringLiteral("linksSection"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(12, 14, 12, 12);
    m_column->setSpacing(6);

    auto* addRow = new QHBoxLayout;
    addRow->setSpacing(6);
    m_kind = new QComboBox;
    m_kind->setObjectName(QStringLiteral("linkKindPicker"));
    m_kind->setAccessibleName(QStringLiteral("Link type"));
    m_kind->addItem(QStringLiteral("Blocked by"), static_cast<int>(LinkKind::blockedBy));
    m_kind->addItem(QStringLiteral("Related to"), static_cast<int>(LinkKind::relatedTo));
    m_kind->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated comes only from the user's own choice, so showChoices() can set the index without
    // writing back into m_linkKind.
    connect(m_kind, &QComboBox::activated, this,
            [this](int index) { m_linkKind = static_cast<LinkKind>(m_kind->itemData(index).toInt()); });

    m_targets = new LinkTargetModel(context(), this);
    // Sized by a few characters, never by measuring thousands of entries.
    m_target = new ElidedComboBox(8);
    m_target->setObjectName(QStringLiteral("linkTargetPicker"));
    m_target->setAccessibleName(QStringLiteral("Ticket"));
    m_target->setModel(m_targets);
    // m_add is created further down; the lambda reads the member only when the signal fires, by
    // which time it is set.
    connect(m_target, &QComboBox::activated, this, [this](int index) {
        m_linkTarget = m_targets->idAt(index);
        m_add->setEnabled(!m_linkTarget.isNull());
    });

    m_add = new QPushButton(QStringLiteral("Add link"));
    m_add->setObjectName(QStringLiteral("addLink"));
    // Reached by Tab but not by a click, so clicking the button leaves the keyboard focus where it
    // was.
    m_add->setFocusPolicy(Qt::TabFocus);
    m_add->setEnabled(false);
    connect(m_add, &QPushButton::clicked, this, &TicketLinksSection::addLink);
    addRow->addWidget(m_kind);
    addRow->addWidget(m_target, 1);
    addRow->addWidget(m_add);
    m_column->addLayout(addRow);
    // Above the add row; the rows go above it.
    m_note = new RowsShownNote(QStringLiteral("links"), TicketBounds::maxLinks);
    // The model has not changed here, only the number of rows allowed, so the rows are rebuilt
    // without the comparison that refresh() makes.
    connect(m_note, &RowsShownNote::moreShown, this, [this] {
        if (const Ticket* ticket = this->ticket())
            showRows(currentRows(*ticket));
    });
    m_column->insertWidget(0, m_note);
}

QString TicketLinksSection::rowText(LinkKind kind, bool outgoing, const QString& otherReference)
{
    // A relation reads the same from both ends, so the direction matters only for a block.
    if (kind == LinkKind::relatedTo)
        return QStringLiteral("Related to ") + otherReference;
    return (outgoing ? QStringLiteral("Blocked by ") : QStringLiteral("Blocks ")) + otherReference;
}

std::vector<TicketLinksSection::Row> TicketLinksSection::currentRows(const Ticket& ticket)
{
    // Every link is counted, but only the shown ones are read into rows.
    std::vector<std::pair<const TicketLink*, bool>> links;
    // Links whose other end is null are left out of both the rows and the count, which lets the
    // loop below use the other ticket unchecked.
    for (const TicketLink* link : TicketDetailView::oldestFirst(ticket.outgoingLinks(), &TicketLink::createdAt))
        if (link->target())
            links.emplace_back(link, true);
    for (const TicketLink* link : TicketDetailView::oldestFirst(ticket.incomingLinks(), &TicketLink::createdAt))
        if (link->source())
            links.emplace_back(link, false);
    m_total = static_cast<qsizetype>(links.size());
    // Cut before any text is made: with 120 links and 50 allowed by the note, m_total is 120 but
    // only the first 50 are asked for codes and titles, outgoing links before incoming ones.
    links.resize(static_cast<std::size_t>(m_note->shownOf(m_total)));
    std::vector<Row> rows;
    rows.reserve(links.size());
    for (const auto& [link, outgoing] : links) {
        const Ticket* other = outgoing ? link->target() : link->source();
        rows.push_back({link->id(), link->kind(), rowText(link->kind(), outgoing, other->referenceCode()),
                        other->title(), other->isOpen()});
    }
    return rows;
}

void TicketLinksSection::refresh(const ModelChange* change, bool)
{
    const Ticket* ticket = this->ticket();
    if (!ticket || (change && !concernsLinks(*change, ticket->id())))
        return;
    // On the first pass m_rows is empty and would equal an empty result, so the missing widget is
    // tested as well; otherwise a ticket without links would never get its container.
    if (std::vector<Row> rows = currentRows(*ticket); rows != m_rows || !m_rowsWidget)
        showRows(std::move(rows));
    // Needed even when the rows were left alone: a link added beyond the last shown row changes
    // the total but no visible row.
    m_note->showFor(m_total);
    // Has to come before showChoices(), which looks the chosen ticket up among the new candidates.
    m_targets->setCandidates(TicketDetailView::linkCandidates(*ticket));
    showChoices();
}

void TicketLinksSection::showChoices()
{
    // A chosen ticket that was archived or deleted meanwhile is no longer offered.
    if (m_targets->rowOf(m_linkTarget) == 0)
        m_linkTarget = QUuid();
    // Set again on each pass, because the same ticket may stand at another row in the renewed
    // list.
    m_target->setCurrentIndex(m_targets->rowOf(m_linkTarget));
    m_kind->setCurrentIndex(m_kind->findData(static_cast<int>(m_linkKind)));
    setEnabledReturningFocus(*m_add, *m_target, !m_linkTarget.isNull());
}

void TicketLinksSection::showRows(std::vector<Row> rows)
{
    m_rows = std::move(rows);
    QVBoxLayout* list = freshRows(m_rowsWidget, m_column);
    for (const Row& row : m_rows) {
        const QString symbol = row.kind == LinkKind::blockedBy ? QStringLiteral("hand.raised") : QStringLiteral("link");
        auto* text = new ElidedLabel(row.text);
        text->setObjectName(QStringLiteral("linkText"));
        auto* title = new ElidedLabel(row.otherTitle);
        title->setObjectName(QStringLiteral("linkTitle"));
        showAsCaption(title);
        QFont struck = title->font();
        // A ticket that is no longer open has its title struck through.
        struck.setStrikeOut(!row.otherOpen);
        title->setFont(struck);
        QHBoxLayout* line =
            addReferenceRow(list, symbolPixmap(symbol, secondaryTextColour(), 16, devicePixelRatioF()), text, title);
        // The button keeps the link's id rather than a pointer: if the link is gone by the time of
        // the click, the look-up finds nothing and no removal is tried.
        const QUuid id = row.linkID;
        line->addWidget(makeRemoveButton(QStringLiteral("Remove link"), QStringLiteral("removeLink"),
                                         [id](BoardService& service) {
                                             if (TicketLink* link = service.context().object<TicketLink>(id))
                                                 service.removeLink(*link);
                                         }),
                        0, Qt::AlignVCenter);
    }
    // A hidden widget takes no room in the layout, so a ticket without links shows no gap above
    // the add row.
    m_rowsWidget->setVisible(!m_rows.empty());
    m_note->showFor(m_total);
}

QLabel* TicketLinksSection::rowTitleLabel(std::size_t i) const
{
    // Relies on the labels being found in the order in which showRows() made them. The container
    // is null until the first refresh.
    const auto titles =
        m_rowsWidget ? m_rowsWidget->findChildren<QLabel*>(QStringLiteral("linkTitle")) : QList<QLabel*>();
    return i < std::size_t(titles.size()) ? titles[qsizetype(i)] : nullptr;
}

QToolButton* TicketLinksSection::removeButton(std::size_t i) const
{
    // Takes every tool button in the rows, so a second one added to each row would shift these
    // indexes.
    const auto buttons = m_rowsWidget ? m_rowsWidget->findChildren<QToolButton*>() : QList<QToolButton*>();
    return i < std::size_t(buttons.size()) ? buttons[qsizetype(i)] : nullptr;
}

void TicketLinksSection::addLink()
{
    if (m_linkTarget.isNull())
        return;
    // Both choices are copied first: a refresh() during the change may clear m_linkTarget through
    // showChoices(), and the lambda must still name the ticket that was chosen.
    const QUuid target = m_linkTarget;
    const LinkKind kind = m_linkKind;
    const bool added = perform([this, target, kind](BoardService& service, Ticket& ticket) {
        if (Ticket* other = service.context().object<Ticket>(target))
            service.addLink(ticket, *other, kind, editor().clock().now());
    });
    if (added) {
        m_linkTarget = QUuid();
        // The reset alone leaves the widgets as they were; this moves the picker off the ticket
        // just linked and disables the button. The keyboard then goes to the picker, ready for the
        // next choice.
        showChoices();
        returnKeyboardTo(*m_target);
    }
}
