#include "Board/ColumnView.h"

#include "Board/BoardService.h"
#include "Board/CardList.h"
#include "Kit/Appearance.h"
#include "Kit/CapsuleLabel.h"
#include "Kit/DragAutoScroll.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FieldBound.h"
#include "Kit/ProjectChange.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

ColumnView::ColumnView(ModelContext& context, BoardColumn& column, Project& project, const TicketFilter& filter,
                       QWidget* parent, Clock clock)
    : QWidget(parent), m_context(context), m_column(&column), m_projectID(project.id()), m_filter(filter)
{
    m_clock = std::move(clock);
    setFixedWidth(width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setAcceptDrops(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    // The card list begins with its own gap below the header.
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(2, 0, 0, 0);
    header->setSpacing(6);
    m_name = new QLabel;
    m_name->setObjectName(QStringLiteral("columnName"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(fontFor(TextStyle::headline));
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_wip = new CapsuleLabel(fontFor(TextStyle::caption));
    m_settings = new QToolButton;
    m_settings->setObjectName(QStringLiteral("columnSettings"));
    m_settings->setAutoRaise(true);
    m_settings->setIcon(symbolIcon(QStringLiteral("gearshape"), secondaryTextColour(), 16));
    m_settings->setIconSize(QSize(16, 16));
    m_settings->setToolTip(QStringLiteral("Column settings"));
    m_settings->setCursor(Qt::ArrowCursor);
    // A click makes the button the one the keyboard comes back to when the
    // sheet it opens closes.
    m_settings->setFocusPolicy(Qt::StrongFocus);
    connect(m_settings, &QToolButton::clicked, this, &ColumnView::editRequested);
    header->addWidget(m_name, 1);
    header->addWidget(m_wip);
    header->addWidget(m_settings);
    layout->addLayout(header);

    m_cards = new CardList(m_clock, this);
    connect(m_cards, &CardList::openRequested, this, &ColumnView::openRequested);
    connect(m_cards, &CardList::sidewaysFocusRequested, this, [this](int step, int y) {
        emit sidewaysFocusRequested(step, m_cards->viewport()->mapTo(this, QPoint(0, y)).y());
    });
    layout->addWidget(m_cards, 1);
    layout->addSpacing(8);
    m_autoScroll = new DragAutoScroll(*m_cards, Qt::Vertical);
    // The cards scroll under a held drag that sends no moves: the line goes
    // with the slot now under the pointer.
    connect(m_cards->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (m_dragAt)
            showDropAt(*m_dragAt);
    });

    m_addField = new QLineEdit;
    m_addField->setObjectName(QStringLiteral("addTicketField"));
    m_addField->setPlaceholderText(QStringLiteral("Add a ticket"));
    auto* addBound = new FieldBound(m_addField);
    connect(m_addField, &QLineEdit::returnPressed, this, &ColumnView::addTicket);
    layout->addWidget(m_addField);
    layout->addWidget(addBound->caption());

    connect(&m_context, &ModelContext::changed, this, &ColumnView::modelChanged);
    refresh();
}

ColumnView::~ColumnView() = default;

namespace {

// Calls `visit` with each ticket whose card may look different after a change of
// `object`, until it returns true. The class is read from the entity type, not
// by casting: a drop into a long column asks this of tens of thousands.
template <class Visit>
bool anyConcernedTicket(ModelObject* object, const Visit& visit)
{
    const EntityType* type = &object->entityType();
    if (type == &Ticket::staticEntityType()) {
        auto* ticket = static_cast<Ticket*>(object);
        if (visit(ticket))
            return true;
        // A blocker that finished or reopened changes the mark of those waiting on it.
        for (TicketLink* link : ticket->incomingLinks())
            if (link->source() && visit(link->source()))
                return true;
        return false;
    }
    if (type == &ChecklistItem::staticEntityType())
        return visit(static_cast<ChecklistItem*>(object)->ticket());
    if (type == &TicketLink::staticEntityType()) {
        auto* link = static_cast<TicketLink*>(object);
        return visit(link->source()) || visit(link->target());
    }
    if (type == &TicketComment::staticEntityType())
        return visit(static_cast<TicketComment*>(object)->ticket());
    return false;
}

} // namespace

bool ColumnView::concerns(const ModelChange& change) const
{
    if (change.cause == ModelChange::Cause::rollback || change.touches(m_column))
        return true;
    // Names and colours of epics and people, and iterations starting, show on
    // cards or decide the filter; they change seldom.
    if (change.involves<Epic>() || change.involves<Person>() || change.involves<Iteration>())
        return true;
    // A drop into a long column updates every card below it. A shorter column
    // looks at its own cards instead: is one of them, or a blocker it waits
    // on, among the changed? Comments, checklists and links are only found
    // from the change's side.
    const qsizetype changed = change.inserted.size() + change.updated.size();
    if (m_column->tickets().size() < changed && !change.involves<ChecklistItem>() && !change.involves<TicketLink>()
        && !change.involves<TicketComment>()) {
        const auto inChange = [&](Ticket* ticket) {
            return change.inserted.contains(ticket) || change.updated.contains(ticket);
        };
        for (Ticket* ticket : m_column->tickets()) {
            if (inChange(ticket))
                return true;
            for (const TicketLink* link : ticket->outgoingLinks())
                if (link->target() && inChange(link->target()))
                    return true;
        }
        return false;
    }
    // Else stop at the first changed object that shows here.
    const auto here = [&](const Ticket* ticket) {
        return ticket && ticket->column() == m_column && !change.deletes(ticket);
    };
    for (const QSet<ModelObject*>* set : {&change.inserted, &change.updated})
        for (ModelObject* object : *set)
            if (anyConcernedTicket(object, here))
                return true;
    return false;
}

void ColumnView::modelChanged(const ModelChange& change)
{
    if (!m_column)
        return;
    const ProjectChange effect = projectChange(change, m_projectID);
    if (effect == ProjectChange::gone || change.deletes(m_column)) {
        detach();
        return;
    }
    if (effect == ProjectChange::refresh && concerns(change))
        refresh();
}

const std::vector<Ticket*>& ColumnView::cards() const { return m_cards->tickets(); }

void ColumnView::setFilter(const TicketFilter& filter)
{
    if (filter == m_filter)
        return;
    // What the column shows is always current with the model, so a search
    // word typed on needs to look only at the cards already shown.
    const bool narrowing = m_column && filter.narrows(m_filter);
    m_filter = filter;
    if (narrowing)
        m_cards->narrowTo(filter.apply(m_cards->tickets()));
    else
        refresh();
}

void ColumnView::refresh()
{
    if (!m_column)
        return;
    const std::vector<Ticket*> active = m_column->activeTickets();
    // Measured again even when the list stayed: a new title or epic changes a height.
    m_cards->setTickets(m_filter.isActive() ? m_filter.apply(active) : active);
    showWIPCount(static_cast<qsizetype>(active.size()), m_column->wipLimit());
    refreshHeader();
}

void ColumnView::showWIPCount(qsizetype count, std::optional<qint64> limit)
{
    QString text = plainIntegerText(count);
    if (limit)
        text += u'/' + plainIntegerText(*limit);
    const bool over = limit && count > *limit;
    // The bare count without a limit; a capsule, filled only when over it.
    const Capsule shown{text, over ? problemColour() : secondaryTextColour(), over ? 0.2 : 0.0, limit ? 6.0 : 0.0,
                        limit ? 2.0 : 0.0};
    if (shown == m_wip->capsule())
        return;
    m_overWIPLimit = over;
    m_wip->setCapsule(shown);
    if (!limit)
        m_wip->setToolTip(QString());
    else
        m_wip->setToolTip(over ? QStringLiteral("Over the WIP limit") : QStringLiteral("Tickets / WIP limit"));
}

void ColumnView::refreshHeader()
{
    const int room = width - 20 - 2 - m_wip->sizeHint().width() - m_settings->sizeHint().width() - 12;
    m_name->setText(
        m_name->fontMetrics().elidedText(Text::shownPart(m_column->name()), Qt::ElideRight, std::max(20, room)));
}

void ColumnView::setSettingsAvailable(bool available)
{
    m_settings->setEnabled(available);
    // The icon is grey already; a gear that does nothing must look it.
    QColor colour = secondaryTextColour();
    if (!available)
        colour.setAlphaF(0.3f);
    m_settings->setIcon(symbolIcon(QStringLiteral("gearshape"), colour, 16));
}

void ColumnView::detach()
{
    m_column = nullptr;
    setDropTargeted(false);
    m_cards->clear();
    m_autoScroll->stop();
    setAcceptDrops(false);
    m_addField->setEnabled(false);
}

bool ColumnView::drop(const std::vector<TicketDragItem>& items, Ticket* before)
{
    if (items.empty() || !m_column)
        return false;
    Ticket* ticket = m_context.object<Ticket>(items.front().id);
    if (!ticket || !ticket->project() || ticket->project()->id() != m_projectID)
        return false;
    if (before && before->id() == ticket->id())
        return false;
    std::optional<qint64> index;
    if (before) {
        std::vector<Ticket*> others = m_column->activeTickets();
        std::erase_if(others, [&](const Ticket* t) { return t->id() == ticket->id(); });
        const auto at = std::find(others.begin(), others.end(), before);
        if (at != others.end())
            index = static_cast<qint64>(at - others.begin());
    }
    if (const std::optional<QString> refusal =
            refusalOf([&] { BoardService(m_context).moveTicket(*ticket, *m_column, index, m_clock.now()); })) {
        emit errorOccurred(*refusal);
        return false;
    }
    return true;
}

void ColumnView::addTicket()
{
    Project* project = m_context.object<Project>(m_projectID);
    if (!m_column || !project)
        return;
    const QString title = Text::trimmed(m_addField->text());
    if (title.isEmpty())
        return;
    if (const std::optional<QString> refusal = refusalOf([&] {
            BoardService(m_context).createTicket(*project, title, QString(), TicketPriority::medium, m_column, nullptr,
                                                 std::nullopt, {}, m_clock.now());
        })) {
        emit errorOccurred(*refusal);
        return;
    }
    m_addField->clear();
    // The new card is the last one; let the user see it arrive.
    m_cards->scrollToEnd();
}

TicketCard* ColumnView::showCard(Ticket* ticket) { return m_cards->show(ticket); }

QScrollBar* ColumnView::cardScrollBar() const { return m_cards->verticalScrollBar(); }

std::vector<TicketCard*> ColumnView::visibleCards() const { return m_cards->visibleCards(); }

std::vector<QWidget*> ColumnView::tabStops() const { return {m_settings, m_cards, m_addField}; }

bool ColumnView::focusCardNear(int y)
{
    return m_cards->focusCardNear(m_cards->viewport()->mapFrom(this, QPoint(0, y)).y());
}

bool ColumnView::focusCards()
{
    if (m_cards->tickets().empty())
        return false;
    m_cards->setFocus(Qt::OtherFocusReason);
    return true;
}

std::optional<std::size_t> ColumnView::insertionIndexAt(const QPoint& position) const
{
    const QWidget* list = m_cards->viewport();
    const int y = list->mapFrom(this, position).y();
    // Over the header or the add field: the end.
    if (y < 0 || y >= list->height())
        return std::nullopt;
    return m_cards->insertionIndexAt(y);
}

Ticket* ColumnView::dropTargetAt(const QPoint& position) const
{
    const std::optional<std::size_t> index = insertionIndexAt(position);
    const std::vector<Ticket*>& tickets = m_cards->tickets();
    return index && *index < tickets.size() ? tickets[*index] : nullptr;
}

QWidget* ColumnView::insertionLine() const { return m_cards->insertionLine(); }

void ColumnView::setDropTargeted(bool targeted)
{
    if (!targeted) {
        m_dragAt.reset();
        m_cards->setInsertionMark(std::nullopt);
    }
    if (m_dropTargeted == targeted)
        return;
    m_dropTargeted = targeted;
    update();
}

void ColumnView::showDropAt(const QPoint& position)
{
    setDropTargeted(true);
    m_dragAt = position;
    m_cards->setInsertionMark(insertionIndexAt(position).value_or(m_cards->tickets().size()));
}

void ColumnView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    p.fillPath(shape, QColor(0x1F, 0x23, 0x28, 15));
    if (m_dropTargeted) {
        p.setPen(QPen(accentColour(), 2));
        p.drawPath(shape);
    }
}

void ColumnView::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void ColumnView::dragMoveEvent(QDragMoveEvent* event)
{
    // Asked at every move, not only on entering: the board may have moved
    // the outline to another column while the pointer stood still.
    const bool ticket = m_column && TicketDragItem::fromMimeData(event->mimeData());
    if (!ticket) {
        setDropTargeted(false);
        event->ignore();
        return;
    }
    showDropAt(event->position().toPoint());
    event->acceptProposedAction();
    // Over the header or the add field the drag is past the list's end: the
    // cards scroll at their fastest.
    const QWidget* list = m_cards->viewport();
    const QPoint at = list->mapFrom(this, event->position().toPoint());
    m_autoScroll->dragMovedTo(
        QPoint(std::clamp(at.x(), 0, list->width() - 1), std::clamp(at.y(), 0, list->height() - 1)));
}

void ColumnView::dragLeaveEvent(QDragLeaveEvent*)
{
    m_autoScroll->stop();
    setDropTargeted(false);
}

void ColumnView::dropEvent(QDropEvent* event)
{
    m_autoScroll->stop();
    setDropTargeted(false);
    const std::optional<TicketDragItem> item = TicketDragItem::fromMimeData(event->mimeData());
    if (!item) {
        event->ignore();
        return;
    }
    const bool accepted = drop({*item}, dropTargetAt(event->position().toPoint()));
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}
