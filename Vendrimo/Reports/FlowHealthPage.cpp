#include "Reports/FlowHealthPage.h"

#include "Kit/ReportColours.h"
#include "Kit/ReportCursor.h"
#include "Kit/ReportText.h"
#include "Model/IntegerText.h"
#include "NumberText.h"
#include "Reports/ReportCycleChart.h"
#include "Reports/ReportThroughputChart.h"

#include <QPainter>

namespace {

constexpr double sectionSpacing = 12;
constexpr double stackSpacing = 4;
constexpr double throughputHeight = 150;
constexpr double cycleHeight = 170;

QColor trendColour(ThroughputTrend trend)
{
    switch (trend) {
    case ThroughputTrend::up: return ReportColours::green();
    case ThroughputTrend::level: return ReportColours::blue();
    case ThroughputTrend::down: return ReportColours::orange();
    }
    return ReportColours::blue();
}

} // namespace

FlowHealthPage::FlowHealthPage(FlowHealth health, std::vector<WeekThroughput> weeks, std::vector<CycleTimePoint> cycle,
                               Instant since, Instant generated)
    : m_health(std::move(health))
    , m_weeks(std::move(weeks))
    , m_cycle(std::move(cycle))
    , m_since(since)
    , m_generated(generated)
{
}

double FlowHealthPage::averageThroughput(const std::vector<WeekThroughput>& weeks)
{
    if (weeks.empty())
        return 0;
    int64_t total = 0;
    for (const WeekThroughput& week : weeks)
        total += week.count;
    return double(total) / double(weeks.size());
}

std::vector<StatTile> FlowHealthPage::tiles() const
{
    const auto dayValue = [this](double CycleTimeSummary::*field) {
        return m_health.cycle ? ReportText::days((*m_health.cycle).*field) : QStringLiteral("\u2013");
    };
    return {
        {QStringLiteral("THROUGHPUT"), QString::fromStdString(NumberText::fixed(m_health.recentThroughput, 1)),
         QStringLiteral("per week, ") + label(m_health.trend).toLower(), trendColour(m_health.trend)},
        {QStringLiteral("MEDIAN CYCLE TIME"), dayValue(&CycleTimeSummary::p50), QStringLiteral("P50"),
         ReportColours::green()},
        {QStringLiteral("85% FINISH WITHIN"), dayValue(&CycleTimeSummary::p85), QStringLiteral("P85"),
         ReportColours::orange()},
        {QStringLiteral("IN PROGRESS"), integerText(m_health.inProgress),
         integerText(m_health.ageingOverP85) + QStringLiteral(" too old"),
         m_health.ageingOverP85 >= 1 ? ReportColours::red() : ReportColours::indigo()},
    };
}

QString FlowHealthPage::noCycleText() { return QStringLiteral("No tickets finished in the last 12 weeks."); }

double FlowHealthPage::heightFor(double width) const { return layOut(nullptr, QRectF(0, 0, width, 0)); }

void FlowHealthPage::paint(QPainter& painter, const QRectF& rect) const { layOut(&painter, rect); }

double FlowHealthPage::layOut(QPainter* painter, const QRectF& rect) const
{
    ReportCursor cursor(painter, rect);
    cursor.tiles(tiles());
    cursor.advance(sectionSpacing);
    cursor.section(QStringLiteral("What the numbers say"));
    for (qsizetype i = 0; i < m_health.notes.size(); ++i) {
        cursor.advance(i == 0 ? sectionSpacing : stackSpacing);
        const QString& note = m_health.notes[i];
        cursor.bullet(ReportCursor::bodyFont(), ReportColours::ink(), note);
    }
    cursor.advance(sectionSpacing);
    cursor.section(QStringLiteral("Throughput, last 12 weeks (dashed: average)"));
    cursor.advance(sectionSpacing);
    if (painter)
        ReportThroughputChart(m_weeks, averageThroughput(m_weeks))
            .paint(*painter, QRectF(cursor.left(), cursor.y(), cursor.width(), throughputHeight));
    cursor.advance(throughputHeight);
    cursor.advance(sectionSpacing);
    cursor.section(QStringLiteral("Cycle time, days from start to finish"));
    cursor.advance(sectionSpacing);
    if (m_cycle.empty()) {
        cursor.line(ReportCursor::bodyFont(), ReportColours::secondary(), noCycleText());
    } else {
        if (painter)
            ReportCycleChart(m_cycle, m_health.cycle, m_since, m_generated)
                .paint(*painter, QRectF(cursor.left(), cursor.y(), cursor.width(), cycleHeight));
        cursor.advance(cycleHeight);
    }
    return cursor.used();
}
