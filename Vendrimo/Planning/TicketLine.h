#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QUuid>
#include <QWidget>

class AssigneeBadge;
class Ticket;

// One ticket as a compact row of the iteration panel's lists: priority dot,
// reference code, the title on one line, the blocked mark, the assignee's
// badge, the column's name, then whatever control the list puts at its end.
// The line copies what it shows, so a list can hand it from ticket to ticket
// and it never reads a ticket that has since been deleted. A single click
// anywhere on it (or Return while it has the focus) asks once to open the
// ticket; the control at its end handles its own clicks.
class TicketLine : public QWidget {
    Q_OBJECT
public:
    explicit TicketLine(QWidget* parent = nullptr);

    // Shows another ticket, or the same one after it changed.
    void setTicket(const Ticket& ticket);
    const QUuid& ticketID() const { return m_ticketID; }

    // The control at the end of the row; the line takes it over and deletes
    // the one it had. Null leaves the end empty.
    void setTrailing(QWidget* trailing);
    QWidget* trailing() const { return m_trailing; }

    // Open and blocked: a finished or archived ticket never shows the mark,
    // whatever its flag says.
    static bool showsBlockedMark(const Ticket& ticket);

    // What is drawn, for tests and for whoever places a pointer.
    enum class Part { priorityDot, referenceCode, title, blockedMark, columnName };
    QRect partRect(Part part) const;
    const QString& referenceCode() const { return m_referenceCode; }
    // The title as drawn: one line, cut with an ellipsis where it does not fit.
    QString titleAsDrawn() const;
    const QString& columnName() const { return m_columnName; }
    // The column's name as drawn: cut with an ellipsis past a third of the row.
    QString columnNameAsDrawn() const;
    const QColor& priorityColour() const { return m_priorityColour; }
    bool blockedMarkShown() const { return m_blocked; }
    // Null when the ticket has no assignee.
    AssigneeBadge* badge() const { return m_badge; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void openRequested(const QUuid& ticketID);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Layout;
    Layout layout() const;
    void placeWhenShown();
    void placeChildren();

    QUuid m_ticketID;
    QColor m_priorityColour;
    QString m_referenceCode;
    QString m_title;
    QString m_columnName;
    bool m_blocked = false;
    AssigneeBadge* m_badge = nullptr;
    QWidget* m_trailing = nullptr;
    bool m_pressed = false;
    // Whether the badge and the control at the end sit where the present
    // ticket and width put them.
    bool m_placed = false;
};
