/*
 * Builds and runs the editor section for a ticket's checklist. A refresh reads the ticket's sorted
 * items and fits a pool of reusable row widgets to them, noting the id of the item each row stands
 * for. A click on a row turns its position back into an item through those ids and hands the
 * change to the board service within perform. The rows and the ids are therefore kept equal in
 * number and order, and a refresh must follow a change to the items before the rows show it.
 */
#include "Board/TicketChecklistSection.h"

#include "Board/BoardService.h"
#include "Board/RowsShownNote.h"
#include "Board/TicketDetailView.h"
#include "Kit/ElidedCheckBox.h"
#include "Kit/FieldBound.h"
#include "Kit/KeyboardRules.h"
#include "Kit/ViewHelpers.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"
#include "Model/TicketBounds.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TicketChecklistSection::TicketChecklistSection(TicketDetailView& editor) : TicketEditorSection(editor, heading(0, 0))
{
    setObjectName(QStringLiteral("checklistSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 14, 12, 12);
    column->setSpacing(6);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(2);
    column->addLayout(m_rowsLayout);
    m_note = new RowsShownNote(QStringLiteral("checklist items"), TicketBounds::maxChecklistItems);
    // A null change makes refresh skip its filter, so the extra rows are laid out although no item
    // changed.
    connect(m_note, &RowsShownNote::moreShown, this, [this] { refresh(nullptr, false); });
    column->addWidget(m_note);

    auto* addRow = new QHBoxLayout;
    addRow->setSpacing(6);
    m_newItem = new QLineEdit;
    m_newItem->setObjectName(QStringLiteral("newChecklistItem"));
    m_newItem->setPlaceholderText(QStringLiteral("Add a checklist item"));
    m_newItem->setAccessibleName(QStringLiteral("Add a checklist item"));
    auto* bound = new FieldBound(m_newItem);
    // Return adds the step and keeps the editor open.
    m_newItem->installEventFilter(this);
    m_add = new QPushButton(QStringLiteral("Add"));
    m_add->setObjectName(QStringLiteral("addChecklistItem"));
    // With tab focus only, a mouse click on the button leaves the keyboard focus where it was.
    m_add->setFocusPolicy(Qt::TabFocus);
    m_add->setEnabled(false);
    connect(m_newItem, &QLineEdit::textChanged, this, [this](const QString& text) {
        setEnabledReturningFocus(*m_add, *m_newItem, !Text::trimmedHorizontal(text).isEmpty());
    });
    connect(m_add, &QPushButton::clicked, this, &TicketChecklistSection::addItem);
    addRow->addWidget(m_newItem, 1);
    addRow->addWidget(m_add);
    column->addLayout(addRow);
    column->addWidget(bound->caption());
}

QString TicketChecklistSection::heading(qsizetype done, qsizetype total)
{
    // The constructor passes zero for both counts, so the section starts with the plain heading
    // until a refresh reads the ticket.
    if (total == 0)
        return QStringLiteral("Checklist");
    return QStringLiteral("Checklist (%1/%2)").arg(plainIntegerText(done), plainIntegerText(total));
}

void TicketChecklistSection::refresh(const ModelChange* change, bool)
{
    const Ticket* ticket = this->ticket();
    // A null change means an unconditional refresh; otherwise only changes that involve checklist
    // items get through.
    if (!ticket || (change && !change->involves<ChecklistItem>()))
        return;
    // The counts come from the ticket, not from the rows, so items not yet laid out are included.
    setTitle(heading(ticket->checklistDone(), ticket->checklistTotal()));
    const std::vector<ChecklistItem*> items = ticket->sortedChecklist();
    // This must not exceed the number of items, because the loop below indexes them up to it.
    const std::size_t shown = static_cast<std::size_t>(m_note->shownOf(static_cast<qsizetype>(items.size())));
    m_note->showFor(static_cast<qsizetype>(items.size()));
    // Rows are kept and given other steps, so that the keyboard focus stays on
    // the toggle the user just pressed; surplus rows go on the next turn, since
    // one of them may be the button whose click is being handled.
    while (m_rows.size() < shown)
        m_rows.push_back(makeRow(static_cast<int>(m_rows.size())));
    // Going from five items to three drops the rows at index 4, then 3. Each is hidden at once
    // because deleteLater leaves it alive until control returns to the event loop.
    while (m_rows.size() > shown) {
        m_rows.back().widget->hide();
        m_rows.back().widget->deleteLater();
        m_rows.pop_back();
    }
    m_itemIDs.resize(shown);
    for (std::size_t i = 0; i < shown; ++i) {
        const ChecklistItem& item = *items[i];
        m_itemIDs[i] = item.id();
        Row& row = m_rows[i];
        row.toggle->setText(literalButtonText(Text::shownPart(item.title())));
        row.toggle->setToolTip(plainToolTip(item.title()));
        // setChecked does not emit clicked, the signal the row listens to, so filling a row never
        // writes back to the service.
        row.toggle->setChecked(item.isDone());
        QFont font = row.toggle->font();
        // Set both ways, since a reused row may still be struck out from its previous item.
        font.setStrikeOut(item.isDone());
        row.toggle->setFont(font);
    }
}

// The index must be the row's place in m_rows. It stays right for the row's lifetime because rows
// are added and removed only at the back.
TicketChecklistSection::Row TicketChecklistSection::makeRow(int index)
{
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* toggle = new ElidedCheckBox;
    toggle->setObjectName(QStringLiteral("checklistToggle"));
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("checklistDelete"));
    remove->setAutoRaise(true);
    remove->setIcon(symbolIcon(QStringLiteral("trash"), secondaryTextColour(), 16));
    remove->setAccessibleName(QStringLiteral("Delete"));
    layout->addWidget(toggle, 1);
    layout->addWidget(remove);
    m_rowsLayout->addWidget(widget);

    // The item is looked up at the time of the click, since a refresh may have given the row
    // another one. A null result makes the click change nothing.
    const auto itemAt = [this, index](BoardService& service) -> ChecklistItem* {
        if (static_cast<std::size_t>(index) >= m_itemIDs.size())
            return nullptr;
        return service.context().object<ChecklistItem>(m_itemIDs[static_cast<std::size_t>(index)]);
    };
    connect(toggle, &QCheckBox::clicked, this, [this, itemAt](bool done) {
        perform([&](BoardService& service, Ticket&) {
            if (ChecklistItem* item = itemAt(service))
                service.setChecklistItem(*item, done);
        });
    });
    connect(remove, &QToolButton::clicked, this, [this, itemAt] {
        perform([&](BoardService& service, Ticket&) {
            if (ChecklistItem* item = itemAt(service))
                service.deleteChecklistItem(*item);
        });
    });
    return {widget, toggle, remove};
}

void TicketChecklistSection::addItem()
{
    const QString title = m_newItem->text();
    // The field is emptied only when perform reports success; otherwise the typed text stays for
    // another try.
    if (perform([&title](BoardService& service, Ticket& ticket) { service.addChecklistItem(ticket, title); })) {
        m_newItem->clear();
        returnKeyboardTo(*m_newItem);
    }
}

bool TicketChecklistSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_newItem && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addItem();
            // Returning true consumes the key press, so neither the field nor its parents see it.
            return true;
        }
    }
    return TicketEditorSection::eventFilter(watched, event);
}
