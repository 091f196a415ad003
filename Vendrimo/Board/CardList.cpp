/*
 * Shows tickets as a scrolling column of cards, with widgets for just those in view. m_heights,
 * m_measured and m_tops run parallel to m_tickets; measure() fills them, partly with estimates,
 * and measureInView() makes them exact as cards come into view. layoutCards() then gives the
 * visible tickets their widgets, reusing them through m_pool. A hidden list puts measuring off by
 * setting m_pending, and until that is made up the arrays may not match the tickets, so methods
 * that need positions call placeIfPending() first. Focus belongs on the cards; because their
 * widgets come and go, the list remembers the ticket's identifier and holds the focus itself
 * during changes.
 */
#include "Board/CardList.h"

#include "Board/TicketCard.h"
#include "Kit/ViewHelpers.h"
#include "Model/Models.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace {
constexpr int cardSpacing = 8;
// The list begins with a gap as between two cards, where the line of a drop in
// front of the first card stands.
constexpr int topGap = cardSpacing;
// Used in the style sheet and again in measure(), so that heights are taken for the width the
// cards really get beside the bar.
constexpr int scrollBarWidth = 10;
constexpr int insertionLineHeight = 3;
} // namespace

CardList::CardList(Clock clock, QWidget* parent) : QAbstractScrollArea(parent), m_clock(std::move(clock))
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // measure() switches the bar on and off. An automatic bar could narrow the viewport after the
    // heights were taken.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Tab reaches the list as a single stop; focusInEvent() passes the focus on to a card.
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

    m_insertionLine = new QWidget(viewport());
    m_insertionLine->setObjectName(QStringLiteral("insertionLine"));
    // The drag goes on to the card or the gap beneath the line.
    m_insertionLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_insertionLine->setStyleSheet(
        QStringLiteral("QWidget#insertionLine { background: %1; border-radius: 1px; }").arg(accentColour().name()));
    m_insertionLine->setAttribute(Qt::WA_StyledBackground);
    m_insertionLine->hide();
}

// The tickets are not owned. Heights of the previous list are replaced in measure(), at once or
// when the list is next shown or asked for a position.
void CardList::setTickets(std::vector<Ticket*> tickets)
{
    m_tickets = std::move(tickets);
    measure();
}

// Meant for a list that keeps the current order with some tickets left out. Heights may be carried
// over unread, so tickets whose cards have changed need setTickets() instead.
void CardList::narrowTo(std::vector<Ticket*> tickets)
{
    // Each ticket kept is looked for after the one before it: one walk of
    // both lists, however long.
    bool kept = !m_pending && m_heights.size() == m_tickets.size() && m_measured.size() == m_tickets.size();
    std::vector<int> heights;
    std::vector<bool> measured;
    if (kept) {
        heights.reserve(tickets.size());
        measured.reserve(tickets.size());
        std::size_t from = 0;
        // From A, B, C, D to A, C the walk copies heights 0 and 2. For C, A it finds C, runs off
        // the end looking for A, and falls back to setTickets().
        for (const Ticket* ticket : tickets) {
            while (from < m_tickets.size() && m_tickets[from] != ticket)
                ++from;
            if (from == m_tickets.size()) {
                kept = false;
                break;
            }
            heights.push_back(m_heights[from]);
            measured.push_back(m_measured[from]);
            ++from;
        }
    }
    if (!kept)
        return setTickets(std::move(tickets));
    m_tickets = std::move(tickets);
    m_heights = std::move(heights);
    m_measured = std::move(measured);
    measure(false, true);
}

void CardList::clear()
{
    // Asked before the tickets are cleared, because focusedIndex() looks the card's ticket up in
    // them.
    const bool hadFocus = focusedIndex().has_value();
    if (hadFocus)
        holdFocusQuietly();
    m_tickets.clear();
    m_tops.clear();
    m_heights.clear();
    m_measured.clear();
    // Done here rather than left to measure(), which a hidden list puts off: the cards let go of
    // their tickets at once.
    for (auto it = m_shown.begin(); it != m_shown.end(); ++it)
        release(it.value());
    // Must be empty before the layout runs, or layoutCards() would release the same cards into the
    // pool a second time.
    m_shown.clear();
    measure();
    // An empty list has no card to focus, so the focus moves along the chain.
    if (hadFocus)
        QAbstractScrollArea::focusNextPrevChild(true);
}

// Returns 0 up to the number of tickets, the latter meaning behind the last. With cards 40 high at
// 8 and 56, y = 30 gives 0, y = 50 lies in the gap and gives 1, and y = 100 gives 2.
std::size_t CardList::insertionIndexAt(int viewportY)
{
    placeIfPending();
    const int y = viewportY + verticalScrollBar()->value();
    // The first card whose bottom lies below the point: the card under it, or
    // the one after the gap it is in.
    std::size_t i = firstIndexAt(y);
    while (i < m_tickets.size() && m_tops[i] + m_heights[i] <= y)
        ++i;
    return i;
}

// The index is kept, not just drawn, so the line can be placed again after scrolling or a new
// layout. No value removes it.
void CardList::setInsertionMark(std::optional<std::size_t> index)
{
    if (index)
        index = std::min(*index, m_tickets.size());
    m_insertion = index;
    placeInsertionLine();
}

void CardList::placeInsertionLine()
{
    // Positions are unreliable while measuring is pending; layoutCards() comes back here
    // afterwards.
    if (!m_insertion || m_pending) {
        m_insertionLine->hide();
        return;
    }
    // Centred in the gap in front of the card, or below the last card.
    const std::size_t index = *m_insertion;
    // In list coordinates. An empty list gets 8 / 2 = 4, the same place as in front of a first
    // card at 8 - 8 / 2.
    int middle = topGap / 2;
    if (index < m_tickets.size())
        middle = m_tops[index] - cardSpacing / 2;
    else if (!m_tickets.empty())
        middle = m_total + cardSpacing / 2;
    const int viewHeight = viewport()->height();
    const int y = middle - verticalScrollBar()->value() - insertionLineHeight / 2;
    if (y + insertionLineHeight <= 0 || y >= viewHeight) {
        m_insertionLine->hide();
        return;
    }
    // A line cut by the edge is moved fully into view: y = -1 becomes 0. The inner maximum keeps
    // the upper bound from falling below the lower one in a very low viewport, which std::clamp
    // does not allow.
    m_insertionLine->setGeometry(2, std::clamp(y, 0, std::max(0, viewHeight - insertionLineHeight)),
                                 std::max(1, viewport()->width() - 4), insertionLineHeight);
    // Cards made since are stacked above it.
    m_insertionLine->raise();
    m_insertionLine->show();
}

// Scrolls no further than needed and returns the ticket's card, or null if the ticket is not in
// the list. Use the card at once: its widget may show another ticket after the next layout.
TicketCard* CardList::show(Ticket* ticket)
{
    placeIfPending();
    const auto it = std::find(m_tickets.begin(), m_tickets.end(), ticket);
    if (it == m_tickets.end())
        return nullptr;
    const std::size_t i = static_cast<std::size_t>(it - m_tickets.begin());
    // An estimated height would make the scroll below stop in the wrong place.
    if (!m_measured[i])
        measureExactly(i);
    QScrollBar* bar = verticalScrollBar();
    const int viewHeight = viewport()->height();
    // Keeps scrollContentsBy() from laying out before the anchor is known; layoutCards() below
    // does it once.
    m_adjusting = true;
    if (m_tops[i] < bar->value())
        bar->setValue(i == 0 ? 0 : m_tops[i]);
    else if (m_tops[i] + m_heights[i] > bar->value() + viewHeight)
        bar->setValue(m_tops[i] + m_heights[i] - viewHeight);
    m_adjusting = false;
    // Neighbours may still be estimates; as the anchor, this card stays in place while they are
    // corrected.
    layoutCards(i);
    return m_shown.value(ticket);
}

void CardList::scrollToEnd()
{
    placeIfPending();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

std::vector<TicketCard*> CardList::visibleCards()
{
    placeIfPending();
    std::vector<TicketCard*> cards;
    for (TicketCard* card : std::as_const(m_shown))
        cards.push_back(card);
    // The hash has no order, so the cards are sorted from top to bottom.
    std::sort(cards.begin(), cards.end(), [](TicketCard* a, TicketCard* b) { return a->y() < b->y(); });
    return cards;
}

// Takes a height in viewport coordinates, such as sidewaysFocusRequested() sends. False means the
// list is empty.
bool CardList::focusCardNear(int y)
{
    placeIfPending();
    const std::optional<std::size_t> index = indexNear(y);
    if (!index)
        return false;
    focusCard(*index, Qt::OtherFocusReason);
    return true;
}

void CardList::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The list is taking the focus for itself in holdFocusQuietly() and must not hand it to a
    // card.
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
    // Looked up by identifier, since the ticket focused last may have left the list; then the
    // visible card nearest the top takes over.
    const auto last = std::find_if(m_tickets.begin(), m_tickets.end(),
                                   [&](const Ticket* ticket) { return ticket->id() == m_lastFocusedID; });
    if (last != m_tickets.end())
        focusCard(static_cast<std::size_t>(last - m_tickets.begin()), event->reason());
    else if (const std::optional<std::size_t> first = indexNear(0))
        focusCard(*first, event->reason());
}

// Tab leaves the list in one step: the move starts from the list itself instead of the focused
// card. The remembered ticket gets the focus when Tab comes back.
bool CardList::focusNextPrevChild(bool next)
{
    if (const std::optional<std::size_t> at = focusedIndex()) {
        m_lastFocusedID = m_tickets[*at]->id();
        holdFocusQuietly();
    }
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void CardList::keyPressEvent(QKeyEvent* event)
{
    const std::optional<std::size_t> at = focusedIndex();
    // Arrow keys can carry the keypad modifier, so that one is let through; with other modifiers
    // the base class decides.
    if (!at || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QAbstractScrollArea::keyPressEvent(event);
    // A focused index implies at least one ticket, so this cannot wrap around.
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
        // The middle of the card goes along, so that a neighbouring list can focus the card at the
        // same height with focusCardNear().
        const TicketCard* card = m_shown.value(m_tickets[*at]);
        const int y = card ? card->geometry().center().y() : 0;
        emit sidewaysFocusRequested(event->key() == Qt::Key_Left ? -1 : 1, y);
        break;
    }
    default:
        return QAbstractScrollArea::keyPressEvent(event);
    }
    event->accept();
}

void CardList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The width changes how tall cards are, the height whether the bar is needed.
    if (event->size() != event->oldSize())
        measure();
}

void CardList::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    placeIfPending();
}

void CardList::scrollContentsBy(int, int)
{
    // While the list moves the bar itself, the layout follows separately; reacting here would lay
    // out with half-updated positions.
    if (!m_adjusting)
        layoutCards();
}

std::optional<std::size_t> CardList::focusedIndex() const
{
    // The window's focus widget is known even while the window is inactive, when no widget has the
    // keyboard focus.
    const QWidget* focused = window()->focusWidget();
    for (auto it = m_shown.begin(); it != m_shown.end(); ++it)
        if (it.value() == focused) {
            const auto at = std::find(m_tickets.begin(), m_tickets.end(), it.key());
            if (at != m_tickets.end())
                return static_cast<std::size_t>(at - m_tickets.begin());
        }
    return std::nullopt;
}

// Looks among the cards in view, by their middles; on a tie the upper one stays. At offset 200, y
// = 100 means 300 in the list, so a middle at 290 beats one at 230. With no card in view it
// returns the first, and nothing for an empty list.
std::optional<std::size_t> CardList::indexNear(int y) const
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

// The index must be valid. The card is scrolled into view first, since outside the view it has no
// widget to focus.
void CardList::focusCard(std::size_t index, Qt::FocusReason reason)
{
    m_lastFocusedID = m_tickets[index]->id();
    if (TicketCard* card = show(m_tickets[index]))
        card->setFocus(reason);
}

// Parks the focus on the list; the flag stops focusInEvent() from passing it straight on to a
// card.
void CardList::holdFocusQuietly()
{
    m_passingOn = true;
    setFocus(Qt::OtherFocusReason);
    m_passingOn = false;
}

// Measures even a hidden list, so positions can be asked for before it is shown.
void CardList::placeIfPending()
{
    if (m_pending)
        measure(true);
}

void CardList::measure(bool evenIfHidden, bool heightsKnown)
{
    if (!isVisible() && !evenIfHidden) {
        m_pending = true;
        return;
    }
    m_pending = false;
    // The list's own size, not the viewport's: the bar narrows the viewport, which can lead back
    // here through resizeEvent(), and the decision must come out the same.
    const int fullWidth = std::max(1, width());
    const int viewHeight = height();
    const std::size_t count = m_tickets.size();
    bool needsBar = count > measuredInFull;
    if (!needsBar) {
        // A lower bound that spares measuring: ten cards of at least 40 need 8 + 10 * 48 - 8 =
        // 480, so in a view 400 high the bar is certain.
        const int smallestCard = TicketCard::heightFor(TicketCard::HeightKey(), fullWidth);
        needsBar = topGap + static_cast<int>(count) * (smallestCard + cardSpacing) - cardSpacing > viewHeight;
        if (!needsBar)
            needsBar = place(fullWidth, true) > viewHeight;
    }
    // A list that needs its bar measures the cards as they come into view,
    // however few it holds: laying out the titles of cards nobody sees would
    // hold up every letter typed into the search.
    if (needsBar)
        place(std::max(1, fullWidth - scrollBarWidth), false, heightsKnown);
    setVerticalScrollBarPolicy(needsBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setPageStep(std::max(1, viewHeight));
    setRange();
    layoutCards();
}

// Heights hold for one card width, so known ones are dropped when the width differs. Entries not
// flagged in m_measured count as estimates. Returns the total height.
int CardList::place(int width, bool measureAll, bool heightsKnown)
{
    if (measureAll) {
        m_heights.resize(m_tickets.size());
        m_measured.assign(m_tickets.size(), true);
        for (std::size_t i = 0; i < m_tickets.size(); ++i)
            m_heights[i] = TicketCard::heightFor(TicketCard::heightKey(*m_tickets[i]), width);
    } else if (!heightsKnown || width != m_cardWidth) {
        TicketCard::knownHeights(m_tickets, width, m_heights, m_measured);
    }
    m_cardWidth = width;
    stackFrom(0);
    return m_total;
}

// Positions before the given index must be right already. Heights 40 and 60 give tops 8 and 56 and
// a total of 116: the gap at the top counts, one after the last card does not.
void CardList::stackFrom(std::size_t first)
{
    m_tops.resize(m_tickets.size());
    int y = first == 0 ? topGap : m_tops[first - 1] + m_heights[first - 1] + cardSpacing;
    for (std::size_t i = first; i < m_tickets.size(); ++i) {
        m_tops[i] = y;
        y += m_heights[i] + cardSpacing;
    }
    m_total = m_tickets.empty() ? 0 : y - cardSpacing;
}

void CardList::setRange()
{
    // A smaller range can move the bar's value; callers lay out afterwards, so the scroll is not
    // acted on here.
    m_adjusting = true;
    verticalScrollBar()->setRange(0, std::max(0, m_total - viewport()->height()));
    m_adjusting = false;
}

void CardList::measureExactly(std::size_t i)
{
    m_measured[i] = true;
    const int height = TicketCard::heightFor(TicketCard::heightKey(*m_tickets[i]), m_cardWidth);
    if (height == m_heights[i])
        return;
    m_heights[i] = height;
    // A changed height shifts the cards below it and the end of the range, but nothing above.
    stackFrom(i);
    setRange();
}

// The last card starting at or above y, or 0 if there is none. With tops 8, 56 and 124, y = 60
// gives 1. That card may end above y, in the gap, so callers check its bottom where it matters.
std::size_t CardList::firstIndexAt(int y) const
{
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    return it == m_tops.begin() ? 0 : static_cast<std::size_t>(it - m_tops.begin()) - 1;
}

void CardList::measureInView(std::optional<std::size_t> anchor)
{
    QScrollBar* bar = verticalScrollBar();
    // Corrected heights can bring further estimated cards into view, so it looks again; the limit
    // bounds the work.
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
        // Where the card to be held still stands in the view: with its top at 500 and an offset of
        // 450, that is 50. If a card above grows by 20, its top becomes 520 and the bar moves to
        // 470, so the picture does not jump.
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
        // The estimates were right: nothing moved, so no other card came into view.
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

void CardList::layoutCards(std::optional<std::size_t> anchor)
{
    if (m_pending)
        return;
    measureInView(anchor);
    const int offset = verticalScrollBar()->value();
    const int viewHeight = viewport()->height();
    const int cardWidth = viewport()->width();
    // Widgets still wanted are taken back out of this hash; what remains in it is released below.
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
        // Checked before the card is hidden, while it still has the focus and its position.
        if (card == window()->focusWidget()) {
            focusLostAt = card->geometry().center().y();
            holdFocusQuietly();
        }
        release(card);
    }
    // Runs after the release, so cards that just left the view can be reused here.
    for (std::size_t index : needWidget) {
        TicketCard* card = acquire();
        m_shown.insert(m_tickets[index], card);
        card->setGeometry(0, m_tops[index] - offset, cardWidth, m_heights[index]);
        card->setTicket(m_tickets[index]);
        card->show();
    }
    // Waits until the new cards have their widgets; if none can take the focus, it leaves the
    // list.
    if (focusLostAt) {
        if (const std::optional<std::size_t> index = indexNear(*focusLostAt);
            index && m_shown.contains(m_tickets[*index]))
            m_shown.value(m_tickets[*index])->setFocus(Qt::OtherFocusReason);
        else
            QAbstractScrollArea::focusNextPrevChild(true);
    }
    // Last, because the tops may have changed and new cards lie above the line.
    placeInsertionLine();
}

TicketCard* CardList::acquire()
{
    if (!m_pool.empty()) {
        TicketCard* card = m_pool.back();
        m_pool.pop_back();
        return card;
    }
    auto* card = new TicketCard(m_clock, viewport());
    // Connected once when the card is made; pooled cards keep the connection, and a second one
    // would report each opening twice.
    connect(card, &TicketCard::openRequested, this, &CardList::openRequested);
    return card;
}

// The ticket is dropped before pooling, so an idle card does not point to one that may be deleted.
// Taking the card out of m_shown is up to the caller.
void CardList::release(TicketCard* card)
{
    card->hide();
    card->setTicket(nullptr);
    m_pool.push_back(card);
}
