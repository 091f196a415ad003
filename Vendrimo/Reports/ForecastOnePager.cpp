/*
 * Lays out a one-page forecast summary from top to bottom: progress, headline date, level tiles,
 * narrative, chance of meeting the agreed date, curve and reading note. A running y carries the
 * position from block to block, and optional blocks add their gap only when they appear. A missing
 * forecast or an empty backlog ends the page early with a single line below the progress bar.
 * Measuring runs the same layout without a painter, so every height has to be added outside the
 * drawing branches.
 */
#include "Reports/ForecastOnePager.h"

#include "Kit/ProgressBar.h"
#include "Kit/ReportColours.h"
#include "Kit/ReportText.h"
#include "Kit/StatTile.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"
#include "Reports/ReportCurveChart.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "NumberText.h"

namespace {

constexpr double sectionSpacing = 14;
constexpr double blockSpacing = 4;
constexpr double barHeight = 8;
constexpr double headlinePadding = 14;
constexpr double headlineRadius = 8;
constexpr double tileSpacing = 8;
constexpr double bulletSpacing = 6;
constexpr double chartHeight = 230;

QFont bodyFont() { return ReportText::font(10); }

const QString bullet = QStringLiteral("\u2022");

} // namespace

// The levels and colours belong together by position: the first colour is for the first level, and
// so on.
ForecastOnePager::ForecastOnePager(std::optional<WhenForecast> forecast, std::optional<ForecastHistoryPoint> previous,
                                   ProjectSummary summary, std::vector<int64_t> levels, std::vector<QColor> colours)
    : m_forecast(std::move(forecast)),
      m_previous(std::move(previous)),
      m_summary(summary),
      m_levels(std::move(levels)),
      m_colours(std::move(colours))
{
}

double ForecastOnePager::progressShare(const ProjectSummary& summary)
{
    // A project without tickets counts as 0 done, which avoids dividing by zero.
    return summary.total == 0 ? 0 : double(summary.done) / double(summary.total);
}

QString ForecastOnePager::progressText(const ProjectSummary& summary)
{
    // Rounded half away from zero, so 5 of 8 tickets, 62.5%, read as 63%. The bar is drawn from
    // the unrounded share.
    const double percent = NumberText::roundHalfAwayFromZero(progressShare(summary) * 100);
    return plainIntegerText(summary.done) + QStringLiteral(" of ") + plainIntegerText(summary.total)
           + QStringLiteral(" tickets done (") + plainIntegerText(int64_t(percent)) + QStringLiteral("%)");
}

QString ForecastOnePager::remainingText(int64_t backlog)
{
    return QStringLiteral("for the remaining ") + plainIntegerText(backlog)
           + (backlog == 1 ? QStringLiteral(" ticket") : QStringLiteral(" tickets"));
}

QString ForecastOnePager::method(const WhenForecast& forecast)
{
    QString text =
        QStringLiteral("How to read this. The forecast replays the team's real weekly output ")
        + QLocale().toString(qlonglong(forecast.iterations))
        + QStringLiteral(" times against the work that remains. \"85% likely\" means the work was finished by that "
                         "date in 85 of every 100 simulated futures. The dates are estimates, not promises, and move "
                         "as work is finished or added.");
    // The extra sentence appears only when part of the history is not actual output: 4 actual
    // periods in a history of 12 give "4 of the 12 weekly counts". When the two are equal the text
    // ends above.
    const int64_t actual = forecast.actualPeriods();
    const auto weeks = int64_t(forecast.history.size());
    if (actual < weeks)
        text += u' ' + plainIntegerText(actual) + QStringLiteral(" of the ") + plainIntegerText(weeks)
                + QStringLiteral(" weekly counts used are finished work; the rest are estimates because the project is "
                                 "still young.");
    return text;
}

// Both limits belong to the better colour: 85 is green and 50 is orange. The unrounded value is
// compared, so 84.9 is still orange.
QColor ForecastOnePager::chanceColour(double confidencePct)
{
    if (confidencePct >= 85)
        return ReportColours::green();
    if (confidencePct >= 50)
        return ReportColours::orange();
    return ReportColours::red();
}

QString ForecastOnePager::chanceText(double confidencePct)
{
    return plainIntegerText(int64_t(NumberText::roundHalfAwayFromZero(confidencePct))) + u'%';
}

QString ForecastOnePager::noForecastText() { return QStringLiteral("A forecast could not be produced."); }

QString ForecastOnePager::nothingRemainsText()
{
    return QStringLiteral("Nothing remains: all of the planned work is done.");
}

std::vector<ForecastOnePager::LevelTile> ForecastOnePager::levelTiles() const
{
    std::vector<LevelTile> tiles;
    if (!m_forecast)
        return tiles;
    for (size_t i = 0; i < m_levels.size(); ++i) {
        // Levels the forecast has no date for are skipped, so there can be fewer tiles than
        // levels.
        const auto found = m_forecast->dates.find(m_levels[i]);
        if (found == m_forecast->dates.end())
            continue;
        tiles.push_back({plainIntegerText(m_levels[i]) + QStringLiteral("% LIKELY BY"), displayShort(found->second),
                         plainIntegerText(found->second.year),
                         i < m_colours.size() ? m_colours[i] : ReportColours::gray()});
    }
    return tiles;
}

bool ForecastOnePager::showsHeadline() const
{
    // layOut() relies on the second condition: it reads the 85% date with at(), which throws when
    // the entry is missing.
    return m_forecast && m_forecast->dates.contains(85) && !m_forecast->inconclusive;
}

QStringList ForecastOnePager::narrative() const
{
    return m_forecast ? ForecastNarrative::lines(*m_forecast, m_previous) : QStringList();
}

double ForecastOnePager::heightFor(double width) const { return layOut(nullptr, QRectF(0, 0, width, 0)); }

void ForecastOnePager::paint(QPainter& painter, const QRectF& rect) const { layOut(&painter, rect); }

double ForecastOnePager::layOut(QPainter* painter, const QRectF& rect) const
{
    const double left = rect.left();
    const double width = rect.width();
    double y = rect.top();
    // The gap goes before a block, not after it, so a block that is left out leaves no gap and the
    // page does not end in one.
    const auto section = [&] { y += sectionSpacing; };

    // Progress: the title and the count on one row, the bar below.
    {
        const QFont title = ReportText::font(12, true);
        const double row = ReportText::lineHeight(title);
        if (painter) {
            ReportText::drawLine(*painter, QRectF(left, y, width, 0), title, ReportColours::ink(),
                                 QStringLiteral("Progress"));
            const QFont body = bodyFont();
            ReportText::drawLine(*painter, QRectF(left, y + (row - ReportText::lineHeight(body)) / 2, width, 0), body,
                                 ReportColours::ink(), progressText(m_summary), Qt::AlignRight);
        }
        // The row is as high as the title's line, since the count shares it.
        y += row + blockSpacing;
        if (painter)
            ProgressBar{progressShare(m_summary), ReportColours::green()}.paint(*painter,
                                                                                QRectF(left, y, width, barHeight));
        y += barHeight;
    }

    if (!m_forecast) {
        section();
        if (painter)
            ReportText::drawLine(*painter, QRectF(left, y, width, 0), bodyFont(), ReportColours::secondary(),
                                 noForecastText());
        // y still stands at the top of the text here, so the line's height is added in the result;
        // the same holds for the finished case below.
        return y + ReportText::lineHeight(bodyFont()) - rect.top();
    }
    // Bound only after the check above, because an empty optional must not be dereferenced.
    const WhenForecast& forecast = *m_forecast;
    if (forecast.backlog == 0) {
        section();
        const QFont font = ReportText::font(14, true);
        if (painter)
            ReportText::drawLine(*painter, QRectF(left, y, width, 0), font, ReportColours::ink(), nothingRemainsText());
        return y + ReportText::lineHeight(font) - rect.top();
    }

    if (showsHeadline()) {
        section();
        const QFont caption = ReportText::font(11);
        const QFont date = ReportText::font(30, true);
        // Has to add up to the steps the painting branch takes: three lines, the gap between each
        // two, and the padding above and below. The box is filled first, so the text lies on top
        // of it.
        const double height = headlinePadding + ReportText::lineHeight(caption) + blockSpacing
                              + ReportText::lineHeight(date) + blockSpacing + ReportText::lineHeight(caption)
                              + headlinePadding;
        if (painter) {
            QPainterPath box;
            box.addRoundedRect(QRectF(left, y, width, height), headlineRadius, headlineRadius);
            painter->fillPath(box, ReportColours::tinted(ReportColours::blue(), 0.08));
            const double inner = width - 2 * headlinePadding;
            double line = y + headlinePadding;
            ReportText::drawLine(*painter, QRectF(left + headlinePadding, line, inner, 0), caption,
                                 ReportColours::secondary(), QStringLiteral("85% likely to be finished by"));
            line += ReportText::lineHeight(caption) + blockSpacing;
            ReportText::drawLine(*painter, QRectF(left + headlinePadding, line, inner, 0), date, ReportColours::blue(),
                                 displayText(forecast.dates.at(85)));
            line += ReportText::lineHeight(date) + blockSpacing;
            ReportText::drawLine(*painter, QRectF(left + headlinePadding, line, inner, 0), caption,
                                 ReportColours::secondary(), remainingText(forecast.backlog));
        }
        y += height;
    }

    const std::vector<LevelTile> tiles = levelTiles();
    if (!tiles.empty()) {
        section();
        if (painter) {
            std::vector<StatTile> stats;
            for (const LevelTile& tile : tiles)
                stats.push_back({tile.title, tile.value, tile.detail, tile.colour});
            StatTile::paintRow(*painter, QRectF(left, y, width, StatTile::height()), stats, tileSpacing);
        }
        y += StatTile::height();
    }

    const QStringList lines = narrative();
    if (!lines.isEmpty()) {
        section();
        const QFont body = bodyFont();
        // Room for the bullet and its gap. The text is measured and drawn at the width that is
        // left, so that its wrapped lines stay beside the bullet and match the height added to y.
        const double indent = ReportText::width(body, bullet) + bulletSpacing;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Between lines only, as section() has already made the gap above the first.
            if (i > 0)
                y += blockSpacing;
            const double height = ReportText::wrappedHeight(body, lines[i], width - indent);
            if (painter) {
                ReportText::drawLine(*painter, QRectF(left, y, indent, 0), body, ReportColours::ink(), bullet);
                ReportText::drawWrapped(*painter, QRectF(left + indent, y, width - indent, height), body,
                                        ReportColours::ink(), lines[i]);
            }
            y += height;
        }
    }

    // Needs both the agreed date and its chance; with only one of them the block and its gap are
    // left out.
    if (forecast.commitment && forecast.commitmentConfidencePct) {
        section();
        const double chance = *forecast.commitmentConfidencePct;
        const QFont label = ReportText::font(11, true);
        if (painter) {
            const QString percent = chanceText(chance);
            const double percentWidth = ReportText::width(label, percent);
            // The label stops 8 before the percentage that shares its row: a width of 500 and a
            // percentage 30 wide leave 462. The lower bound of 0 keeps a narrow page from giving a
            // negative width.
            ReportText::drawLine(*painter, QRectF(left, y, std::max(0.0, width - percentWidth - 8), 0), label,
                                 ReportColours::ink(),
                                 QStringLiteral("Chance of finishing by ") + displayText(*forecast.commitment));
            ReportText::drawLine(*painter, QRectF(left, y, width, 0), label, ReportColours::ink(), percent,
                                 Qt::AlignRight);
        }
        y += ReportText::lineHeight(label) + blockSpacing;
        if (painter)
            ProgressBar{chance / 100, chanceColour(chance)}.paint(*painter, QRectF(left, y, width, barHeight));
        y += barHeight;
    }

    section();
    if (painter)
        ReportCurveChart{forecast}.paint(*painter, QRectF(left, y, width, chartHeight));
    // The curve's height is fixed, so it adds the same room whatever the forecast holds.
    y += chartHeight;

    section();
    const QFont note = ReportText::font(8);
    // One string serves both the measuring and the drawing, since the note's length, and so its
    // wrapped height, changes with the forecast.
    const QString text = method(forecast);
    const double height = ReportText::wrappedHeight(note, text, width);
    if (painter)
        ReportText::drawWrapped(*painter, QRectF(left, y, width, height), note, ReportColours::secondary(), text);
    y += height;
    // The result is a height counted from the top of the rect, not a position on the page.
    return y - rect.top();
}
