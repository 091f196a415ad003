/*
 * Lists a ticket's column events as rows of two texts, what happened and when. refresh() turns the
 * sorted events into plain rows and hands them to the rows model in one call; the list view shows
 * that model through a delegate, which also supplies the row heights. eventText() words a single
 * event and needs no section to do so.
 */
#include "Board/TicketHistorySection.h"

#include "Board/ActivityRowDelegate.h"
#include "Board/ActivityRowsModel.h"
#include "Board/TicketDetailView.h"
#include "Kit/DayText.h"
#include "Kit/FittedListView.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QVBoxLayout>

TicketHistorySection::TicketHistorySection(TicketDetailView& editor)
    : TicketEditorSection(editor, QStringLiteral("History"))
{
    setObjectName(QStringLiteral("historySection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 8);
    m_rows = new ActivityRowsModel(this);
    auto* delegate = new ActivityRowDelegate(ActivityRowDelegate::Layout::sideBySide, this);
    m_list = new FittedListView(
        [delegate](const QModelIndex& index, int width) { return delegate->heightFor(index, width); });
    m_list->setObjectName(QStringLiteral("historyList"));
    m_list->setUniformItemSizes(true);
    m_list->setItemDelegate(delegate);
    m_list->setModel(m_rows);
    column->addWidget(m_list);
}

QString TicketHistorySection::eventText(const TicketEvent& event)
{
    const QString to = Text::shownPart(event.toColumnName());
    // A move without a stored source name puts an empty text before the arrow instead of reading
    // an absent value.
    if (event.isMove())
        return Text::shownPart(event.fromColumnName().value_or(QString())) + QStringLiteral(" \u2192 ") + to;
    return QStringLiteral("Created in ") + to;
}

void TicketHistorySection::refresh(const ModelChange* change, bool)
{
    const Ticket* ticket = this->ticket();
    // A null change asks for a full refresh; any other rebuilds the rows only when ticket events
    // are involved.
    if (!ticket || (change && !change->involves<TicketEvent>()))
        return;
    const UserCalendar calendar = UserCalendar::current();
    std::vector<ActivityRowsModel::Row> rows;
    const std::vector<TicketEvent*> events = ticket->sortedEvents();
    rows.reserve(events.size());
    for (const TicketEvent* event : events)
        rows.push_back({eventText(*event), abbreviatedDateTimeText(event->at(), calendar)});
    m_rows->setRows(std::move(rows));
}
