#pragma once

#include "Kit/ChartKit.h"

#include <QWidget>

#include <optional>

// A chart on screen: the whole widget is the chart's rectangle.
class ChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit ChartWidget(QWidget* parent = nullptr);

    void setChart(ChartKit::Chart chart);
    const ChartKit::Chart& chart() const { return m_chart; }
    // Where everything is drawn at the widget's present size; worked out
    // once per chart and size, so that scrolling and hovering only paint.
    const ChartKit::ChartLayout& chartLayout() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChartKit::Chart m_chart;
    mutable std::optional<ChartKit::ChartLayout> m_layout;
    mutable QSize m_layoutSize;
};
