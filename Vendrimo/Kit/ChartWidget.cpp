#include "Kit/ChartWidget.h"

#include <QPainter>

ChartWidget::ChartWidget(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChartWidget::setChart(ChartKit::Chart chart)
{
    m_chart = std::move(chart);
    update();
}

ChartKit::ChartLayout ChartWidget::chartLayout() const
{
    return ChartKit::layoutChart(m_chart, QRectF(rect()), this);
}

void ChartWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ChartKit::drawChart(painter, m_chart, chartLayout());
}
