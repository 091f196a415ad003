#pragma once

#include "Kit/WrappingLabel.h"

#include <QUuid>
#include <QWidget>

class CapsuleLabel;
class Iteration;
class QLabel;
class QProgressBar;
struct UserCalendar;

// One iteration in the sidebar of the Iterations tab: its name and state,
// its days, and how far it has come (done of its tickets while open, finished
// of committed once closed). The row copies what it shows.
class IterationRow : public QWidget {
    Q_OBJECT
public:
    IterationRow(const Iteration& iteration, const UserCalendar& calendar, QWidget* parent = nullptr);

    const QUuid& iterationID() const { return m_iterationID; }
    QLabel* nameLabel() const { return m_name; }
    CapsuleLabel* stateBadge() const { return m_state; }
    WrappingLabel* dateRangeLabel() const { return m_dateRange; }
    QLabel* progressLabel() const { return m_progressText; }
    // Null for a closed iteration.
    QProgressBar* progressBar() const;

private:
    QUuid m_iterationID;
    QLabel* m_name = nullptr;
    CapsuleLabel* m_state = nullptr;
    WrappingLabel* m_dateRange = nullptr;
    QLabel* m_progressText = nullptr;
    QProgressBar* m_progress = nullptr;
};
