#pragma once

#include "Forecast/FlowSeries.h"
#include "Kit/Clock.h"
#include "Kit/WrappingLabel.h"

#include <QUuid>
#include <QWidget>

#include <array>
#include <cstdint>

class ChartWidget;
class ModelContext;
class Project;
class QAbstractButton;
class QLabel;
class QScrollArea;
class Tile;
struct ModelChange;

// The Flow tab of a project: how work moves through the board over the last
// 8, 12 or 26 UTC weeks ending today. Four tiles (throughput, median and 85th
// percentile cycle time, work in progress) over four charts (weekly
// throughput, cycle times, the age of work in progress, cumulative flow).
//
// It only reads. The figures come from one pass over the project's
// non-archived tickets, made when the tab opens, when the range changes and
// when a change of the project is saved; painting and scrolling reuse it.
// Today is read from the clock it is given.
class FlowView : public QWidget {
    Q_OBJECT
public:
    static constexpr std::array<int64_t, 3> ranges = {8, 12, 26};

    FlowView(ModelContext& context, Project& project, Clock clock = Clock(), QWidget* parent = nullptr);
    ~FlowView() override;

    int64_t weeks() const { return m_series.weeks; }
    // The range picker's action: one of `ranges`.
    void setWeeks(int64_t weeks);
    const FlowSeries& series() const { return m_series; }
    // How many passes over the tickets were made so far.
    int passes() const { return m_passes; }

    // The parts a user sees, for whoever drives the view.
    QAbstractButton* rangeButton(int64_t weeks) const;
    const std::array<Tile*, 4>& tiles() const { return m_tiles; }
    ChartWidget* throughputChart() const { return m_throughput; }
    ChartWidget* cycleChart() const { return m_cycle; }
    WrappingLabel* cycleEmptyText() const { return m_cycleEmpty; }
    ChartWidget* ageChart() const { return m_age; }
    WrappingLabel* ageEmptyText() const { return m_ageEmpty; }
    ChartWidget* flowChart() const { return m_flow; }
    QScrollArea* scrollArea() const { return m_scroll; }

private:
    QWidget* makeHeader();
    void recompute();
    void showSeries();
    void modelChanged(const ModelChange& change);

    ModelContext& m_context;
    QUuid m_projectID;
    Clock m_clock;
    FlowSeries m_series;
    int m_passes = 0;

    QScrollArea* m_scroll = nullptr;
    std::array<QAbstractButton*, 3> m_rangeButtons{};
    std::array<Tile*, 4> m_tiles{};
    ChartWidget* m_throughput = nullptr;
    ChartWidget* m_cycle = nullptr;
    WrappingLabel* m_cycleEmpty = nullptr;
    ChartWidget* m_age = nullptr;
    WrappingLabel* m_ageEmpty = nullptr;
    ChartWidget* m_flow = nullptr;
};
