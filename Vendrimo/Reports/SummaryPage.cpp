/*
 * Composes the forecast summary as one page: ticket counts, the question of when the rest will be
 * done, and then as much of an answer as the data allows. The text and tile methods turn the
 * stored data into wording, and layOut places their results. heightFor and paint both go through
 * layOut, so each early return and optional block affects the measured height and the painted page
 * alike.
 */
#include "Reports/SummaryPage.h"

#include "Kit/ReportColours.h"
#include "Kit/ReportCursor.h"
#include "Kit/ReportText.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"
#include "Reports/ReportCurveChart.h"

#include <QLocale>
#include <QPainter>

#include "NumberText.h"

namespace {

constexpr double sectionSpacing = 14;
constexpr double curveHeight = 260;

} // namespace

SummaryPage::SummaryPage(ReportData data, std::vector<int64_t> levels, std::vector<QColor> colours)
    : m_data(std::move(data)), m_levels(std::move(levels)), m_colours(std::move(colours))
{
}

// Tickets in progress count in two tiles: 12 not started and 5 in progress give 17 remaining and 5
// in progress. question() uses the same sum, so the two must change together.
std::vector<StatTile> SummaryPage::countTiles() const
{
    const ProjectSummary& s = m_data.summary;
    const QString tickets = QStringLiteral("tickets");
    return {
        {QStringLiteral("REMAINING"), plainIntegerText(s.notStarted + s.inProgress), tickets, ReportColours::blue()},
        {QStringLiteral("IN PROGRESS"), plainIntegerText(s.inProgress), tickets, ReportColours::indigo()},
        {QStringLiteral("DONE"), plainIntegerText(s.done), QStringLiteral("of ") + plainIntegerText(s.total),
         ReportColours::green()},
        {QStringLiteral("BLOCKED"), plainIntegerText(s.blocked), QStringLiteral("open tickets"),
         s.blocked >= 1 ? ReportColours::red() : ReportColours::gray()},
        {QStringLiteral("OVERDUE"), plainIntegerText(s.overdue), QStringLiteral("open tickets"),
         s.overdue >= 1 ? ReportColours::orange() : ReportColours::gray()},
    };
}

QString SummaryPage::question() const
{
    return QStringLiteral("When will the remaining ")
           + plainIntegerText(m_data.summary.notStarted + m_data.summary.inProgress)
           + QStringLiteral(" tickets be done?");
}

std::vector<StatTile> SummaryPage::levelTiles() const
{
    std::vector<StatTile> tiles;
    if (!m_data.forecast)
        return tiles;
    // A level without a date in the forecast gets no tile. The index still follows the levels, so
    // colours do not shift: if the second of three levels is skipped, the third keeps the third
    // colour.
    for (size_t i = 0; i < m_levels.size(); ++i) {
        const auto found = m_data.forecast->dates.find(m_levels[i]);
        if (found == m_data.forecast->dates.end())
            continue;
        tiles.push_back({plainIntegerText(m_levels[i]) + QStringLiteral("% LIKELY BY"), displayText(found->second),
                         QString(), i < m_colours.size() ? m_colours[i] : ReportColours::gray()});
    }
    return tiles;
}

std::optional<QString> SummaryPage::commitmentText() const
{
    if (!m_data.forecast || !m_data.forecast->commitment || !m_data.forecast->commitmentConfidencePct)
        return std::nullopt;
    // Rounded before the cast, which alone would cut the fraction: 72.6 reads as 73%, not 72%.
    return QStringLiteral("Commitment ") + displayText(*m_data.forecast->commitment) + QStringLiteral(": ")
           + plainIntegerText(int64_t(NumberText::roundHalfAwayFromZero(*m_data.forecast->commitmentConfidencePct)))
           + QStringLiteral("% chance of finishing by then.");
}

// The second figure is the length of the whole history and the first the part that is finished
// work: 6 actual periods in a history of 8 read "6 of 8 weekly counts".
QString SummaryPage::methodText(const WhenForecast& forecast)
{
    return QStringLiteral("Based on ") + QLocale().toString(qlonglong(forecast.iterations))
           + QStringLiteral(" simulations. ") + plainIntegerText(forecast.actualPeriods()) + QStringLiteral(" of ")
           + plainIntegerText(int64_t(forecast.history.size()))
           + QStringLiteral(" weekly counts are finished work; the rest are cold-start estimate.");
}

QString SummaryPage::noForecastText() { return QStringLiteral("No forecast could be produced."); }

QString SummaryPage::nothingRemainsText() { return QStringLiteral("Nothing remains, so the work is already done."); }

QString SummaryPage::inconclusiveText()
{
    return QStringLiteral("Some simulations never finished within ten years; the history has too little throughput "
                          "to be reliable.");
}

double SummaryPage::heightFor(double width) const { return layOut(nullptr, QRectF(0, 0, width, 0)); }

void SummaryPage::paint(QPainter& painter, const QRectF& rect) const { layOut(&painter, rect); }

double SummaryPage::layOut(QPainter* painter, const QRectF& rect) const
{
    ReportCursor cursor(painter, rect);
    cursor.tiles(countTiles());
    cursor.advance(sectionSpacing);
    cursor.section(question());
    cursor.advance(sectionSpacing);
    // Without a forecast the page ends here, and used() reports only the height reached so far.
    // Everything below may read the forecast without checking it again.
    if (!m_data.forecast) {
        cursor.line(ReportCursor::bodyFont(), ReportColours::secondary(), noForecastText());
        return cursor.used();
    }
    const WhenForecast& forecast = *m_data.forecast;
    if (forecast.backlog == 0) {
        cursor.line(ReportCursor::bodyFont(), ReportColours::ink(), nothingRemainsText());
        return cursor.used();
    }
    // The warning does not end the page; the tiles, commitment and chart still follow it.
    if (forecast.inconclusive) {
        cursor.wrapped(ReportCursor::bodyFont(), ReportColours::orange(), inconclusiveText());
        cursor.advance(sectionSpacing);
    }
    // May be empty even with a forecast, when no level has a date; the spacing is then left out
    // along with the tiles.
    const std::vector<StatTile> tiles = levelTiles();
    if (!tiles.empty()) {
        cursor.tiles(tiles);
        cursor.advance(sectionSpacing);
    }
    if (const auto commitment = commitmentText()) {
        cursor.line(ReportText::font(10, true), ReportColours::ink(), *commitment);
        cursor.advance(sectionSpacing);
    }
    if (painter)
        ReportCurveChart(forecast).paint(*painter, QRectF(cursor.left(), cursor.y(), cursor.width(), curveHeight));
    // The chart is drawn at the cursor's position without moving it, so its height is added here,
    // in the measuring pass as well. Otherwise the method text would land on the chart.
    cursor.advance(curveHeight);
    cursor.advance(sectionSpacing);
    cursor.wrapped(ReportCursor::smallFont(), ReportColours::secondary(), methodText(forecast));
    return cursor.used();
}
