/*
 * Keeps a chart and a layout computed on demand: setChart drops the layout, and the next paint or
 * chartLayout call works it out again.
 */
#include "Kit/ChartWidget.h"

#include <QPaintEvent>
#include <QPainter>

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChartWidget::setChart(ChartKit::Chart chart)
{
    m_chart = std::move(chart);
    if (!m_chart.textHalo.isValid())
        m_chart.textHalo = palette().color(QPalette::Window);
    m_layout.reset();
    update();
}

const ChartKit::ChartLayout& ChartWidget::chartLayout() const
{
    // Comparing sizes here makes a resize relayout without a handler of its own.
    if (!m_layout || m_layoutSize != size()) {
        m_layout = ChartKit::layoutChart(m_chart, QRectF(rect()), this);
        m_layoutSize = size();
    }
    return *m_layout;
}

void ChartWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRect(event->rect());
    ChartKit::drawChart(painter, m_chart, chartLayout());
}
