/*
 * Lays out tiles, written notes and two charts, and spreads them over several pages when they do
 * not fit on one. A page is a copy of the full data with flags for the head and the charts and a
 * range of notes. pages() tries out such copies with heightFor() and keeps those that fit.
 * Measuring and drawing both go through layOut(), so the split is decided by the same steps that
 * later paint the page.
 */
#include "Reports/FlowHealthPage.h"

#include "Kit/ReportColours.h"
#include "Kit/ReportCursor.h"
#include "Kit/ReportText.h"
#include "Model/IntegerText.h"
#include "Reports/ReportCycleChart.h"
#include "Reports/ReportThroughputChart.h"

#include <QPainter>

#include "NumberText.h"

namespace {

constexpr double sectionSpacing = 12;
constexpr double stackSpacing = 4;
constexpr double throughputHeight = 150;
constexpr double cycleHeight = 170;

// The return after the switch gives a value outside the enum the colour of a level trend.
QColor trendColour(ThroughputTrend trend)
{
    switch (trend) {
    case ThroughputTrend::up:
        return ReportColours::green();
    case ThroughputTrend::level:
        return ReportColours::blue();
    case ThroughputTrend::down:
        return ReportColours::orange();
    }
    return ReportColours::blue();
}

} // namespace

// The number of notes is read from m_health and not from `health`, which has been moved from by
// then. This needs m_health to be declared before m_notesTo in the class, as members are
// initialised in that order.
FlowHealthPage::FlowHealthPage(FlowHealth health, std::vector<WeekThroughput> weeks, std::vector<CycleTimePoint> cycle,
                               Instant since, Instant generated)
    : m_health(std::move(health)),
      m_weeks(std::move(weeks)),
      m_cycle(std::move(cycle)),
      m_since(since),
      m_generated(generated),
      m_notesTo(m_health.notes.size())
{
}

// Copies the whole page, then narrows it. The fields are set in the body because a delegating
// constructor can have no other initialisers. The notes shown run from notesFrom up to but not
// including notesTo.
FlowHealthPage::FlowHealthPage(const FlowHealthPage& whole, bool head, qsizetype notesFrom, qsizetype notesTo,
                               bool charts)
    : FlowHealthPage(whole)
{
    m_head = head;
    m_notesFrom = notesFrom;
    m_notesTo = notesTo;
    m_charts = charts;
}

std::vector<std::shared_ptr<FlowHealthPage>> FlowHealthPage::pages(const FlowHealthPage& whole, double width,
                                                                   double room)
{
    std::vector<std::shared_ptr<FlowHealthPage>> pages;
    const auto fits = [&](const FlowHealthPage& page) { return page.heightFor(width) <= room; };
    if (fits(whole)) {
        pages.push_back(std::make_shared<FlowHealthPage>(whole));
        return pages;
    }
    const auto make = [&](bool head, qsizetype from, qsizetype to, bool charts) {
        return std::shared_ptr<FlowHealthPage>(new FlowHealthPage(whole, head, from, to, charts));
    };
    // Notes are added one by one; a page closes when the next does not fit,
    // unless it holds no note yet (a note always goes somewhere).
    const qsizetype count = whole.m_health.notes.size();
    bool head = true;
    qsizetype from = 0;
    qsizetype to = 0;
    while (to < count) {
        // The second condition accepts a note that is too tall even for a page of its own, so the
        // loop always ends. If not even one note fits below the tiles, the head gets a page alone
        // and the note starts the next one.
        if (fits(FlowHealthPage(whole, head, from, to + 1, false)) || (to == from && !head)) {
            ++to;
            continue;
        }
        // With three notes of which two fit below the head, this closes a page with notes 0 and 1,
        // and the next page starts at note 2.
        pages.push_back(make(head, from, to, false));
        head = false;
        from = to;
    }
    // The charts join the last notes if there is room. Otherwise they get a page of their own,
    // whose range from `to` to `to` holds no notes; the two charts are never separated.
    if (fits(FlowHealthPage(whole, head, from, to, true))) {
        pages.push_back(make(head, from, to, true));
    } else {
        pages.push_back(make(head, from, to, false));
        pages.push_back(make(false, to, to, true));
    }
    return pages;
}

double FlowHealthPage::averageThroughput(const std::vector<WeekThroughput>& weeks)
{
    // No weeks give 0 instead of a division by zero; counts of 3, 5 and 4 give 4.
    if (weeks.empty())
        return 0;
    int64_t total = 0;
    for (const WeekThroughput& week : weeks)
        total += week.count;
    return double(total) / double(weeks.size());
}

std::vector<StatTile> FlowHealthPage::tiles() const
{
    // Takes a pointer to the field so that both percentile tiles share the check for a missing
    // summary, which shows as a dash.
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
        {QStringLiteral("IN PROGRESS"), plainIntegerText(m_health.inProgress),
         plainIntegerText(m_health.ageingOverP85) + QStringLiteral(" too old"),
         m_health.ageingOverP85 >= 1 ? ReportColours::red() : ReportColours::indigo()},
    };
}

QString FlowHealthPage::noCycleText() { return QStringLiteral("No tickets finished in the last 12 weeks."); }

double FlowHealthPage::heightFor(double width) const { return layOut(nullptr, QRectF(0, 0, width, 0)); }

void FlowHealthPage::paint(QPainter& painter, const QRectF& rect) const { layOut(&painter, rect); }

// The cursor must move by the same amounts with a null painter, since heightFor() and through it
// the page split depend on the result.
double FlowHealthPage::layOut(QPainter* painter, const QRectF& rect) const
{
    ReportCursor cursor(painter, rect);
    if (m_head) {
        cursor.tiles(tiles());
        cursor.advance(sectionSpacing);
        cursor.section(QStringLiteral("What the numbers say"));
    }
    for (qsizetype i = m_notesFrom; i < m_notesTo; ++i) {
        // The first note gets 12 points below the section heading, or none when it opens a page
        // without a head; later notes get 4.
        if (i > m_notesFrom || m_head)
            cursor.advance(i == m_notesFrom ? sectionSpacing : stackSpacing);
        cursor.bullet(ReportCursor::bodyFont(), ReportColours::ink(), m_health.notes[i]);
    }
    if (!m_charts)
        return cursor.used();
    // A page with charts alone starts at the very top, without a gap.
    if (cursor.used() > 0)
        cursor.advance(sectionSpacing);
    cursor.section(QStringLiteral("Throughput, last 12 weeks (dashed: average)"));
    cursor.advance(sectionSpacing);
    if (painter)
        ReportThroughputChart(m_weeks, averageThroughput(m_weeks))
            .paint(*painter, QRectF(cursor.left(), cursor.y(), cursor.width(), throughputHeight));
    // The chart is drawn at the cursor without moving it, so its height is added here in both
    // passes.
    cursor.advance(throughputHeight);
    cursor.advance(sectionSpacing);
    cursor.section(QStringLiteral("Cycle time, days from start to finish"));
    cursor.advance(sectionSpacing);
    // Without finished tickets one line of text takes the place of the chart, and the page is
    // measured with that line, not with the 170 points.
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
