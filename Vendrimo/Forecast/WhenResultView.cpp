/*
 * Lays out a forecast's answer once, in the constructor, from the parts that the result holds.
 * Blocks that lack data are left out and their member pointers stay null, which the text accessors
 * and setShowsCurve check for. After construction the chart style is what setShowsCurve changes:
 * the style buttons call it, and it has outcomeChart build the whole chart again from the stored
 * result. outcomeChart is static and works from its arguments alone, so a chart can also be made
 * without a view.
 */
#include "Forecast/WhenResultView.h"

#include "Forecast/CommitmentLine.h"
#include "Forecast/ForecastTexts.h"
#include "Forecast/HistoryChart.h"
#include "Forecast/LevelCard.h"
#include "Kit/Appearance.h"
#include "Kit/ChartWidget.h"
#include "Kit/DayText.h"
#include "Kit/FormParts.h"
#include "Kit/ResultParts.h"
#include "Kit/ViewHelpers.h"
#include "Kit/WrappingLabel.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The row comes back without a parent; the layout it is added to gives it one. The label is handed
// out through the reference because statusText later reads its text from m_status.
QWidget* statusLine(const QString& symbol, const QString& text, const QColor& colour, WrappingLabel*& label)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel;
    icon->setPixmap(symbolPixmap(symbol, colour, 16, row->devicePixelRatioF()));
    icon->setFixedSize(16, 16);
    label = new WrappingLabel(text);
    setTextColour(label, colour);
    // Aligned to the top, the icon stays beside the first line when the text wraps.
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

// The result is kept by value in m_result, since setShowsCurve needs it long after the caller's
// object may be gone.
WhenResultView::WhenResultView(const WhenForecast& result, QWidget* parent) : QWidget(parent), m_result(result)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    // An empty backlog takes precedence over an inconclusive result, so at most one status line
    // appears. With neither, m_status stays null and statusText is empty.
    if (result.backlog == 0) {
        layout->addWidget(statusLine(QStringLiteral("checkmark.circle"),
                                     QStringLiteral("Nothing remains, so the work is already done."),
                                     palette().color(QPalette::WindowText), m_status));
    } else if (result.inconclusive) {
        layout->addWidget(statusLine(QStringLiteral("exclamationmark.triangle"),
                                     QStringLiteral("Some simulations never finished within ten years. The history "
                                                    "has too little throughput to forecast reliably."),
                                     colourOf(NamedColour::orange), m_status));
    }

    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    // The index runs over the levels, not over the cards made, so a level keeps its colour even
    // when an earlier one has no date and is passed over.
    for (std::size_t i = 0; i < ResultParts::levels.size(); ++i) {
        const int64_t level = ResultParts::levels[i];
        const auto day = result.dates.find(level);
        if (day == result.dates.end())
            continue;
        auto* card = new LevelCard(plainIntegerText(level) + QStringLiteral("% likely by"), displayText(day->second),
                                   ForecastTexts::weeksText(result.asOf, day->second), ResultParts::levelColour(i));
        m_cards.push_back(card);
        cards->addWidget(card, 1);
    }
    if (!m_cards.empty())
        layout->addLayout(cards);

    // The line needs both the day and its confidence; with one missing, m_commitment stays null.
    if (result.commitment && result.commitmentConfidencePct) {
        m_commitment =
            new CommitmentLine(*result.commitment, *result.commitmentConfidencePct, QStringLiteral("finishing by"));
        layout->addWidget(m_commitment);
    }
    if (result.whatIfPercent != 0) {
        m_whatIf = captionLabel(ForecastTexts::whatIfNote(result.whatIfPercent));
        layout->addWidget(m_whatIf);
    }

    // Without a histogram the chart and both style buttons are never made, so m_outcome,
    // m_barsButton and m_curveButton are null together. setShowsCurve relies on this when it tests
    // just one of them.
    if (!result.histogram.empty()) {
        auto* block = new QVBoxLayout;
        block->setSpacing(6);
        auto* header = new QHBoxLayout;
        header->addWidget(headingLabel(QStringLiteral("When the simulations finished")), 1);
        auto* bars = segment(QStringLiteral("Bars"), SegmentSide::first);
        auto* curve = segment(QStringLiteral("Curve"), SegmentSide::last);
        bars->setToolTip(QStringLiteral("Style"));
        curve->setToolTip(QStringLiteral("Style"));
        // A button group is exclusive by default, so checking one style unchecks the other;
        // setShowsCurve depends on that.
        auto* group = new QButtonGroup(this);
        group->addButton(bars);
        group->addButton(curve);
        // Has to agree with the initial value of m_showCurve, which the first chart below is drawn
        // from.
        curve->setChecked(true);
        auto* style = new QHBoxLayout;
        style->setSpacing(0);
        style->addWidget(bars);
        style->addWidget(curve);
        header->addLayout(style);
        m_barsButton = bars;
        m_curveButton = curve;
        // The clicked signal is sent for the user's clicks and not by setChecked, so the
        // setChecked in setShowsCurve does not call back into it.
        connect(bars, &QPushButton::clicked, this, [this] { setShowsCurve(false); });
        connect(curve, &QPushButton::clicked, this, [this] { setShowsCurve(true); });
        block->addLayout(header);
        m_outcome = new ChartWidget;
        m_outcome->setObjectName(QStringLiteral("outcomeChart"));
        m_outcome->setFixedHeight(300);
        m_outcome->setChart(outcomeChart(result, m_showCurve));
        block->addWidget(m_outcome);
        layout->addLayout(block);
    }

    m_history = new HistoryChart(result.history);
    layout->addWidget(m_history);
    m_provenance = captionLabel(ForecastTexts::provenanceText(result.history));
    layout->addWidget(m_provenance);
}

// Without a chart the choice is merely remembered. Otherwise the button is checked here as well,
// so a call from code leaves the buttons and the chart in step.
void WhenResultView::setShowsCurve(bool curve)
{
    if (curve == m_showCurve)
        return;
    m_showCurve = curve;
    if (m_curveButton) {
        (curve ? m_curveButton : m_barsButton)->setChecked(true);
        m_outcome->setChart(outcomeChart(m_result, curve));
    }
}

ChartKit::Chart WhenResultView::outcomeChart(const WhenForecast& result, bool curve)
{
    ChartKit::Chart chart;
    chart.font = fontFor(TextStyle::caption);
    chart.textColour = secondaryTextColour();
    chart.topPadding = 34;
    const std::vector<WeekPoint> weekly = OutcomeSeries::weekly(result.histogram);
    // The axis runs from the first weekly point to the last: points from week 3 to week 9 give 3.0
    // to 9.0. An empty list has no front or back to read, so the domain is then left alone.
    if (!weekly.empty())
        chart.x.domain = std::pair(double(weekly.front().period), double(weekly.back().period));
    chart.x.desiredTicks = 8;
    const CivilDate asOf = result.asOf;
    // Captures a copy of the start day, because the chart keeps this function after the result
    // passed in may have gone.
    chart.x.day = [asOf](double weeks) { return dayAfterWeeks(asOf, weeks); };
    chart.y.title = QStringLiteral("Simulated trials");
    chart.y.wholeNumbers = true;

    if (curve) {
        ChartKit::Series series;
        // Smoothing changes the points drawn here, while the axis above keeps the range of the
        // unsmoothed weeks, so switching style does not shift it.
        for (const WeekPoint& point : OutcomeSeries::smoothed(weekly))
            series.points.emplace_back(double(point.period), point.count);
        series.colour = accentColour();
        series.lineWidth = 2.5;
        series.areaOpacity = 0.15;
        series.interpolation = ChartKit::Interpolation::smooth;
        chart.series.push_back(std::move(series));
    } else {
        for (const WeekPoint& point : weekly)
            chart.bars.push_back({double(point.period), point.count, 0, colourOf(bandColour(point.band)), {}});
        // The legend explains the band colours, which the bars alone use; the curve has a single
        // colour and gets none.
        for (HistogramBand band :
             {HistogramBand::p50, HistogramBand::p70, HistogramBand::p85, HistogramBand::p95, HistogramBand::tail})
            chart.legend.push_back({bandLabel(band), colourOf(bandColour(band))});
    }

    QFont levelFont = fontFor(TextStyle::caption);
    levelFont.setBold(true);
    const QFont dayFont = fontFor(TextStyle::caption2);
    const QColor ink(0x1F, 0x23, 0x28);
    // The marker lines are added for bars and curve alike. A marker whose level has no date keeps
    // its line and its name, such as P85, with an empty second line in place of the day.
    for (const LevelMarker& marker : OutcomeSeries::markers(result.periods)) {
        const auto day = result.dates.find(marker.level);
        ChartKit::Annotation annotation;
        annotation.lines = {{QStringLiteral("P") + plainIntegerText(marker.level), levelFont, ink},
                            {day != result.dates.end() ? displayShort(day->second) : QString(), dayFont, ink}};
        chart.rules.push_back(
            {ChartKit::RuleDirection::vertical, marker.period, colourOf(marker.colour), 1.5, {5, 4}, annotation});
    }
    return chart;
}

QString WhenResultView::statusText() const { return m_status ? m_status->text() : QString(); }
QString WhenResultView::whatIfNoteText() const { return m_whatIf ? m_whatIf->text() : QString(); }
// Needs no null check, unlike the two above, since the constructor makes this label for every
// result.
QString WhenResultView::provenanceText() const { return m_provenance->text(); }
