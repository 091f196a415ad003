#pragma once

#include "Forecast/ForecastInput.h"

#include <QWidget>

#include <vector>

class CommitmentLine;
class HistoryChart;
class LevelCard;
class QLabel;
class WrappingLabel;

// The answer to "How many by a date?": the target and its whole weeks, a card
// per confidence level with the tickets at least finished by then, the chance
// of finishing all of them, the what-if note and the weekly throughput used.
class ByDateResultView : public QWidget {
    Q_OBJECT
public:
    explicit ByDateResultView(const ByDateForecast& result, QWidget* parent = nullptr);

    const ByDateForecast& result() const { return m_result; }

    QString headingText() const;
    std::vector<LevelCard*> levelCards() const { return m_cards; }
    CommitmentLine* commitmentLine() const { return m_commitment; }
    QString whatIfNoteText() const; // empty without a note
    HistoryChart* historyChart() const { return m_history; }
    QString provenanceText() const;

private:
    ByDateForecast m_result;
    WrappingLabel* m_heading = nullptr;
    std::vector<LevelCard*> m_cards;
    CommitmentLine* m_commitment = nullptr;
    WrappingLabel* m_whatIf = nullptr;
    HistoryChart* m_history = nullptr;
    WrappingLabel* m_provenance = nullptr;
};
