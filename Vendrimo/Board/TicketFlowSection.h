#pragma once

#include "Board/TicketEditorSection.h"

#include <QString>

#include <optional>

class QLabel;
class QFormLayout;

// "Flow": when the ticket was created, started and completed, and its cycle
// time once it has both a start and a completion. Read only: the dates are
// set by the flow rules when the card moves.
class TicketFlowSection : public TicketEditorSection {
    Q_OBJECT
public:
    explicit TicketFlowSection(TicketDetailView& editor);

    void refresh(const ModelChange* change, bool rewriteFocused) override;

    // "1.5 days": the days between start and completion with one decimal, as
    // printf's "%.1f" rounds; negative when the completion lies before the start.
    static QString cycleTimeText(double days);

    QLabel* createdLabel() const { return m_created; }
    QLabel* startedLabel() const { return m_started; }
    QLabel* completedLabel() const { return m_completed; }
    // Null while the ticket lacks a start or a completion.
    QLabel* cycleTimeLabel() const;

private:
    QFormLayout* m_form;
    QLabel* m_created;
    QLabel* m_started;
    QLabel* m_completed;
    QLabel* m_cycleTime;
};
