/*
 * Turns a borrowed list of tickets into table cells, with the columns fixed at construction.
 * Replacing the list resets the model and rebuilds the lookup from identifier to row; cell values
 * are not stored but read from the ticket at the moment a view asks. Requests pass a bounds check,
 * then the column's field selects the text, colour or extra role the delegate paints from. Days
 * depend on the calendar and ages on the clock; setting either one signals nothing, so the owner
 * has to refresh the view afterwards.
 */
#include "Board/TicketTableModel.h"

#include "Board/TicketCard.h"
#include "Kit/DayText.h"
#include "Kit/ViewHelpers.h"
#include "Model/IntegerText.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QColor>

#include "NumberText.h"

TicketTableModel::TicketTableModel(std::vector<TicketField> fields, QObject* parent)
    : QAbstractTableModel(parent), m_fields(std::move(fields))
{
}

// Counts elapsed time, not calendar days: 129600 seconds between start and completion are 129600 /
// 86400 = 1.5 days. The finished case must be tested first, because a finished ticket also has a
// start and would otherwise be given an age.
QString TicketTableModel::flowText(const Ticket& ticket, Instant now)
{
    const FlowState flow = ticket.flow();
    if (flow.startedAt && flow.completedAt) {
        const double days = flow.completedAt->secondsSince(*flow.startedAt) / 86400.0;
        return QString::fromStdString(NumberText::fixed(days, 1)) + QStringLiteral(" d cycle");
    }
    if (flow.startedAt) {
        const double days = now.secondsSince(*flow.startedAt) / 86400.0;
        return QString::fromStdString(NumberText::fixed(days, 0)) + QStringLiteral(" d old");
    }
    return {};
}

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a field is added. The same holds for sortKey() and wholeText().
QString TicketTableModel::header(TicketField field)
{
    switch (field) {
    case TicketField::reference:
        return QStringLiteral("Ref");
    case TicketField::markedTitle:
    case TicketField::title:
        return QStringLiteral("Title");
    case TicketField::column:
        return QStringLiteral("Column");
    case TicketField::wasIn:
        return QStringLiteral("Was in");
    case TicketField::priority:
        return QStringLiteral("Priority");
    case TicketField::assignee:
    case TicketField::assigneeName:
        return QStringLiteral("Assignee");
    case TicketField::epic:
        return QStringLiteral("Epic");
    case TicketField::iteration:
        return QStringLiteral("Iteration");
    case TicketField::due:
        return QStringLiteral("Due");
    case TicketField::created:
        return QStringLiteral("Created");
    case TicketField::archived:
        return QStringLiteral("Archived");
    case TicketField::flow:
        return QStringLiteral("Cycle / age");
    case TicketField::restore:
        return {};
    }
    return {};
}

// Fields that show the same thing in two forms share a key, so a table with the badge column and
// one with the bare name sort alike. The column fields sort by the column's position, not by its
// name.
std::optional<TicketSortKey> TicketTableModel::sortKey(TicketField field)
{
    switch (field) {
    case TicketField::reference:
        return TicketSortKey::number;
    case TicketField::markedTitle:
    case TicketField::title:
        return TicketSortKey::title;
    case TicketField::column:
    case TicketField::wasIn:
        return TicketSortKey::columnPosition;
    case TicketField::priority:
        return TicketSortKey::priority;
    case TicketField::assignee:
    case TicketField::assigneeName:
        return TicketSortKey::assigneeName;
    case TicketField::epic:
        return TicketSortKey::epicName;
    case TicketField::iteration:
        return TicketSortKey::iterationName;
    case TicketField::due:
        return TicketSortKey::dueDate;
    case TicketField::created:
        return TicketSortKey::createdAt;
    case TicketField::archived:
        return TicketSortKey::archivedAt;
    case TicketField::flow:
    case TicketField::restore:
        return std::nullopt;
    }
    return std::nullopt;
}

// The pointers are borrowed and must not be null, since the identifier of each is read here.
// Should a ticket appear twice, both rows are shown but the lookup keeps the later one.
void TicketTableModel::setTickets(std::vector<Ticket*> tickets)
{
    // Rows and lookup change together between the two reset calls, so a view told of the reset
    // never meets a new list with old row numbers. Indexes obtained before are invalid afterwards.
    beginResetModel();
    m_tickets = std::move(tickets);
    m_rows.clear();
    m_rows.reserve(qsizetype(m_tickets.size()));
    for (std::size_t i = 0; i < m_tickets.size(); ++i)
        m_rows.insert(m_tickets[i]->id(), int(i));
    endResetModel();
}

// Null for a row out of range, including the -1 that row() gives for an unknown identifier, so the
// two can be chained.
Ticket* TicketTableModel::ticket(int row) const
{
    return row >= 0 && std::size_t(row) < m_tickets.size() ? m_tickets[std::size_t(row)] : nullptr;
}

int TicketTableModel::row(const QUuid& id) const { return m_rows.value(id, -1); }

// The first match, if a field was given more than once.
int TicketTableModel::column(TicketField field) const
{
    const auto it = std::find(m_fields.begin(), m_fields.end(), field);
    return it == m_fields.end() ? -1 : int(it - m_fields.begin());
}

// The table is flat: a valid parent is a cell, and cells have no children. columnCount() follows
// the same rule.
int TicketTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_tickets.size()); }

int TicketTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QString TicketTableModel::dayText(Instant instant) const { return abbreviatedDayText(m_calendar.dayOf(instant)); }

// The cut is applied here, in one place, so the display role and direct callers get the same text.
QString TicketTableModel::text(int row, TicketField field) const
{
    const Ticket* t = ticket(row);
    return t ? Text::shownPart(wholeText(*t, field)) : QString();
}

QString TicketTableModel::wholeText(const Ticket& ticket, TicketField field) const
{
    const Ticket* t = &ticket;
    switch (field) {
    case TicketField::reference:
        return t->referenceCode();
    case TicketField::markedTitle:
    case TicketField::title:
        return t->title();
    case TicketField::column:
        return t->isArchived() ? QStringLiteral("Archived") : t->columnName();
    case TicketField::wasIn:
        return t->columnName();
    case TicketField::priority:
        return label(t->priority());
    case TicketField::assignee:
    case TicketField::assigneeName:
        return t->assigneeName();
    case TicketField::epic:
        return t->epicName();
    case TicketField::iteration:
        return t->iterationName();
    case TicketField::due:
        return t->dueDate() ? dayText(*t->dueDate()) : QString();
    case TicketField::created:
        return dayText(t->createdAt());
    case TicketField::archived:
        return t->archivedAt() ? dayText(*t->archivedAt()) : QString();
    case TicketField::flow:
        // The clock is read at each request, so an age can change from one paint to the next
        // without any signal from the model.
        return flowText(*t, m_clock.now());
    case TicketField::restore:
        return QStringLiteral("Restore");
    }
    return {};
}

QVariant TicketTableModel::data(const QModelIndex& index, int role) const
{
    const Ticket* t = ticket(index.row());
    // field() indexes its vector unchecked, so the column has to be tested before the call below.
    if (!t || index.column() < 0 || index.column() >= columnCount())
        return {};
    const TicketField f = field(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), f);
    case Qt::ForegroundRole:
        if (f == TicketField::reference || f == TicketField::flow || (f == TicketField::markedTitle && t->isArchived()))
            return secondaryTextColour();
        if (f == TicketField::restore)
            return accentColour();
        // No colour of its own: the delegate then falls back to the palette's text colour.
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case blockedRole:
        // The extra roles answer for other fields too, with false, an empty string or an invalid
        // colour, so a mark belongs to one kind of column only.
        return f == TicketField::markedTitle && t->isFlaggedOrWaiting();
    case thisWeekRole:
        return f == TicketField::markedTitle && t->thisWeek();
    case checklistRole:
        // A ticket without checklist items shows nothing rather than "0/0"; two done out of five
        // give "2/5".
        if (f != TicketField::markedTitle || t->checklistTotal() < 1)
            return QString();
        return plainIntegerText(t->checklistDone()) + u'/' + plainIntegerText(t->checklistTotal());
    case badgeInitialsRole:
        // The assignee may be null, so it is tested before its initials are read; the colour below
        // does the same.
        return f == TicketField::assignee && t->assignee() ? t->assignee()->initials() : QString();
    case badgeColourRole:
        return f == TicketField::assignee && t->assignee() ? badgeColour(*t->assignee()) : QColor();
    case dotColourRole:
        return f == TicketField::priority ? TicketCard::priorityColour(t->priority()) : QColor();
    case idRole:
        return t->id();
    default:
        return {};
    }
}

QVariant TicketTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections out of range get the base class's answer, which also keeps
    // field() within bounds.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return header(field(section));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}
