#include "Board/ColumnView.h"

#include "Board/BoardService.h"
#include "Board/TicketCard.h"
#include "Kit/Appearance.h"
#include "Kit/CapsuleLabel.h"
#include "Kit/DragAutoScroll.h"
#include "Kit/ErrorAlert.h"
#include "Kit/ProjectChange.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "NumberText.h"

namespace {
constexpr int cardSpacing = 8;
constexpr int scrollBarWidth = 10;
} // namespace

// The cards of a column, built lazily: only the few on screen have a widget,
// handed from ticket to ticket as the list scrolls, and only cards that come
// into view have their title laid out. The others stand at the height measured
// for their title before, or at an estimate until they are seen; nothing is
// measured before the column has its width. A column of tens of thousands of
// cards opens and scrolls as lightly as one of ten.
//
// By keyboard the list is one stop of the Tab chain: entering it hands the
// focus to the card that had it last (else the first in view), the arrows
// move it from card to card, and Tab leaves the list.
class CardList : public QAbstractScrollArea {
public:
    explicit CardList(ColumnView* column) : QAbstractScrollArea(column), m_column(column)
    {
        setFrameShape(QFrame::NoFrame);
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setFocusPolicy(Qt::TabFocus);
        verticalScrollBar()->setSingleStep(24);
        // A slim bar that keeps out of the cards' way.
        verticalScrollBar()->setStyleSheet(
            QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0; }"
                           "QScrollBar::handle:vertical { background: rgba(31, 35, 40, 0.22); border-radius: 3px;"
                           "  margin-left: 4px; min-height: 28px; }"
                           "QScrollBar::handle:vertical:hover { background: rgba(31, 35, 40, 0.38); }"
                           "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                           "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                .arg(scrollBarWidth));
    }

    const std::vector<Ticket*>& tickets() const { return m_tickets; }

    void setTickets(std::vector<Ticket*> tickets)
    {
        m_tickets = std::move(tickets);
        measure();
    }

    // Forgets every ticket without reading any: they may be gone.
    void clear()
    {
        const bool hadFocus = focusedIndex().has_value();
        if (hadFocus)
            holdFocusQuietly();
        m_tickets.clear();
        m_tops.clear();
        m_heights.clear();
        m_measured.clear();
        for (auto it = m_shown.begin(); it != m_shown.end(); ++it)
            release(it.value());
        m_shown.clear();
        measure();
        if (hadFocus)
            QAbstractScrollArea::focusNextPrevChild(true);
    }

    Ticket* ticketAt(const QPoint& viewportPosition)
    {
        placeIfPending();
        if (!viewport()->rect().contains(viewportPosition))
            return nullptr;
        const int y = viewportPosition.y() + verticalScrollBar()->value();
        const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
        if (it == m_tops.begin())
            return nullptr;
        const std::size_t i = static_cast<std::size_t>(it - m_tops.begin()) - 1;
        return y < m_tops[i] + m_heights[i] ? m_tickets[i] : nullptr;
    }

    TicketCard* show(Ticket* ticket)
    {
        placeIfPending();
        const auto it = std::find(m_tickets.begin(), m_tickets.end(), ticket);
        if (it == m_tickets.end())
            return nullptr;
        const std::size_t i = static_cast<std::size_t>(it - m_tickets.begin());
        if (!m_measured[i])
            measureExactly(i);
        QScrollBar* bar = verticalScrollBar();
        const int viewHeight = viewport()->height();
        m_adjusting = true;
        if (m_tops[i] < bar->value())
            bar->setValue(m_tops[i]);
        else if (m_tops[i] + m_heights[i] > bar->value() + viewHeight)
            bar->setValue(m_tops[i] + m_heights[i] - viewHeight);
        m_adjusting = false;
        layoutCards(i);
        return m_shown.value(ticket);
    }

    void scrollToEnd()
    {
        placeIfPending();
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }

    std::vector<TicketCard*> visibleCards()
    {
        placeIfPending();
        std::vector<TicketCard*> cards;
        for (TicketCard* card : std::as_const(m_shown))
            cards.push_back(card);
        std::sort(cards.begin(), cards.end(), [](TicketCard* a, TicketCard* b) { return a->y() < b->y(); });
        return cards;
    }

    // Gives the focus to the card in view nearest to `y` (viewport
    // coordinates); false when the list has no card.
    bool focusCardNear(int y)
    {
        placeIfPending();
        const std::optional<std::size_t> index = indexNear(y);
        if (!index)
            return false;
        focusCard(*index, Qt::OtherFocusReason);
        return true;
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QAbstractScrollArea::focusInEvent(event);
        if (m_passingOn)
            return;
        placeIfPending();
        const bool tabbed = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        if (m_tickets.empty()) {
            // Nothing here to hold the focus: on along the chain.
            if (tabbed)
                QAbstractScrollArea::focusNextPrevChild(event->reason() == Qt::TabFocusReason);
            return;
        }
        const auto last = std::find_if(m_tickets.begin(), m_tickets.end(),
                                       [&](const Ticket* ticket) { return ticket->id() == m_lastFocusedID; });
        if (last != m_tickets.end())
            focusCard(static_cast<std::size_t>(last - m_tickets.begin()), event->reason());
        else if (const std::optional<std::size_t> first = indexNear(0))
            focusCard(*first, event->reason());
    }

    // Tab and Backtab from a card leave the list, from where the list stands
    // in the chain (its cards, made as they come into view, stand elsewhere).
    bool focusNextPrevChild(bool next) override
    {
        if (const std::optional<std::size_t> at = focusedIndex()) {
            m_lastFocusedID = m_tickets[*at]->id();
            holdFocusQuietly();
        }
        return QAbstractScrollArea::focusNextPrevChild(next);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const std::optional<std::size_t> at = focusedIndex();
        if (!at || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return QAbstractScrollArea::keyPressEvent(event);
        const std::size_t last = m_tickets.size() - 1;
        switch (event->key()) {
        case Qt::Key_Up:
            focusCard(*at == 0 ? 0 : *at - 1, Qt::OtherFocusReason);
            break;
        case Qt::Key_Down:
            focusCard(std::min(*at + 1, last), Qt::OtherFocusReason);
            break;
        case Qt::Key_Home:
            focusCard(0, Qt::OtherFocusReason);
            break;
        case Qt::Key_End:
            focusCard(last, Qt::OtherFocusReason);
            break;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const TicketCard* card = m_shown.value(m_tickets[*at]);
            const int y = card ? card->geometry().center().y() : 0;
            emit m_column->sidewaysFocusRequested(event->key() == Qt::Key_Left ? -1 : 1,
                                                  viewport()->mapTo(m_column, QPoint(0, y)).y());
            break;
        }
        default:
            return QAbstractScrollArea::keyPressEvent(event);
        }
        event->accept();
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        if (event->size() != event->oldSize())
            measure();
    }

    void showEvent(QShowEvent* event) override
    {
        QAbstractScrollArea::showEvent(event);
        placeIfPending();
    }

    void scrollContentsBy(int, int) override
    {
        if (!m_adjusting)
            layoutCards();
    }

private:
    // Up to this many cards a column measures them all, so that whether it
    // needs its scroll bar is exact; more never fit a screen.
    static constexpr std::size_t measuredInFull = 200;

    // The index of the ticket whose card has the focus of the window.
    std::optional<std::size_t> focusedIndex() const
    {
        const QWidget* focused = window()->focusWidget();
        for (auto it = m_shown.begin(); it != m_shown.end(); ++it)
            if (it.value() == focused) {
                const auto at = std::find(m_tickets.begin(), m_tickets.end(), it.key());
                if (at != m_tickets.end())
                    return static_cast<std::size_t>(at - m_tickets.begin());
            }
        return std::nullopt;
    }

    // The card in view whose middle lies nearest to `y` (viewport coordinates).
    std::optional<std::size_t> indexNear(int y) const
    {
        if (m_tickets.empty())
            return std::nullopt;
        const int offset = verticalScrollBar()->value();
        const int bottom = offset + viewport()->height();
        const int wanted = y + offset;
        std::optional<std::size_t> nearest;
        int distance = 0;
        for (std::size_t i = firstIndexAt(offset); i < m_tickets.size() && m_tops[i] < bottom; ++i) {
            const int d = std::abs(m_tops[i] + m_heights[i] / 2 - wanted);
            if (!nearest || d < distance) {
                nearest = i;
                distance = d;
            }
        }
        return nearest ? nearest : std::optional<std::size_t>(0);
    }

    void focusCard(std::size_t index, Qt::FocusReason reason)
    {
        m_lastFocusedID = m_tickets[index]->id();
        if (TicketCard* card = show(m_tickets[index]))
            card->setFocus(reason);
    }

    // Takes the focus from a card without handing it to another card, so
    // that a card let go of does not pass it along the chain.
    void holdFocusQuietly()
    {
        m_passingOn = true;
        setFocus(Qt::OtherFocusReason);
        m_passingOn = false;
    }

    void placeIfPending()
    {
        if (m_pending)
            measure(true);
    }

    // Lays out the cards for the width they will get: the whole width, or the
    // width beside the scroll bar when they do not fit the height. A column
    // that is not on screen yet waits for its size.
    void measure(bool evenIfHidden = false)
    {
        if (!isVisible() && !evenIfHidden) {
            m_pending = true;
            return;
        }
        m_pending = false;
        const int fullWidth = std::max(1, width());
        const int viewHeight = height();
        const std::size_t count = m_tickets.size();
        bool needsBar = count > measuredInFull;
        if (!needsBar) {
            const int smallestCard = TicketCard::heightFor(TicketCard::HeightKey(), fullWidth);
            needsBar = static_cast<int>(count) * (smallestCard + cardSpacing) - cardSpacing > viewHeight;
            if (!needsBar)
                needsBar = place(fullWidth, true) > viewHeight;
        }
        if (needsBar)
            place(std::max(1, fullWidth - scrollBarWidth), count <= measuredInFull);
        setVerticalScrollBarPolicy(needsBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        verticalScrollBar()->setPageStep(std::max(1, viewHeight));
        setRange();
        layoutCards();
    }

    // Places every card at `width`, measured or at the height known for its
    // title; returns the height of them all.
    int place(int width, bool measureAll)
    {
        m_cardWidth = width;
        if (measureAll) {
            m_heights.resize(m_tickets.size());
            m_measured.assign(m_tickets.size(), true);
            for (std::size_t i = 0; i < m_tickets.size(); ++i)
                m_heights[i] = TicketCard::heightFor(TicketCard::heightKey(*m_tickets[i]), width);
        } else {
            TicketCard::knownHeights(m_tickets, width, m_heights, m_measured);
        }
        stackFrom(0);
        return m_total;
    }

    // The tops of the cards from `first` on, after their heights changed.
    void stackFrom(std::size_t first)
    {
        m_tops.resize(m_tickets.size());
        int y = first == 0 ? 0 : m_tops[first - 1] + m_heights[first - 1] + cardSpacing;
        for (std::size_t i = first; i < m_tickets.size(); ++i) {
            m_tops[i] = y;
            y += m_heights[i] + cardSpacing;
        }
        m_total = m_tickets.empty() ? 0 : y - cardSpacing;
    }

    void setRange()
    {
        m_adjusting = true;
        verticalScrollBar()->setRange(0, std::max(0, m_total - viewport()->height()));
        m_adjusting = false;
    }

    void measureExactly(std::size_t i)
    {
        m_measured[i] = true;
        const int height = TicketCard::heightFor(TicketCard::heightKey(*m_tickets[i]), m_cardWidth);
        if (height == m_heights[i])
            return;
        m_heights[i] = height;
        stackFrom(i);
        setRange();
    }

    std::size_t firstIndexAt(int y) const
    {
        const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
        return it == m_tops.begin() ? 0 : static_cast<std::size_t>(it - m_tops.begin()) - 1;
    }

    // Measures the cards in view that stand at an estimate. The card that
    // stays put on screen is `anchor`, else the first card in view that was
    // measured already, so what the user looks at does not jump.
    void measureInView(std::optional<std::size_t> anchor)
    {
        QScrollBar* bar = verticalScrollBar();
        for (int round = 0; round < 8; ++round) {
            const int offset = bar->value();
            const int bottom = offset + viewport()->height();
            std::optional<std::size_t> still = anchor;
            std::vector<std::size_t> estimated;
            for (std::size_t i = firstIndexAt(offset); i < m_tickets.size() && m_tops[i] < bottom; ++i) {
                if (m_tops[i] + m_heights[i] <= offset)
                    continue;
                if (!m_measured[i])
                    estimated.push_back(i);
                else if (!still)
                    still = i;
            }
            if (estimated.empty())
                return;
            const int onScreen = still ? m_tops[*still] - offset : 0;
            std::size_t firstChanged = m_tickets.size();
            for (std::size_t i : estimated) {
                m_measured[i] = true;
                const int height = TicketCard::heightFor(TicketCard::heightKey(*m_tickets[i]), m_cardWidth);
                if (height != m_heights[i]) {
                    m_heights[i] = height;
                    firstChanged = std::min(firstChanged, i);
                }
            }
            if (firstChanged == m_tickets.size())
                return;
            stackFrom(firstChanged);
            setRange();
            if (still) {
                m_adjusting = true;
                bar->setValue(m_tops[*still] - onScreen);
                m_adjusting = false;
            }
        }
    }

    void layoutCards(std::optional<std::size_t> anchor = std::nullopt)
    {
        if (m_pending)
            return;
        measureInView(anchor);
        const int offset = verticalScrollBar()->value();
        const int viewHeight = viewport()->height();
        const int cardWidth = viewport()->width();
        QHash<Ticket*, TicketCard*> previous = std::move(m_shown);
        m_shown.clear();
        std::vector<std::size_t> wanted;
        for (std::size_t i = firstIndexAt(offset); i < m_tickets.size() && m_tops[i] < offset + viewHeight; ++i)
            if (m_tops[i] + m_heights[i] > offset)
                wanted.push_back(i);
        // Cards that stay on screen keep their widget, so the pointer's hover
        // and a running drag stay with them.
        std::vector<std::size_t> needWidget;
        for (std::size_t index : wanted) {
            Ticket* ticket = m_tickets[index];
            if (TicketCard* card = previous.take(ticket)) {
                m_shown.insert(ticket, card);
                card->setGeometry(0, m_tops[index] - offset, cardWidth, m_heights[index]);
                card->setTicket(ticket);
            } else {
                needWidget.push_back(index);
            }
        }
        // The focus stays in the list when its card goes (its ticket moved
        // away, or it scrolled out of view): the card now nearest takes it.
        std::optional<int> focusLostAt;
        for (TicketCard* card : std::as_const(previous)) {
            if (card == window()->focusWidget()) {
                focusLostAt = card->geometry().center().y();
                holdFocusQuietly();
            }
            release(card);
        }
        for (std::size_t index : needWidget) {
            TicketCard* card = acquire();
            m_shown.insert(m_tickets[index], card);
            card->setGeometry(0, m_tops[index] - offset, cardWidth, m_heights[index]);
            card->setTicket(m_tickets[index]);
            card->show();
        }
        if (focusLostAt) {
            if (const std::optional<std::size_t> index = indexNear(*focusLostAt);
                index && m_shown.contains(m_tickets[*index]))
                m_shown.value(m_tickets[*index])->setFocus(Qt::OtherFocusReason);
            else
                QAbstractScrollArea::focusNextPrevChild(true);
        }
    }

    TicketCard* acquire()
    {
        if (!m_pool.empty()) {
            TicketCard* card = m_pool.back();
            m_pool.pop_back();
            return card;
        }
        auto* card = new TicketCard(viewport());
        QObject::connect(card, &TicketCard::openRequested, m_column, &ColumnView::openRequested);
        return card;
    }

    void release(TicketCard* card)
    {
        card->hide();
        card->setTicket(nullptr);
        m_pool.push_back(card);
    }

    ColumnView* m_column;
    std::vector<Ticket*> m_tickets;
    std::vector<int> m_tops;
    std::vector<int> m_heights;
    std::vector<bool> m_measured; // false: the height is an estimate
    int m_cardWidth = 1;
    int m_total = 0;
    bool m_pending = false;   // to be placed once the column is on screen
    bool m_adjusting = false; // the scroll bar is being set, not moved by the user
    bool m_passingOn = false; // the list holds the focus only on its way elsewhere
    QUuid m_lastFocusedID;    // the card Tab comes back to
    QHash<Ticket*, TicketCard*> m_shown;
    std::vector<TicketCard*> m_pool;
};

// ---------------------------------------------------------------------------

ColumnView::ColumnView(ModelContext& context, BoardColumn& column, Project& project, const TicketFilter& filter,
                       QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_column(&column),
      m_project(&project),
      m_projectID(project.id()),
      m_filter(filter)
{
    setFixedWidth(width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setAcceptDrops(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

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
    connect(m_settings, &QToolButton::clicked, this, &ColumnView::editRequested);
    header->addWidget(m_name, 1);
    header->addWidget(m_wip);
    header->addWidget(m_settings);
    layout->addLayout(header);

    m_cards = new CardList(this);
    layout->addWidget(m_cards, 1);
    m_autoScroll = new DragAutoScroll(*m_cards, Qt::Vertical);

    m_addField = new QLineEdit;
    m_addField->setObjectName(QStringLiteral("addTicketField"));
    m_addField->setPlaceholderText(QStringLiteral("Add a ticket"));
    connect(m_addField, &QLineEdit::returnPressed, this, &ColumnView::addTicket);
    layout->addWidget(m_addField);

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
        m_cards->setTickets(filter.apply(m_cards->tickets()));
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
    QString text = QString::fromStdString(NumberText::integer(count));
    if (limit)
        text += u'/' + QString::fromStdString(NumberText::integer(*limit));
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
    m_name->setText(m_name->fontMetrics().elidedText(m_column->name(), Qt::ElideRight, std::max(20, room)));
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
    m_project = nullptr;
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
    if (!ticket || ticket->project() != m_project)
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
    if (!m_column)
        return;
    const QString title = Text::trimmed(m_addField->text());
    if (title.isEmpty())
        return;
    if (const std::optional<QString> refusal = refusalOf([&] {
            BoardService(m_context).createTicket(*m_project, title, QString(), TicketPriority::medium, m_column,
                                                 nullptr, std::nullopt, {}, m_clock.now());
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

Ticket* ColumnView::cardAt(const QPoint& position) const
{
    return m_cards->ticketAt(m_cards->viewport()->mapFrom(this, position));
}

void ColumnView::setDropTargeted(bool targeted)
{
    if (m_dropTargeted == targeted)
        return;
    m_dropTargeted = targeted;
    update();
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
    setDropTargeted(ticket);
    if (!ticket) {
        event->ignore();
        return;
    }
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
    const bool accepted = drop({*item}, cardAt(event->position().toPoint()));
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}
