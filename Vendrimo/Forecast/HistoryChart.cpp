/*
 * Draws a forecast's weekly history as a titled bar chart, built once in the constructor by the
 * static chart(), which needs no widget of its own.
 */
#include "Forecast/HistoryChart.h"

#include "Forecast/OutcomeSeries.h"
#include "Kit/Appearance.h"
#include "Kit/ChartWidget.h"
#include "Kit/ViewHelpers.h"

#include <QLabel>
#include <QVBoxLayout>

HistoryChart::HistoryChart(const std::vector<PeriodCount>& history, QWidget* parent)
    : QWidget(parent), m_chart(new ChartWidget)
{
    auto* title = new QLabel(QStringLiteral("Weekly throughput used"));
    QFont titleFont = fontFor(TextStyle::subheadline);
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    m_chart->setChart(chart(history));
    m_chart->setFixedHeight(150);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(title);
    layout->addWidget(m_chart);
}

ChartKit::Chart HistoryChart::chart(const std::vector<PeriodCount>& history)
{
    ChartKit::Chart chart;
    chart.font = fontFor(TextStyle::caption);
    chart.textColour = secondaryTextColour();
    chart.y.desiredTicks = 4;
    std::vector<CivilDate> ends;
    for (const PeriodCount& period : history)
        ends.push_back(period.window.end);
    // Bars are placed by index, not by date, so ends and bars must both follow the order of
    // history: three weeks give bars at 0, 1 and 2, each matching its own end day.
    ChartKit::setDayBands(chart.x, ends);
    for (std::size_t i = 0; i < history.size(); ++i) {
        chart.bars.push_back(
            {double(i), double(history[i].count), 0, colourOf(sourceColour(history[i].provenance)), {}});
    }
    // The legend lists these tiers whether or not a bar uses them, so it is the same even for an
    // empty history.
    for (ProvenanceTier tier : {ProvenanceTier::actual, ProvenanceTier::userEstimated, ProvenanceTier::systemDefault,
                                ProvenanceTier::carriedForward})
        chart.legend.push_back({sourceLabel(tier), colourOf(sourceColour(tier))});
    return chart;
}
