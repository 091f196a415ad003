/*
 * Turns the logged forecasts into movement sentences, a line chart and a table, and stacks them
 * down a page with the legend at its foot. The points are expected oldest first: the sentences,
 * the table and the agreed date's rule take the back of the list as the newest. Runs are placed by
 * the UTC midnight of their local day and forecast dates by local noon, so the two axes turn
 * values back into days differently. Measuring and painting share layOut(), which draws its chart
 * only when given a painter.
 */
#include "Reports/ForecastHistoryPage.h"

#include "Kit/DayText.h"
#include "Kit/ReportColours.h"
#include "Kit/ReportCursor.h"
#include "Kit/ReportText.h"
#include "Kit/ViewHelpers.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "NumberText.h"

namespace {

constexpr double sectionSpacing = 14;
constexpr double stackSpacing = 4;
constexpr double chartHeight = 230;
// Added above and below the text, so a row is 6 higher than its line.
constexpr double rowPadding = 3;

// The count of tickets left widens its cell where it needs more.
const std::vector<ReportColumn> tableColumns = {{0, Qt::AlignLeft},   {66, Qt::AlignRight},       {66, Qt::AlignRight},
                                                {66, Qt::AlignRight}, {36, Qt::AlignRight, true}, {78, Qt::AlignRight}};

constexpr double secondsPerDay = 86'400;

// The whole UTC day where a date axis ticks that the calendar names `day`.
double tickOf(CivilDate day, const UserCalendar& calendar)
{
    // The day's own UTC midnight is tried first. At five hours behind UTC, midnight of 3 Sep is
    // still 19:00 on 2 Sep, so the next candidate, midnight of 4 Sep, is the one that the calendar
    // calls 3 Sep.
    const double midnight = utcMidnight(day).secondsSince1970;
    for (double candidate : {midnight, midnight + secondsPerDay, midnight - secondsPerDay})
        if (civilDateLocal(Instant(candidate), calendar) == day)
            return candidate;
    // No candidate fell on the day, so its plain UTC midnight is used.
    return midnight;
}

// The span of an axis whose marks lie from `from` to `to`, with room at both
// ends, so that a dot at the end of a line is drawn whole. A day wide at
// least, centred, so that marks of one day stand clear of the axis' ends
// without reaching the next day's tick.
std::pair<double, double> spanAround(double from, double to)
{
    // Marks 16 days apart get 9 days on each side of the middle, 18 in all, which leaves one day
    // free at both ends. A single mark has no width of its own and gets half a day on each side.
    const double middle = (from + to) / 2;
    const double half = std::max((to - from) * 9 / 16, secondsPerDay / 2);
    return {middle - half, middle + half};
}

// The span of the date axis whose marks lie from `lo` to `hi`, on the days
// `first` to `last`: those days' ticks within it, so that dates of one day
// tick that day.
std::pair<double, double> spanOfDays(double lo, double hi, CivilDate first, CivilDate last,
                                     const UserCalendar& calendar)
{
    // Only widens the span. At five hours behind UTC, noon of 3 Sep is 17:00 UTC while its tick
    // lies at 00:00 UTC on 4 Sep, so the upper end moves out to that tick.
    return spanAround(std::min(lo, tickOf(first, calendar)), std::max(hi, tickOf(last, calendar)));
}

// Where a run stands along the run axis: the day it was logged in the
// user's calendar, as that day's UTC midnight, so that runs of one day share
// its place whatever the hour and the axis names each by its UTC day.
double runDayValue(Instant runAt, const UserCalendar& calendar)
{
    return utcMidnight(civilDateLocal(runAt, calendar)).secondsSince1970;
}

// Undoes runDayValue(), which is why it reads the value in UTC: in a calendar behind UTC the same
// midnight would name the day before.
QDate dayOfRunValue(double value)
{
    const CivilDate day = civilDateUTC(Instant(value));
    return QDate(int(day.year), int(day.month), int(day.day));
}

// Expects the level texts that lines() builds, percent sign included. Any other text gets the
// colour of the 95% level.
QColor levelColour(const QString& level)
{
    if (level == QLatin1String("50%"))
        return ReportColours::green();
    if (level == QLatin1String("85%"))
        return ReportColours::orange();
    return ReportColours::red();
}

} // namespace

ForecastHistoryPage::ForecastHistoryPage(std::vector<ForecastHistoryPoint> points, UserCalendar calendar)
    : m_points(std::move(points)), m_calendar(std::move(calendar))
{
}

std::vector<HistoryLine> ForecastHistoryPage::lines() const
{
    std::vector<HistoryLine> lines;
    lines.reserve(m_points.size() * 3);
    for (const ForecastHistoryPoint& point : m_points) {
        const QString id = point.id.toString(QUuid::WithoutBraces).toUpper();
        // The texts built from these have to equal the ones chart() compares with, or a level's
        // line stays without points.
        const std::pair<const char*, CivilDate> levels[] = {{"50", point.p50}, {"85", point.p85}, {"95", point.p95}};
        for (const auto& [level, day] : levels)
            lines.push_back({QLatin1String(level) + u'-' + id, QLatin1String(level) + u'%', point.runAt,
                             localNoon(day, m_calendar)});
    }
    return lines;
}

// The sign picks the word and the size is printed without it: -1 ends in "earlier by 1 day." and
// 12 in "later by 12 days."
QString ForecastHistoryPage::sentence(const QString& opening, int64_t days)
{
    if (days == 0)
        return opening + QStringLiteral(", the 85% date has not moved.");
    const int64_t size = days < 0 ? -days : days;
    return opening + QStringLiteral(", the 85% date has moved ")
           + (days > 0 ? QStringLiteral("later") : QStringLiteral("earlier")) + QStringLiteral(" by ")
           + plainIntegerText(size) + (size == 1 ? QStringLiteral(" day.") : QStringLiteral(" days."));
}

QStringList ForecastHistoryPage::movement() const
{
    // Also keeps the index size() - 2 below from wrapping around. With exactly two points the
    // first and the previous forecast are the same one, so both sentences report the same
    // movement.
    if (m_points.size() < 2)
        return {};
    const ForecastHistoryPoint& first = m_points.front();
    const ForecastHistoryPoint& previous = m_points[m_points.size() - 2];
    const ForecastHistoryPoint& last = m_points.back();
    return {sentence(QStringLiteral("Since the first forecast (") + displayText(first.asOf) + u')',
                     daysSince(last.p85, first.p85)),
            sentence(QStringLiteral("Since the previous forecast (") + displayText(previous.asOf) + u')',
                     daysSince(last.p85, previous.p85))};
}

// The confidence is looked at only when there is a commitment, and is rounded half away from zero:
// 72.5 reads as 73%.
QString ForecastHistoryPage::agreed(const ForecastHistoryPoint& point)
{
    if (!point.commitment)
        return QStringLiteral("\u2014");
    QString text = displayShort(*point.commitment);
    if (point.confidencePct)
        text += QStringLiteral(", ")
                + plainIntegerText(int64_t(NumberText::roundHalfAwayFromZero(*point.confidencePct))) + u'%';
    return text;
}

std::optional<QString> ForecastHistoryPage::olderText() const
{
    // Signed on purpose: 3 points give -7 and so no text, where an unsigned difference would wrap
    // to a huge count. 12 points give 2.
    const auto hidden = int64_t(m_points.size()) - tableRows;
    if (hidden < 1)
        return std::nullopt;
    return plainIntegerText(hidden)
           + (hidden == 1 ? QStringLiteral(" older forecast") : QStringLiteral(" older forecasts"))
           + QStringLiteral(" not shown");
}

std::vector<QStringList> ForecastHistoryPage::tableTexts() const
{
    std::vector<QStringList> rows;
    const auto shown = std::min<size_t>(m_points.size(), size_t(tableRows));
    for (size_t i = 0; i < shown; ++i) {
        // Counts back from the end. With 12 points the rows take the indices 11 down to 2, and the
        // two oldest are left out.
        const ForecastHistoryPoint& point = m_points[m_points.size() - 1 - i];
        // The order of the cells has to match tableColumns and the header texts in layOut().
        rows.push_back({displayText(point.asOf), displayShort(point.p50), displayShort(point.p85),
                        displayShort(point.p95), plainIntegerText(point.backlog), agreed(point)});
    }
    return rows;
}

QString ForecastHistoryPage::emptyText()
{
    return QStringLiteral("No forecasts have been logged yet. Save a forecast in the Forecast tab each time you "
                          "update the plan, and its history appears here.");
}

QString ForecastHistoryPage::singleText()
{
    return QStringLiteral("Only one forecast has been logged, so there is no movement to show yet. The chart "
                          "appears after the second one.");
}

QString ForecastHistoryPage::legend()
{
    return QStringLiteral("Each line is the date the forecast gave at that confidence level, on the day the forecast "
                          "was run. Lines that stay level mean a stable plan; lines that climb mean the dates are "
                          "slipping.");
}

ChartKit::Chart ForecastHistoryPage::chart() const
{
    ChartKit::Chart chart;
    chart.font = ReportText::font(8);
    chart.textColour = ReportColours::secondary();
    chart.gridColour = ReportColours::divider();
    // Copied so that the lambdas own their calendar and the chart can outlive the page.
    const UserCalendar calendar = m_calendar;
    for (ChartKit::Scale* scale : {&chart.x, &chart.y}) {
        scale->kind = ChartKit::ScaleKind::date;
        scale->desiredTicks = 6;
        scale->day = [calendar](double value) { return calendar.dayOf(Instant(value)); };
        scale->dayText = [](QDate day, bool withYear) { return axisDayText(day, withYear); };
    }
    // Runs stand at their days' UTC midnights, where the axis' whole-day
    // ticks fall, so a run late in the evening stands over its own day.
    chart.x.day = dayOfRunValue;
    chart.x.title = QStringLiteral("Forecast run");
    chart.y.title = QStringLiteral("Date");

    const std::vector<HistoryLine> all = lines();
    // Without points both axes keep their default domain; the searches below would return end
    // iterators, which must not be dereferenced.
    if (!m_points.empty()) {
        std::vector<double> runDays;
        for (const ForecastHistoryPoint& point : m_points)
            runDays.push_back(runDayValue(point.runAt, m_calendar));
        // Searches for the extremes instead of taking the ends of the list, so the span holds even
        // when the run days are not in order.
        const auto [firstRun, lastRun] = std::minmax_element(runDays.begin(), runDays.end());
        chart.x.domain = spanAround(*firstRun, *lastRun);
        std::vector<CivilDate> days;
        for (const ForecastHistoryPoint& point : m_points)
            days.insert(days.end(), {point.p50, point.p85, point.p95});
        // The newest forecast's agreed date is drawn as a rule below, so it has to count towards
        // the span or the rule could fall outside it.
        if (m_points.back().commitment)
            days.push_back(*m_points.back().commitment);
        const auto [first, last] = std::minmax_element(days.begin(), days.end());
        chart.y.domain = spanOfDays(localNoon(*first, m_calendar).secondsSince1970,
                                    localNoon(*last, m_calendar).secondsSince1970, *first, *last, m_calendar);
    }
    // One pass over the lines for each level, so a series takes its points in the order of the
    // logged forecasts.
    for (const QString& level : {QStringLiteral("50%"), QStringLiteral("85%"), QStringLiteral("95%")}) {
        ChartKit::Series series;
        series.colour = levelColour(level);
        series.lineWidth = 2;
        for (const HistoryLine& line : all) {
            if (line.level != level)
                continue;
            // Two runs of one day share their x, so their dots stand one above the other.
            const QPointF at(runDayValue(line.runAt, m_calendar), line.date.secondsSince1970);
            series.points.push_back(at);
            chart.points.push_back({at, series.colour, 30});
        }
        chart.series.push_back(std::move(series));
        chart.legend.push_back({level, levelColour(level)});
    }
    // Agreed dates of older forecasts are not drawn. The rule takes noon of its day, as the
    // plotted dates do, so a forecast for the agreed day lies exactly on it.
    if (!m_points.empty() && m_points.back().commitment) {
        ChartKit::RuleMark rule;
        rule.direction = ChartKit::RuleDirection::horizontal;
        rule.value = localNoon(*m_points.back().commitment, m_calendar).secondsSince1970;
        rule.colour = ReportColours::gray();
        rule.width = 1;
        rule.dashes = {4, 3};
        rule.annotation =
            ChartKit::Annotation{{{QStringLiteral("Agreed date"), ReportText::font(8), ReportColours::secondary()}},
                                 ChartKit::AnnotationPlace::topTrailing,
                                 2};
        chart.rules.push_back(std::move(rule));
        // Makes room above the plot for the label, which sits on top of the rule and may be near
        // the upper edge.
        chart.topPadding = ReportText::lineHeight(ReportText::font(8)) + 2;
    }
    return chart;
}

double ForecastHistoryPage::heightFor(double width) const { return layOut(nullptr, QRectF(0, 0, width, 0)); }

void ForecastHistoryPage::paint(QPainter& painter, const QRectF& rect) const { layOut(&painter, rect); }

// Each step moves the cursor whether or not there is a painter. A change of height made only in
// the painting branch would make the measured height wrong.
double ForecastHistoryPage::layOut(QPainter* painter, const QRectF& rect) const
{
    ReportCursor cursor(painter, rect);
    const QColor ink = ReportColours::ink();
    const QColor dim = ReportColours::secondary();
    // Without points the sentences, chart and table are all left out, but the legend still
    // follows.
    if (m_points.empty()) {
        cursor.wrapped(ReportCursor::bodyFont(), dim, emptyText());
    } else {
        const QStringList sentences = movement();
        if (!sentences.isEmpty()) {
            cursor.section(QStringLiteral("How the 85% date has moved"));
            for (const QString& text : sentences) {
                cursor.advance(stackSpacing);
                cursor.wrapped(ReportCursor::bodyFont(), ink, text);
            }
            cursor.advance(sectionSpacing);
        }
        // One point gives no movement sentences, so the page then opens with this text; the table
        // still lists the point.
        if (m_points.size() == 1) {
            cursor.wrapped(ReportCursor::bodyFont(), dim, singleText());
        } else {
            if (painter)
                ChartKit::drawChart(*painter, chart(), QRectF(cursor.left(), cursor.y(), cursor.width(), chartHeight));
            cursor.advance(chartHeight);
        }
        cursor.advance(sectionSpacing);

        cursor.section(QStringLiteral("Logged forecasts"));
        cursor.advance(stackSpacing);
        // The cells are gathered before the header is drawn, because the column widths are fitted
        // to them and the header and rows share those widths.
        std::vector<std::vector<ReportCell>> rows;
        for (const QStringList& texts : tableTexts()) {
            std::vector<ReportCell> cells;
            for (const QString& text : texts)
                cells.push_back({text, ReportCursor::bodyFont(), ink});
            rows.push_back(std::move(cells));
        }
        const std::vector<ReportColumn> columns = ReportCursor::fitted(tableColumns, rows);
        cursor.header(columns, {QStringLiteral("Forecast of"), QStringLiteral("50%"), QStringLiteral("85%"),
                                QStringLiteral("95%"), QStringLiteral("Left"), QStringLiteral("Agreed date")});
        cursor.divider();
        const double rowHeight = ReportCursor::lineHeight(ReportCursor::bodyFont()) + 2 * rowPadding;
        for (const std::vector<ReportCell>& cells : rows) {
            cursor.row(columns, cells, rowHeight);
            cursor.divider();
        }
        if (const auto older = olderText()) {
            cursor.advance(stackSpacing);
            cursor.line(ReportCursor::smallFont(), dim, *older);
        }
    }
    cursor.advance(sectionSpacing);
    // Read before the foot is drawn: used() covers the content so far, and the legend's height is
    // added for the full page width.
    const double height = cursor.used() + ReportCursor::footHeight(legend(), rect.width());
    cursor.foot(legend());
    return height;
}
