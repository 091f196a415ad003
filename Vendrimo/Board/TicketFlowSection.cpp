/*
 * Fills a read-only form with a ticket's created, started and completed times and, when there is
 * one, its cycle time. The constructor builds the four rows once; refresh() rewrites their texts
 * from the current ticket and shows or hides the last row. cycleTimeLabel() reads that visibility
 * back, so the form itself holds the only record of whether a cycle time is on show.
 */
#include "Board/TicketFlowSection.h"

#include "Board/TicketDetailView.h"
#include "Kit/DayText.h"
#include "Model/Models.h"

#include <QFormLayout>
#include <QLabel>

#include "NumberText.h"

namespace {

QLabel* valueLabel(const QString& name)
{
    // Made without a parent: addRow() puts the label into the form, and the section then owns it.
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

TicketFlowSection::TicketFlowSection(TicketDetailView& editor) : TicketEditorSection(editor, QStringLiteral("Flow"))
{
    setObjectName(QStringLiteral("flowSection"));
    m_form = new QFormLayout(this);
    m_form->setContentsMargins(12, 14, 12, 12);
    m_form->setVerticalSpacing(6);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_created = valueLabel(QStringLiteral("created"));
    m_started = valueLabel(QStringLiteral("started"));
    m_completed = valueLabel(QStringLiteral("completed"));
    m_cycleTime = valueLabel(QStringLiteral("cycleTime"));
    m_form->addRow(QStringLiteral("Created"), m_created);
    m_form->addRow(QStringLiteral("Started"), m_started);
    m_form->addRow(QStringLiteral("Completed"), m_completed);
    m_form->addRow(QStringLiteral("Cycle time"), m_cycleTime);
}

QString TicketFlowSection::cycleTimeText(double days)
{
    return QString::fromStdString(NumberText::fixed(days, 1)) + QStringLiteral(" days");
}

// Rewrites all the values whatever the change was; without a ticket the former texts stay.
void TicketFlowSection::refresh(const ModelChange*, bool)
{
    const Ticket* ticket = this->ticket();
    if (!ticket)
        return;
    // Taken once, so that the three dates are written by the same settings.
    const UserCalendar calendar = UserCalendar::current();
    m_created->setText(abbreviatedDateTimeText(ticket->createdAt(), calendar));
    m_started->setText(ticket->startedAt() ? abbreviatedDateTimeText(*ticket->startedAt(), calendar)
                                           : QStringLiteral("Not started"));
    m_completed->setText(ticket->completedAt() ? abbreviatedDateTimeText(*ticket->completedAt(), calendar)
                                               : QStringLiteral("Not completed"));
    const std::optional<double> days = ticket->flow().cycleTimeDays();
    // Hides the caption together with the value, which setVisible() on the label alone would not
    // do.
    m_form->setRowVisible(m_cycleTime, days.has_value());
    m_cycleTime->setText(days ? cycleTimeText(*days) : QString());
}

QLabel* TicketFlowSection::cycleTimeLabel() const { return m_form->isRowVisible(m_cycleTime) ? m_cycleTime : nullptr; }
