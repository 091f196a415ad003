#pragma once

#include "Kit/Clock.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QUuid>

#include <optional>
#include <vector>

class Ticket;
class TicketCard;

// The cards of a board column, built lazily: only the few on screen have a
// widget, handed from ticket to ticket as the list scrolls, and only cards that
// come into view have their title laid out. The others stand at the height
// measured for their title before, or at an estimate until they are seen;
// nothing is measured before the list has its width. A list of tens of
// thousands of cards opens and scrolls as lightly as one of ten.
//
// By keyboard the list is one stop of the Tab chain: entering it hands the
// focus to the card that had it last (else the first in view), the arrows
// move it from card to card, and Tab leaves the list.
class CardList : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The cards read the time (whether a ticket is overdue) from `clock`.
    explicit CardList(Clock clock = Clock(), QWidget* parent = nullptr);

    const std::vector<Ticket*>& tickets() const { return m_tickets; }
    void setTickets(std::vector<Ticket*> tickets);
    // Shows fewer of the same tickets, as a search typed on does: `tickets`
    // keeps some of those shown, in their order, none changed since they were
    // shown, so each keeps the height it had. Anything else is setTickets.
    void narrowTo(std::vector<Ticket*> tickets);
    // Forgets every ticket without reading any: they may be gone.
    void clear();

    // Where a card dropped at the height `viewportY` lands: the index of the
    // card it goes in front of, that under the point or the one after the gap
    // the point is in; the number of cards below the last one.
    std::size_t insertionIndexAt(int viewportY);
    // Draws the line where a dropped card will land, in front of the card at
    // `index` (after the last one for the number of cards); none hides it.
    void setInsertionMark(std::optional<std::size_t> index);
    std::optional<std::size_t> insertionMark() const { return m_insertion; }
    QWidget* insertionLine() const { return m_insertionLine; }
    // The card of `ticket`, scrolled into view first; null when the list does
    // not hold the ticket.
    TicketCard* show(Ticket* ticket);
    void scrollToEnd();
    // The card widgets on screen now, top to bottom.
    std::vector<TicketCard*> visibleCards();
    // Gives the focus to the card in view nearest to `y` (viewport
    // coordinates); false when the list has no card.
    bool focusCardNear(int y);

signals:
    void openRequested(Ticket* ticket);
    // Left or right (`step` -1 or 1) on the card with the focus, whose middle
    // stands at `y` (viewport coordinates).
    void sidewaysFocusRequested(int step, int y);

protected:
    void focusInEvent(QFocusEvent* event) override;
    // Tab and Backtab from a card leave the list, from where the list stands
    // in the chain (its cards, made as they come into view, stand elsewhere).
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Up to this many cards a list that may fit its height measures them
    // all, so that whether it needs its scroll bar is exact; more never fit
    // a screen.
    static constexpr std::size_t measuredInFull = 200;

    // The index of the ticket whose card has the focus of the window.
    std::optional<std::size_t> focusedIndex() const;
    // The card in view whose middle lies nearest to `y` (viewport coordinates).
    std::optional<std::size_t> indexNear(int y) const;
    void focusCard(std::size_t index, Qt::FocusReason reason);
    // Takes the focus from a card without handing it to another card, so
    // that a card let go of does not pass it along the chain.
    void holdFocusQuietly();
    void placeIfPending();
    // Lays out the cards for the width they will get: the whole width, or the
    // width beside the scroll bar when they do not fit the height. A list
    // that is not on screen yet waits for its size.
    // With `heightsKnown` the heights the cards have stand while their width does.
    void measure(bool evenIfHidden = false, bool heightsKnown = false);
    // Places every card at `width`, measured or at the height known for its
    // title (the one it has, with `heightsKnown` and the same width); returns
    // the height of them all.
    int place(int width, bool measureAll, bool heightsKnown = false);
    // The tops of the cards from `first` on, after their heights changed.
    void stackFrom(std::size_t first);
    void setRange();
    void measureExactly(std::size_t i);
    std::size_t firstIndexAt(int y) const;
    // Measures the cards in view that stand at an estimate. The card that
    // stays put on screen is `anchor`, else the first card in view that was
    // measured already, so what the user looks at does not jump.
    void measureInView(std::optional<std::size_t> anchor);
    void layoutCards(std::optional<std::size_t> anchor = std::nullopt);
    TicketCard* acquire();
    void release(TicketCard* card);
    void placeInsertionLine();

    Clock m_clock;
    std::vector<Ticket*> m_tickets;
    std::vector<int> m_tops;
    std::vector<int> m_heights;
    std::vector<bool> m_measured; // false: the height is an estimate
    int m_cardWidth = 1;
    int m_total = 0;
    bool m_pending = false;   // to be placed once the list is on screen
    bool m_adjusting = false; // the scroll bar is being set, not moved by the user
    bool m_passingOn = false; // the list holds the focus only on its way elsewhere
    QUuid m_lastFocusedID;    // the card Tab comes back to
    QHash<Ticket*, TicketCard*> m_shown;
    std::vector<TicketCard*> m_pool;
    std::optional<std::size_t> m_insertion;
    QWidget* m_insertionLine;
};
