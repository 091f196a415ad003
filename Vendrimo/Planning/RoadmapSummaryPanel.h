#pragma once

#include "Planning/RoadmapSummary.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class ElidedNamesLabel;
class QLabel;
class QVBoxLayout;
class WrappingLabel;

// The panel under the roadmap's toolbar: the forecast's verdict (or its
// error, in orange), the chain that finishes last, the epics at risk, what
// the forecast rests on, and the epics planned to start before an epic they
// wait for is due. Hidden, with its divider, when there is nothing to say.
class RoadmapSummaryPanel : public QWidget {
    Q_OBJECT
public:
    explicit RoadmapSummaryPanel(QWidget* parent = nullptr);

    void setSummary(const RoadmapSummary& summary);
    const RoadmapSummary& summary() const { return m_summary; }

    // Every line as shown, top to bottom, its names whole; the verdict's
    // texts joined by spaces.
    QStringList shownLines() const;
    // The lines that name epics, each cut to a line or two.
    ElidedNamesLabel* chainLabel() const { return m_chain; }
    ElidedNamesLabel* atRiskLabel() const { return m_atRisk; }
    const std::vector<ElidedNamesLabel*>& conflictLabels() const { return m_conflictLabels; }

private:
    RoadmapSummary m_summary;
    QWidget* m_verdictRow = nullptr;
    WrappingLabel* m_doneBy = nullptr;
    WrappingLabel* m_otherLevels = nullptr;
    WrappingLabel* m_error = nullptr;
    WrappingLabel* m_nothingOpen = nullptr;
    ElidedNamesLabel* m_chain = nullptr;
    ElidedNamesLabel* m_atRisk = nullptr;
    WrappingLabel* m_basis = nullptr;
    QVBoxLayout* m_conflictList = nullptr;
    std::vector<QWidget*> m_conflictRows;
    std::vector<ElidedNamesLabel*> m_conflictLabels;
};
