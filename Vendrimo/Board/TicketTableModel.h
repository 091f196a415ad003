#pragma once

#include "Board/TicketSortOrder.h"
#include "Kit/Clock.h"
#include "Model/Instant.h"
#include "Model/UserCalendar.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

class Ticket;

// The cells a ticket table can show, one per column.
enum class TicketField {
    reference,    // "Ref": the reference code, secondary colour
    markedTitle,  // "Title": blocked and this-week marks, the title (dimmed when archived), checklist progress
    title,        // "Title": the title alone
    column,       // "Column": the column's name, or "Archived"
    wasIn,        // "Was in": the column's name, also for an archived ticket
    priority,     // "Priority": a dot in the priority's colour and its label
    assignee,     // "Assignee": the badge and the name
    assigneeName, // "Assignee": the name alone
    epic,
    iteration,
    due,
    created,
    archived,
    flow,    // "Cycle / age", not sortable
    restore, // a "Restore" button, no title, not sortable
};

// The rows of a ticket table: the tickets a view hands it, one per row, in
// the view's order, with the fields the view picked as columns. It reads the
// tickets only while it is asked for a cell, so the view must hand it a fresh
// list before a ticket it holds can go away.
class TicketTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // What the table's painter needs beyond the text of a cell.
    enum Role {
        blockedRole = Qt::UserRole + 1, // bool
        thisWeekRole,                   // bool
        checklistRole,                  // "done/total", or empty
        badgeInitialsRole,              // the assignee's initials, or empty
        badgeColourRole,                // QColor
        dotColourRole,                  // QColor
        idRole,                         // QUuid
    };

    explicit TicketTableModel(std::vector<TicketField> fields, QObject* parent = nullptr);

    static QString header(TicketField field);
    // "1.5 d cycle" for a finished ticket (one decimal), "3 d old" for one
    // started and not finished (counted to `now`, whole days), empty for one
    // never started, also when it has a completion.
    static QString flowText(const Ticket& ticket, Instant now);
    // None for the columns that do not sort.
    static std::optional<TicketSortKey> sortKey(TicketField field);

    // Replaces the rows; the views keep their selection by identifier.
    void setTickets(std::vector<Ticket*> tickets);
    const std::vector<Ticket*>& tickets() const { return m_tickets; }
    Ticket* ticket(int row) const;
    // The row of the ticket with this id, or -1.
    int row(const QUuid& id) const;

    const std::vector<TicketField>& fields() const { return m_fields; }
    TicketField field(int column) const { return m_fields[std::size_t(column)]; }
    // The column showing `field`, or -1.
    int column(TicketField field) const;

    // The clock ages are counted to and the calendar days are read in.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setCalendar(const UserCalendar& calendar) { m_calendar = calendar; }

    // The cell's text as shown: at most its shown part (Text::shownPart).
    QString text(int row, TicketField field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString dayText(Instant instant) const;
    QString wholeText(const Ticket& ticket, TicketField field) const;

    std::vector<TicketField> m_fields;
    std::vector<Ticket*> m_tickets;
    QHash<QUuid, int> m_rows;
    Clock m_clock;
    UserCalendar m_calendar = UserCalendar::current();
};
