/*
 * Turns an accuracy report into one page: for each kind of forecast present a score strip, then a
 * table of single forecasts, and a note at the foot. The report is moved in at construction and
 * only read afterwards. whenCells() and byDateCells() make the text and colour of the table cells
 * without drawing, and table() sizes the columns to those texts before it draws them. heightFor()
 * and paint() both run layOut(), the first without a painter, so a change to the layout changes
 * the measured height with it.
 */
#include "Reports/AccuracyPage.h"

#include "Kit/ReportColours.h"
#include "Kit/ReportCursor.h"
#include "Kit/ReportText.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"

#include <QPainter>

#include <algorithm>

#include "NumberText.h"

namespace {

constexpr double sectionSpacing = 12;
constexpr double stackSpacing = 4;
constexpr double rowPadding = 3;

// Columns of counts widen where their numbers need more.
const std::vector<ReportColumn> whenColumns = {
    {72, Qt::AlignLeft}, {50, Qt::AlignRight, true}, {0, Qt::AlignRight}, {56, Qt::AlignRight}, {130, Qt::AlignRight}};
// The five entries follow the order of the header texts in layOut() and of the cells in
// byDateCells(), so a column is added or moved in all three places together.
const std::vector<ReportColumn> byDateColumns = {{72, Qt::AlignLeft},
                                                 {0, Qt::AlignLeft},
                                                 {130, Qt::AlignRight, true},
                                                 {56, Qt::AlignRight, true},
                                                 {70, Qt::AlignRight}};

QString noneFinishedText() { return QStringLiteral("No forecast has finished yet."); }
QString fewText() { return QStringLiteral("Fewer than five finished forecasts: too few for a firm conclusion."); }

// The padding counts twice: a line height of 14 gives rows of 14 + 2 * 3 = 20.
double rowHeight() { return ReportCursor::lineHeight(ReportCursor::bodyFont()) + 2 * rowPadding; }

// The days a table's forecasts were made on, with the year where the shown
// ones fall in more than one, so that forecasts a year apart never read as
// made on one day.
template <typename Outcome>
std::vector<QString> forecastDays(const std::vector<Outcome>& outcomes, size_t shown)
{
    // Comparing with the first outcome is enough: if two years differ, at least one of them
    // differs from the first. Days in 2023, 2023 and 2024 give the long form on all three rows.
    // The loop starts at 1, so with no rows outcomes[0] is not read.
    bool manyYears = false;
    for (size_t i = 1; i < shown; ++i)
        manyYears = manyYears || outcomes[i].asOf.year != outcomes[0].asOf.year;
    std::vector<QString> days;
    for (size_t i = 0; i < shown; ++i)
        days.push_back(manyYears ? displayText(outcomes[i].asOf) : displayShort(outcomes[i].asOf));
    return days;
}

// The total of the first row stands for all levels here. It decides between a plain line, tiles
// with a warning below them, and tiles alone.
void calibration(ReportCursor& cursor, const QString& title, const std::vector<CalibrationRow>& rows)
{
    cursor.section(title);
    cursor.advance(stackSpacing);
    // empty() is tested first because front() needs an element. Returning here skips only the
    // tiles: layOut() still draws the table, so forecasts whose work is open are listed.
    if (rows.empty() || rows.front().total == 0) {
        cursor.line(ReportCursor::bodyFont(), ReportColours::secondary(), noneFinishedText());
        return;
    }
    cursor.tiles(AccuracyPage::calibrationTiles(rows, QStringLiteral("forecast")));
    if (rows.front().total < 5) {
        cursor.advance(stackSpacing);
        cursor.line(ReportCursor::smallFont(), ReportColours::secondary(), fewText());
    }
}

// All rows are converted before anything is drawn, because fitted() is given every text to settle
// the widths. The header and the rows must use that same result, or they would not line up.
void table(ReportCursor& cursor, const std::vector<ReportColumn>& tableColumns, const std::vector<QString>& header,
           const std::vector<std::vector<AccuracyPage::Cell>>& rows)
{
    std::vector<std::vector<ReportCell>> texts;
    for (const auto& row : rows) {
        std::vector<ReportCell> cells;
        // The font set here is the one rowHeight() measures, so the two change together.
        for (const AccuracyPage::Cell& cell : row)
            cells.push_back({cell.text, ReportCursor::bodyFont(), cell.colour});
        texts.push_back(std::move(cells));
    }
    const std::vector<ReportColumn> columns = ReportCursor::fitted(tableColumns, texts);
    cursor.header(columns, header);
    cursor.advance(stackSpacing);
    cursor.divider();
    for (const std::vector<ReportCell>& cells : texts) {
        cursor.row(columns, cells, rowHeight());
        cursor.divider();
    }
}

} // namespace

AccuracyPage::AccuracyPage(AccuracyReport report) : m_report(std::move(report)) {}

// The added 0.5 makes the colour agree with the rounded rate on the tile: at level 85, a rate of
// 84.5 shows as 85% and is green, while 84.4 shows as 84% and is orange.
QColor AccuracyPage::calibrationColour(const CalibrationRow& row)
{
    return row.hitPct() + 0.5 >= double(row.level) ? ReportColours::green() : ReportColours::orange();
}

std::vector<StatTile> AccuracyPage::calibrationTiles(const std::vector<CalibrationRow>& rows, const QString& unit)
{
    std::vector<StatTile> tiles;
    for (const CalibrationRow& row : rows) {
        const auto rate = int64_t(NumberText::roundHalfAwayFromZero(row.hitPct()));
        // The unit is passed in the singular and gets an "s" for every total but 1, as in "1 of 1
        // forecast" and "0 of 6 forecasts".
        tiles.push_back({plainIntegerText(row.level) + QStringLiteral("% LEVEL"), plainIntegerText(rate) + u'%',
                         plainIntegerText(row.hits) + QStringLiteral(" of ") + plainIntegerText(row.total) + u' ' + unit
                             + (row.total == 1 ? QString() : QStringLiteral("s")),
                         calibrationColour(row)});
    }
    return tiles;
}

QColor AccuracyPage::verdictColour(const WhenVerdict& verdict)
{
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // later. The return after the switch covers a value that matches no case.
    switch (verdict.kind) {
    case WhenVerdict::Kind::withinP50:
    case WhenVerdict::Kind::withinP70:
        return ReportColours::green();
    case WhenVerdict::Kind::withinP85:
        return ReportColours::blue();
    case WhenVerdict::Kind::withinP95:
        return ReportColours::orange();
    case WhenVerdict::Kind::later:
    case WhenVerdict::Kind::pastP95:
        return ReportColours::red();
    case WhenVerdict::Kind::stillOpen:
        return ReportColours::gray();
    }
    return ReportColours::gray();
}

std::vector<std::vector<AccuracyPage::Cell>> AccuracyPage::whenCells() const
{
    const QColor ink = ReportColours::ink();
    std::vector<std::vector<Cell>> rows;
    // Rows are taken from the front of the list, so the newest forecasts must come first in the
    // report. With 12 outcomes the first 10 are shown.
    const auto shown = std::min<size_t>(m_report.whenOutcomes.size(), size_t(whenRows));
    // Only the shown rows decide whether the year appears; a forecast from another year that is
    // cut off does not change them.
    const std::vector<QString> days = forecastDays(m_report.whenOutcomes, shown);
    for (size_t i = 0; i < shown; ++i) {
        const WhenOutcome& outcome = m_report.whenOutcomes[i];
        // 12 open tickets with 3 added later read "12 (+3)"; with none added the text is just
        // "12".
        QString open = plainIntegerText(outcome.backlogThen);
        if (outcome.addedSince >= 1)
            open += QStringLiteral(" (+") + plainIntegerText(outcome.addedSince) + u')';
        QStringList dates;
        // Entries 0, 2 and 3 fill the "50 / 85 / 95%" column and entry 1 is not shown. The size
        // check skips an entry the outcome lacks instead of reading past the end, which leaves a
        // shorter text.
        for (size_t level : {size_t(0), size_t(2), size_t(3)})
            if (level < outcome.dates.size())
                dates << displayShort(outcome.dates[level]);
        rows.push_back({{days[i], ink},
                        {open, ink},
                        {dates.join(QStringLiteral(" / ")), ink},
                        {outcome.finishedOn ? displayShort(*outcome.finishedOn) : QStringLiteral("\u2013"), ink},
                        {outcome.verdict.label(), verdictColour(outcome.verdict)}});
    }
    return rows;
}

std::vector<std::vector<AccuracyPage::Cell>> AccuracyPage::byDateCells() const
{
    const QColor ink = ReportColours::ink();
    std::vector<std::vector<Cell>> rows;
    const auto shown = std::min<size_t>(m_report.byDateOutcomes.size(), size_t(byDateRows));
    const std::vector<QString> days = forecastDays(m_report.byDateOutcomes, shown);
    for (size_t i = 0; i < shown; ++i) {
        const ByDateOutcome& outcome = m_report.byDateOutcomes[i];
        QStringList counts;
        // The same positions as in whenCells(), so the two tables must keep the same order of
        // levels.
        for (size_t level : {size_t(0), size_t(2), size_t(3)})
            if (level < outcome.counts.size())
                counts << plainIntegerText(outcome.counts[level]);
        // The cell names the last entry of this list, so the order levelsReached() returns decides
        // which level is shown. An empty list gets the red text, which also keeps back() from
        // being called on it.
        const std::vector<int64_t> reached = outcome.levelsReached();
        rows.push_back({{days[i], ink},
                        {plainIntegerText(outcome.wholeWeeks)
                             + (outcome.wholeWeeks == 1 ? QStringLiteral(" week") : QStringLiteral(" weeks"))
                             + QStringLiteral(" to ") + displayShort(outcome.target),
                         ink},
                        {counts.join(QStringLiteral(" / ")), ink},
                        {plainIntegerText(outcome.actual), ink},
                        reached.empty() ? Cell{QStringLiteral("below 95%"), ReportColours::red()}
                                        : Cell{plainIntegerText(reached.back()) + QStringLiteral("% level"),
                                               ReportColours::green()}});
    }
    return rows;
}

std::optional<QString> AccuracyPage::olderText() const
{
    // The size is made signed before the subtraction: 7 outcomes give 7 - 10 = -3 and so no text,
    // where unsigned arithmetic would wrap to a huge number.
    const auto hidden = int64_t(m_report.whenOutcomes.size()) - whenRows;
    if (hidden < 1)
        return std::nullopt;
    return plainIntegerText(hidden) + QStringLiteral(" older forecasts not shown");
}

QString AccuracyPage::emptyText()
{
    return QStringLiteral("There is nothing to compare yet. Save forecasts in the Forecast tab as you go; once the "
                          "work they predicted has finished, this report shows how close they were.");
}

QString AccuracyPage::note()
{
    return QStringLiteral("A well-calibrated forecast scores close to its level: about 85% of finished work should "
                          "meet the 85% date. With only a handful of forecasts the percentages are noisy. A "
                          "when-forecast is judged on the tickets open on its day; tickets added later do not count "
                          "against it, and tickets archived without being finished count as dropped scope.");
}

// The rect has height 0 because the height is what is being asked for; the width is what the
// layout works from.
double AccuracyPage::heightFor(double width) const { return layOut(nullptr, QRectF(0, 0, width, 0)); }

void AccuracyPage::paint(QPainter& painter, const QRectF& rect) const { layOut(&painter, rect); }

// Everything is drawn through the cursor and not through the painter directly, since the painter
// is null when heightFor() measures.
double AccuracyPage::layOut(QPainter* painter, const QRectF& rect) const
{
    ReportCursor cursor(painter, rect);
    const QColor dim = ReportColours::secondary();
    if (m_report.isEmpty()) {
        cursor.wrapped(ReportCursor::bodyFont(), dim, emptyText());
    } else {
        // Set once the first section is laid out, so the gap before the second appears only when
        // there is something above it.
        bool started = false;
        if (!m_report.whenOutcomes.empty()) {
            calibration(cursor, QStringLiteral("When forecasts: share of finished work that met each date"),
                        m_report.whenCalibration);
            cursor.advance(sectionSpacing);
            table(cursor, whenColumns,
                  {QStringLiteral("Forecast of"), QStringLiteral("Open then"), QStringLiteral("50 / 85 / 95%"),
                   QStringLiteral("Finished"), QStringLiteral("Result")},
                  whenCells());
            if (const auto older = olderText()) {
                cursor.advance(stackSpacing);
                cursor.line(ReportCursor::smallFont(), dim, *older);
            }
            cursor.advance(stackSpacing);
            cursor.wrapped(ReportCursor::smallFont(), dim,
                           QStringLiteral("\"Open then\" is the number of tickets open on the day; (+n) is how many "
                                          "were added afterwards."));
            started = true;
        }
        if (!m_report.byDateOutcomes.empty()) {
            if (started)
                cursor.advance(sectionSpacing);
            calibration(cursor, QStringLiteral("How-many forecasts: share that reached each \"at least\" count"),
                        m_report.byDateCalibration);
            cursor.advance(sectionSpacing);
            table(cursor, byDateColumns,
                  {QStringLiteral("Forecast of"), QStringLiteral("Period"), QStringLiteral("At least 50 / 85 / 95%"),
                   QStringLiteral("Finished"), QStringLiteral("Reached")},
                  byDateCells());
        }
    }
    cursor.advance(sectionSpacing);
    // The height is taken before foot() runs, so whatever foot() does to the cursor is not counted
    // on top of footHeight(). Both calls must get the same note.
    const double height = cursor.used() + ReportCursor::footHeight(note(), rect.width());
    cursor.foot(note());
    return height;
}
