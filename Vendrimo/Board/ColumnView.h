#pragma once

#include "Board/TicketFilter.h"
#include "Kit/Clock.h"
#include "Kit/ViewHelpers.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class BoardColumn;
class CardList;
class DragAutoScroll;
class ModelContext;
class Project;
class QLabel;
class QLineEdit;
class QScrollBar;
class QToolButton;
class Ticket;
class TicketCard;
struct ModelChange;
class CapsuleLabel;

// One column of the board: its name and work-in-progress count, the cards of
// its active tickets that pass the window's filter (in their order, never
// resorted), and a field that adds a ticket at its end. A card dropped on a
// card goes in front of it, one dropped in the gap between two cards between
// them, one dropped below the cards, on the header or on the add field to the
// end; only the height of the drop counts. While a card is held over the
// column a line shows where it will land.
// Every change goes through the board service; a refusal's sentence is handed
// to the window through errorOccurred.
//
// By keyboard: Tab enters the column's cards, the arrows move among them (left
// and right through the board), Return opens the card with the focus.
//
// The column reads the model again only after a change that concerns it (its
// own tickets, their marks, epics and people), so a column of thousands of
// cards costs nothing while others change.
class ColumnView : public QWidget {
    Q_OBJECT
public:
    ColumnView(ModelContext& context, BoardColumn& column, Project& project, const TicketFilter& filter,
               QWidget* parent = nullptr, Clock clock = Clock());
    ~ColumnView() override;

    static constexpr int width = 290;

    BoardColumn* column() const { return m_column; }

    // Shows the cards that pass `filter`; nothing happens when it is the one shown.
    void setFilter(const TicketFilter& filter);
    // Reads the column again: header, card list, and the look of every card shown.
    void refresh();
    // Forgets the column without reading it: it has been deleted.
    void detach();
    // Whether the gear button offers the column's settings.
    void setSettingsAvailable(bool available);

    // Moves the first dropped ticket in front of `before` (to the end without
    // one). Refuses silently (false) an empty drop, a ticket of another
    // project and a card dropped on itself; a refusal of the board service goes
    // to errorOccurred (false). True once the ticket moved.
    bool drop(const std::vector<TicketDragItem>& items, Ticket* before);
    // Creates a ticket from the add-ticket field's trimmed text at the end of
    // the column; a blank text does nothing and stays in the field.
    void addTicket();

    // What the column shows, for whoever drives it.
    const std::vector<Ticket*>& cards() const;
    QLabel* nameLabel() const { return m_name; }
    // The count of the column's active tickets, and its limit on a capsule
    // when it has one; red when over the limit.
    CapsuleLabel* wipBadge() const { return m_wip; }
    bool isOverWIPLimit() const { return m_overWIPLimit; }
    QToolButton* settingsButton() const { return m_settings; }
    QLineEdit* addField() const { return m_addField; }
    bool isDropTargeted() const { return m_dropTargeted; }
    // Outlines the column as the place a held drag drops into: the board
    // moves the outline when it scrolls another column under a still pointer.
    // Without the outline the insertion line goes too.
    void setDropTargeted(bool targeted);
    // Outlines the column and shows the line where a card held at `position`
    // (column coordinates; outside the column too) would land.
    void showDropAt(const QPoint& position);
    // The ticket a card dropped at `position` goes in front of; null for the
    // end of the column.
    Ticket* dropTargetAt(const QPoint& position) const;
    // The line between the cards that shows where a held card will land.
    QWidget* insertionLine() const;
    QScrollBar* cardScrollBar() const;
    // The card widget showing `ticket`, scrolled into view first; null when the
    // ticket has no card here.
    TicketCard* showCard(Ticket* ticket);
    // The card widgets on screen now, top to bottom.
    std::vector<TicketCard*> visibleCards() const;
    // Gives the keyboard focus to the card in view nearest to the height `y`
    // (column coordinates); false when the column shows no card.
    bool focusCardNear(int y);
    // Gives the keyboard focus to the column's cards, which hand it to the
    // card that had it last, else the first in view, once they are laid out;
    // false when the column shows no card.
    bool focusCards();
    // The column's stops of the Tab chain, in order: gear, cards, add field.
    std::vector<QWidget*> tabStops() const;

signals:
    void openRequested(Ticket* ticket);
    // Left or right (`step` -1 or 1) on the card with the focus, at the height
    // `y`: the board hands the focus to a card of a column beside.
    void sidewaysFocusRequested(int step, int y);
    void editRequested();
    void errorOccurred(const QString& sentence);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool concerns(const ModelChange& change) const;
    void modelChanged(const ModelChange& change);
    void refreshHeader();
    void showWIPCount(qsizetype count, std::optional<qint64> limit);
    // Where in the card list a drop at `position` lands; none past its ends.
    std::optional<std::size_t> insertionIndexAt(const QPoint& position) const;

    ModelContext& m_context;
    Clock m_clock;
    BoardColumn* m_column;
    QUuid m_projectID;
    TicketFilter m_filter;
    bool m_dropTargeted = false;
    // Where the held drag is, so the line follows the cards scrolling under it.
    std::optional<QPoint> m_dragAt;
    bool m_overWIPLimit = false;

    QLabel* m_name;
    CapsuleLabel* m_wip;
    QToolButton* m_settings;
    CardList* m_cards;
    DragAutoScroll* m_autoScroll;
    QLineEdit* m_addField;
};
