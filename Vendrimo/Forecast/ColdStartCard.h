#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "ThroughputHistory.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The user's estimate of tickets finished per week, for the weeks before the
// project existed. Shows what the project uses; asks the tab to apply a typed
// estimate or to go back to the default.
class ColdStartCard : public QWidget {
    Q_OBJECT
public:
    explicit ColdStartCard(QWidget* parent = nullptr);

    // "Weeks before this project existed use your estimate of 7.5 tickets per
    // week." or "… use the default of 5 tickets per week."
    static QString summary(ProvenanceTier tier, const std::optional<double>& lambda);
    // Shows what the project now uses.
    void showProject(ProvenanceTier tier, const std::optional<double>& lambda);

    // The estimate as typed: every "," read as "."; no trimming.
    std::optional<double> estimate() const;
    void clearEstimate();

    QLabel* summaryLabel() const { return m_summary; }
    QLineEdit* estimateField() const { return m_field; }
    QPushButton* useButton() const { return m_use; }
    QPushButton* resetButton() const { return m_reset; }

signals:
    void applyRequested(double weeklyThroughput);
    void resetRequested();

private:
    QLabel* m_summary;
    QLineEdit* m_field;
    QPushButton* m_use;
    QPushButton* m_reset;
};
