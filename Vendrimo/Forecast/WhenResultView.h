#pragma once

#include "Forecast/ForecastInput.h"
#include "Forecast/OutcomeSeries.h"
#include "Kit/ChartKit.h"

#include <QWidget>

#include <vector>

class ChartWidget;
class CommitmentLine;
class HistoryChart;
class LevelCard;
class QAbstractButton;
class QLabel;
class WrappingLabel;

// The answer to "When will it be done?": a card per confidence level with its
// day, the chance of the commitment, the what-if note, a warning when some
// runs never finished, the chart of when the simulated runs finished (bars or
// a smoothed curve, with dashed lines at P50, P85 and P95) and the weekly
// throughput it rests on. Reads its result and changes nothing.
class WhenResultView : public QWidget {
    Q_OBJECT
public:
    explicit WhenResultView(const WhenForecast& result, QWidget* parent = nullptr);

    const WhenForecast& result() const { return m_result; }

    // The outcome chart of a result: bars of the weekly points or the smoothed
    // curve, on weeks labelled with the days they end on.
    static ChartKit::Chart outcomeChart(const WhenForecast& result, bool curve);

    bool showsCurve() const { return m_showCurve; }
    void setShowsCurve(bool curve);

    // What is shown, for whoever drives the view.
    QString statusText() const; // empty without a status line
    std::vector<LevelCard*> levelCards() const { return m_cards; }
    CommitmentLine* commitmentLine() const { return m_commitment; }
    QString whatIfNoteText() const;                               // empty without a note
    ChartWidget* outcomeChartWidget() const { return m_outcome; } // null without a histogram
    QAbstractButton* styleButton(bool curve) const { return curve ? m_curveButton : m_barsButton; }
    HistoryChart* historyChart() const { return m_history; }
    QString provenanceText() const;

private:
    WhenForecast m_result;
    bool m_showCurve = true;
    WrappingLabel* m_status = nullptr;
    std::vector<LevelCard*> m_cards;
    CommitmentLine* m_commitment = nullptr;
    WrappingLabel* m_whatIf = nullptr;
    ChartWidget* m_outcome = nullptr;
    QAbstractButton* m_barsButton = nullptr;
    QAbstractButton* m_curveButton = nullptr;
    HistoryChart* m_history = nullptr;
    WrappingLabel* m_provenance = nullptr;
};
