#pragma once

#include "Kit/Clock.h"
#include "Model/Instant.h"
#include "Model/ModelEnums.h"
#include "Model/UserCalendar.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <span>
#include <vector>

class Ticket;

// One ticket drawn as a card on the board: reference code, blocked and
// this-week marks, assignee badge and priority dot on top; the title in at most
// three lines; the epic chip, checklist progress and due day below; an epic
// strip along the left edge. The whole card is painted by this one widget, so a
// column can keep a handful of them and hand them from ticket to ticket as it
// scrolls. A click, or Return while it has the focus, asks to open the
// ticket; a drag carries the ticket's id. The focus, given by a click or by
// the column, is ringed in the accent colour. Whether the ticket is overdue
// is read from the clock the card is given.
class TicketCard : public QWidget {
    Q_OBJECT
public:
    explicit TicketCard(Clock clock = Clock(), QWidget* parent = nullptr);

    // Shows another ticket, or the same one after it changed.
    void setTicket(Ticket* ticket);
    Ticket* ticket() const { return m_ticket; }

    // The height of the card of `ticket` at `width`.
    static int heightFor(const Ticket& ticket, int width);
    // What decides that height besides the width: cards whose keys are equal
    // are equally tall, so a column measures a ticket again only when it changed.
    struct HeightKey {
        QString title;
        bool hasAssignee = false;
        bool hasBottomRow = false;
        friend bool operator==(const HeightKey&, const HeightKey&) = default;
    };
    static HeightKey heightKey(const Ticket& ticket);
    static int heightFor(const HeightKey& key, int width);
    // The heights of many cards at `width`, without laying out any text: as
    // heightFor gave them before for their title and width, else a guess from
    // the title's length (one to three lines); `measured` tells which.
    static void knownHeights(std::span<Ticket* const> tickets, int width, std::vector<int>& heights,
                             std::vector<bool>& measured);

    // "Flagged as blocked", or "Waiting on " and the open blockers' codes.
    static QString blockedHelp(const Ticket& ticket);
    // Due on a day before today in the calendar and not finished. A ticket due
    // today is not overdue yet, however late in the day.
    static bool isOverdue(const Ticket& ticket, Instant now, const UserCalendar& calendar);
    // Gray, blue, orange, red.
    static QColor priorityColour(TicketPriority priority);

    // The help text of the mark under `point` (card coordinates), empty where
    // there is none: blocked, this week, assignee, priority, epic strip.
    QString helpAt(const QPoint& point) const;
    // Where a part is drawn, for tests and for whoever places a pointer.
    enum class Part {
        referenceCode,
        blockedMark,
        thisWeekMark,
        assigneeBadge,
        priorityDot,
        title,
        epicStrip,
        epicChip,
        checklist,
        dueDate
    };
    QRect partRect(Part part) const;
    // The texts as drawn: title lines after cutting, due day, checklist.
    QStringList titleLines() const;
    QString dueText() const;
    QColor dueColour() const;
    QString checklistText() const;

signals:
    void openRequested(Ticket* ticket);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Layout;
    Layout layout() const;
    void startDrag();

    Clock m_clock;
    Ticket* m_ticket = nullptr;
    QPoint m_pressPosition;
    bool m_pressed = false;
    bool m_hovered = false;
};
