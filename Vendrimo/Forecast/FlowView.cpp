/*
 * Builds a scrolling column of a header, four tiles and four boxed charts, then fills it from a
 * FlowSeries value. The constructor, setWeeks() and a refresh seen by modelChanged() all lead to
 * recompute(). That looks the project up by its ID, replaces m_series and calls showSeries(),
 * which pushes the figures into widgets the constructor made once. m_series also holds the chosen
 * range, so its weeks must be set before a pass and carry over from one pass to the next.
 */
#include "Forecast/FlowView.h"

#include "Forecast/FlowCharts.h"
#include "Forecast/FlowMetricsSnapshot.h"
#include "Forecast/Tile.h"
#include "Kit/Appearance.h"
#include "Kit/ChartWidget.h"
#include "Kit/ColumnScrollArea.h"
#include "Kit/FormParts.h"
#include "Kit/ProjectChange.h"
#include "Kit/ReportText.h"
#include "Kit/ResultParts.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "NumberText.h"

namespace {

constexpr int columnWidth = 980;
constexpr int padding = 20;
const QString noValue = QStringLiteral("–");

ChartWidget* chartWidget(const QString& name, int height)
{
    auto* chart = new ChartWidget;
    chart->setObjectName(name);
    chart->setFixedHeight(height);
    return chart;
}

} // namespace

FlowView::FlowView(ModelContext& context, Project& project, Clock clock, QWidget* parent)
    : QWidget(parent), m_context(context), m_projectID(project.id()), m_clock(std::move(clock))
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("flowColumn"));
    auto* stack = new QVBoxLayout(column);
    stack->setSpacing(20);
    stack->addWidget(makeHeader());

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    // The order fixes what each index of m_tiles means: showSeries() sets values by index, so
    // moving a title here means moving its value there.
    const QString titles[] = {QStringLiteral("Throughput"), QStringLiteral("Median cycle time"),
                              QStringLiteral("85% finish within"), QStringLiteral("In progress")};
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        m_tiles[i] = new Tile(titles[i]);
        tiles->addWidget(m_tiles[i], 1);
    }
    stack->addLayout(tiles);

    m_throughput = chartWidget(QStringLiteral("throughputChart"), 200);
    stack->addWidget(ResultParts::groupBox(QStringLiteral("Throughput"), m_throughput));

    auto* cycle = new QWidget;
    auto* cycleLayout = new QVBoxLayout(cycle);
    cycleLayout->setContentsMargins(0, 0, 0, 0);
    m_cycleEmpty = secondaryLine(QStringLiteral("No tickets finished in this range."));
    m_cycle = chartWidget(QStringLiteral("cycleChart"), 240);
    // The line and the chart share the box, and showSeries() shows one of them at a time,
    // depending on whether there are points.
    cycleLayout->addWidget(m_cycleEmpty);
    cycleLayout->addWidget(m_cycle);
    stack->addWidget(ResultParts::groupBox(QStringLiteral("Cycle time"), cycle));

    auto* age = new QWidget;
    auto* ageLayout = new QVBoxLayout(age);
    ageLayout->setContentsMargins(0, 0, 0, 0);
    m_ageEmpty = secondaryLine(QStringLiteral("Nothing is in progress."));
    // Room for the minimum of three rows; the first recompute() replaces it with the height for
    // the real number of tickets.
    m_age = chartWidget(QStringLiteral("ageChart"), ageChartHeight(0));
    ageLayout->addWidget(m_ageEmpty);
    ageLayout->addWidget(m_age);
    stack->addWidget(ResultParts::groupBox(QStringLiteral("Work item age"), age));

    m_flow = chartWidget(QStringLiteral("flowChart"), 240);
    stack->addWidget(ResultParts::groupBox(QStringLiteral("Cumulative flow"), m_flow));

    QLabel* footnote = captionLabel(
        QStringLiteral("Archived tickets are left out of every chart. Weeks are UTC weeks ending today, the same "
                       "ones the forecast uses."));
    stack->addWidget(footnote);
    stack->addStretch(1);

    m_scroll = new ColumnScrollArea(column, columnWidth, padding);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    // Connecting and the first pass come last, because showSeries() uses the tiles, labels and
    // charts without checking for null.
    connect(&m_context, &ModelContext::changed, this, &FlowView::modelChanged);
    recompute();
}

FlowView::~FlowView() = default;

QWidget* FlowView::makeHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel* title = pageTitle(QStringLiteral("Flow metrics"));
    row->addWidget(title);
    row->addStretch(1);

    auto* group = new QButtonGroup(header);
    auto* range = new QHBoxLayout;
    range->setSpacing(0);
    // Button i stands for ranges[i], and rangeButton() relies on that pairing. m_rangeButtons has
    // a fixed size of three, so a further range needs a larger array too.
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const auto side = i == 0                   ? SegmentSide::first
                          : i + 1 == ranges.size() ? SegmentSide::last
                                                   : SegmentSide::middle;
        QPushButton* button = segment(plainIntegerText(ranges[i]) + QStringLiteral(" weeks"), side);
        button->setAccessibleName(QStringLiteral("Range"));
        group->addButton(button);
        range->addWidget(button);
        m_rangeButtons[i] = button;
        const int64_t weeks = ranges[i];
        // clicked follows a user's click and not setChecked(), so setWeeks() can check a button
        // without being called again.
        connect(button, &QPushButton::clicked, this, [this, weeks] { setWeeks(weeks); });
    }
    // Index 1 is 12 weeks, the value a new FlowSeries starts with. The two must stay in step, or
    // the picker would show another range than the first pass uses.
    m_rangeButtons[1]->setChecked(true);
    row->addLayout(range);
    return header;
}

// Gives null for a number that is not in `ranges`, which setWeeks() uses as its test for a valid
// range.
QAbstractButton* FlowView::rangeButton(int64_t weeks) const
{
    for (std::size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i] == weeks)
            return m_rangeButtons[i];
    return nullptr;
}

void FlowView::setWeeks(int64_t weeks)
{
    QAbstractButton* button = rangeButton(weeks);
    // An unknown range or the current one costs no pass and leaves the picker as it is.
    if (!button || weeks == m_series.weeks)
        return;
    button->setChecked(true);
    // Stored first because recompute() reads the range from here.
    m_series.weeks = weeks;
    recompute();
}

void FlowView::modelChanged(const ModelChange& change)
{
    if (projectChange(change, m_projectID) == ProjectChange::refresh)
        recompute();
}

void FlowView::recompute()
{
    // Looked up anew on each pass, since only the ID is kept. If the project is not found, the
    // last figures stay on screen and m_passes does not count up.
    const Project* project = m_context.object<Project>(m_projectID);
    if (!project)
        return;
    m_series = FlowSeries::compute(flowTickets(*project), m_series.weeks, m_clock.now());
    ++m_passes;
    showSeries();
}

void FlowView::showSeries()
{
    const FlowSeries& s = m_series;
    m_tiles[0]->setValue(QString::fromStdString(NumberText::fixed(s.averageThroughput, 1)),
                         QStringLiteral("tickets per week"));
    m_tiles[1]->setValue(s.summary ? ReportText::days(s.summary->p50) : noValue, QStringLiteral("P50"));
    m_tiles[2]->setValue(s.summary ? ReportText::days(s.summary->p85) : noValue, QStringLiteral("P85 cycle time"));
    // The ages come oldest first, so the front one is the oldest; it is read only when the list is
    // not empty.
    m_tiles[3]->setValue(plainIntegerText(int64_t(s.ages.size())),
                         s.ages.empty() ? QStringLiteral("nothing started")
                                        : QStringLiteral("oldest ") + ReportText::days(s.ages.front().ageDays));

    m_throughput->setChart(FlowCharts::throughput(s));
    m_cycleEmpty->setVisible(s.cycleTimes.empty());
    m_cycle->setVisible(!s.cycleTimes.empty());
    m_cycle->setChart(FlowCharts::cycleTime(s));
    m_ageEmpty->setVisible(s.ages.empty());
    m_age->setVisible(!s.ages.empty());
    // The chart grows with its rows, so its height must follow each new series; the other charts
    // keep the height they were made with.
    m_age->setFixedHeight(ageChartHeight(s.ages.size()));
    m_age->setChart(FlowCharts::workItemAge(s));
    m_flow->setChart(FlowCharts::cumulativeFlow(s));
}
