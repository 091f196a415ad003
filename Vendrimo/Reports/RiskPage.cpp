/*
 * Lays out the risks report from top to bottom and splits it over several pages when it is too
 * tall for one. Measuring and painting share one routine, layOut: heightFor runs it without a
 * painter, paint with one. pages builds trial pages and measures them to find where the column
 * list must break. Each page holds its own report and the settings for which part to show. Rows
 * must therefore advance the cursor by the same amount in both passes, or the painted page would
 * not match its measured height.
 */
#include "Reports/RiskPage.h"

#include "Kit/ReportColours.h"
#include "Kit/ReportCursor.h"
#include "Kit/ReportText.h"
#include "Kit/TicketCodeWidth.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr double sectionSpacing = 12;
constexpr double stackSpacing = 4;
// Rows of a list sit closer than the page's blocks, so that every list at its
// limit still shares one page.
constexpr double rowSpacing = 1;
constexpr double cellSpacing = 8;
constexpr double referenceWidth = 52;
// A long assignee or detail may not push the title out of its row.
constexpr double assigneeLimit = 110;
constexpr double detailLimit = 270;

QFont referenceFont() { return ReportText::font(9, true); }

double ticketRowHeight() { return ReportText::lineHeight(ReportCursor::bodyFont()); }

// The wider of the two states, so that names line up whichever stands before them.
QSizeF atRiskSize() { return ReportText::statusCapsuleSize(ReportText::statusCapsule(QStringLiteral("At risk"), {})); }

double epicRowHeight() { return std::max(ticketRowHeight(), atRiskSize().height()); }

QString andMore(int64_t count) { return QStringLiteral("and ") + plainIntegerText(count) + QStringLiteral(" more"); }

// The reference column of a list's first `shown` rows: its usual width, or the
// widest code's where that needs more, so that no ticket number is cut.
double referenceColumnFor(const std::vector<RiskTicket>& tickets, size_t shown)
{
    // Only the rows that will be drawn count, so a wide code among the tickets left out does not
    // widen the column. `shown` may not exceed the size of the list.
    std::vector<QString> references;
    for (size_t i = 0; i < shown; ++i)
        references.push_back(tickets[i].reference);
    return std::max(referenceWidth,
                    TicketCodeWidth::inPoints(TicketCodeWidth::widestCode(references), referenceFont()));
}

// Fills the row from both edges inwards: the detail at the far right, the assignee before it, the
// reference at the left, and the title in what remains. With the right edge at 500, a detail 100
// wide takes 400 to 500 and the text before it ends at 392.
void ticketRow(ReportCursor& cursor, const RiskTicket& ticket, double referenceColumn)
{
    const double height = ticketRowHeight();
    if (QPainter* painter = cursor.painter()) {
        const QFont body = ReportCursor::bodyFont();
        const double top = cursor.y();
        double right = cursor.rect().right();
        const QColor detailColour = ticket.flagged ? ReportColours::orange() : ReportColours::secondary();
        const double detailWidth = std::min(detailLimit, ReportText::width(body, ticket.detail));
        ReportText::drawLine(*painter, QRectF(right - detailWidth, top, detailWidth, 0), body, detailColour,
                             ticket.detail, Qt::AlignRight);
        right -= detailWidth + cellSpacing;
        if (ticket.assignee) {
            const double width = std::min(assigneeLimit, ReportText::width(body, *ticket.assignee));
            ReportText::drawLine(*painter, QRectF(right - width, top, width, 0), body, ReportColours::secondary(),
                                 *ticket.assignee, Qt::AlignRight);
            right -= width + cellSpacing;
        }
        const QFont reference = referenceFont();
        const double referenceTop = top + (height - ReportText::lineHeight(reference)) / 2;
        ReportText::drawLine(*painter, QRectF(cursor.left(), referenceTop, referenceColumn, 0), reference,
                             ReportColours::ink(), ticket.reference);
        const double titleLeft = cursor.left() + referenceColumn + cellSpacing;
        ReportText::drawLine(*painter, QRectF(titleLeft, top, std::max(0.0, right - titleLeft), 0), body,
                             ReportColours::ink(), ticket.title);
    }
    // Stands outside the painter check so that a measuring pass counts the row too.
    cursor.advance(height);
}

void ticketSection(ReportCursor& cursor, const QString& title, const std::vector<RiskTicket>& tickets,
                   const QString& empty, int64_t maxRows)
{
    cursor.section(title);
    cursor.advance(stackSpacing);
    if (tickets.empty()) {
        cursor.line(ReportCursor::bodyFont(), ReportColours::secondary(), empty);
        return;
    }
    // A negative limit must become 0 before the cast to size_t, which would turn it into a huge
    // count and show every row. With 11 tickets and a limit of 8, eight rows are shown and the
    // line below them says "and 3 more".
    const auto shown = std::min<size_t>(tickets.size(), size_t(std::max<int64_t>(0, maxRows)));
    const double references = referenceColumnFor(tickets, shown);
    for (size_t i = 0; i < shown; ++i) {
        if (i > 0)
            cursor.advance(rowSpacing);
        ticketRow(cursor, tickets[i], references);
    }
    if (tickets.size() > shown) {
        if (shown > 0)
            cursor.advance(stackSpacing);
        cursor.line(ReportCursor::smallFont(), ReportColours::secondary(), andMore(int64_t(tickets.size() - shown)));
    }
}

// Works like a ticket row: the due day, if there is one, and then the done count are taken off the
// right edge, and the name gets the space between them and the pill. `late` decides only the
// pill's word and colour.
void epicRow(ReportCursor& cursor, const EpicStatusRow& row, bool late)
{
    const double height = epicRowHeight();
    if (QPainter* painter = cursor.painter()) {
        const QFont body = ReportCursor::bodyFont();
        const double top = cursor.y();
        const double textTop = top + (height - ReportText::lineHeight(body)) / 2;
        const Capsule pill = ReportText::statusCapsule(late ? QStringLiteral("Late") : QStringLiteral("At risk"),
                                                       late ? ReportColours::red() : ReportColours::orange());
        const QSizeF pillSize = ReportText::statusCapsuleSize(pill);
        ReportText::drawStatusCapsule(*painter, pill, QPointF(cursor.left(), top + (height - pillSize.height()) / 2));
        double right = cursor.rect().right();
        const QString due = RiskPage::epicDueText(row);
        if (!due.isEmpty()) {
            const double width = ReportText::width(body, due);
            ReportText::drawLine(*painter, QRectF(right - width, textTop, width, 0), body, ReportColours::secondary(),
                                 due);
            right -= width + cellSpacing;
        }
        const QString done = RiskPage::epicDoneText(row);
        const double doneWidth = ReportText::width(body, done);
        ReportText::drawLine(*painter, QRectF(right - doneWidth, textTop, doneWidth, 0), body,
                             ReportColours::secondary(), done);
        right -= doneWidth + cellSpacing;
        // Names line up whichever pill stands before them.
        const double pillColumn = atRiskSize().width();
        const double nameLeft = cursor.left() + std::max(pillColumn, pillSize.width()) + cellSpacing;
        ReportText::drawLine(*painter, QRectF(nameLeft, textTop, std::max(0.0, right - nameLeft), 0), body,
                             ReportColours::ink(), row.name);
    }
    cursor.advance(height);
}

} // namespace

// Starts with an empty column range because `risks` is moved from in the same call, and arguments
// have no fixed order of evaluation. The body then takes the end of the range from the stored
// report.
RiskPage::RiskPage(RiskReport risks, int64_t maxRows) : RiskPage(std::move(risks), maxRows, true, 0, 0, true)
{
    m_breachesTo = m_risks.wipBreaches.size();
}

// The column range is half open: `breachesFrom` is shown, `breachesTo` is not, and equal values
// leave the section out. The end may not exceed the report's number of breaches, since layOut
// reads every index before it.
RiskPage::RiskPage(RiskReport risks, int64_t maxRows, bool head, size_t breachesFrom, size_t breachesTo, bool epics)
    : m_risks(std::move(risks)),
      m_maxRows(maxRows),
      m_head(head),
      m_breachesFrom(breachesFrom),
      m_breachesTo(breachesTo),
      m_epics(epics)
{
}

// Splits only when the whole report is taller than `room` at this width. Say there are five
// columns, two fit under the head, the other three fit on a second page, and the epics do not fit
// below them. The pages are then the head with columns 0 and 1, columns 2 to 4, and the epics
// alone.
std::vector<std::shared_ptr<RiskPage>> RiskPage::pages(const RiskReport& risks, int64_t maxRows, double width,
                                                       double room)
{
    std::vector<std::shared_ptr<RiskPage>> pages;
    const auto fits = [&](const RiskPage& page) { return page.heightFor(width) <= room; };
    RiskPage whole(risks, maxRows);
    if (fits(whole)) {
        pages.push_back(std::make_shared<RiskPage>(std::move(whole)));
        return pages;
    }
    // Columns are added one by one; a page that cannot take the next one is
    // closed, unless it holds nothing of the list yet (a line always goes somewhere).
    const size_t count = risks.wipBreaches.size();
    bool head = true;
    size_t from = 0;
    size_t to = 0;
    while (to < count) {
        // The trial leaves the epics out; whether they fit is settled once the last column has its
        // place.
        const RiskPage next(risks, maxRows, head, from, to + 1, false);
        // The first page may close without a column, because the head already fills it. The page
        // after it has no head and takes one column whatever its height, so the loop cannot go on
        // closing pages without moving forward.
        if (fits(next) || (to == from && !head)) {
            ++to;
            continue;
        }
        // The constructor that takes a range is private and out of reach of make_shared, hence the
        // plain new.
        pages.push_back(std::shared_ptr<RiskPage>(new RiskPage(risks, maxRows, head, from, to, false)));
        head = false;
        from = to;
    }
    const RiskPage last(risks, maxRows, head, from, to, true);
    if (fits(last) || (from == to && !head)) {
        pages.push_back(std::make_shared<RiskPage>(last));
    } else {
        // The epics do not fit under the last columns, so those close their page and the epics
        // follow alone; the range from `to` to `to` is empty.
        pages.push_back(std::shared_ptr<RiskPage>(new RiskPage(risks, maxRows, head, from, to, false)));
        pages.push_back(std::shared_ptr<RiskPage>(new RiskPage(risks, maxRows, false, to, to, true)));
    }
    return pages;
}

// The counts cover the full lists, not just the rows shown. A tile takes its warning colour once
// its main count reaches one; epics at risk appear in the last tile's caption but do not turn it
// red.
std::vector<StatTile> RiskPage::tiles() const
{
    const auto tooOld = std::count_if(m_risks.ageing.begin(), m_risks.ageing.end(),
                                      [](const RiskTicket& ticket) { return ticket.flagged; });
    const QColor gray = ReportColours::gray();
    return {
        {QStringLiteral("BLOCKED"), plainIntegerText(int64_t(m_risks.blocked.size())), QStringLiteral("open tickets"),
         m_risks.blocked.empty() ? gray : ReportColours::red()},
        {QStringLiteral("OVERDUE"), plainIntegerText(int64_t(m_risks.overdue.size())), QStringLiteral("open tickets"),
         m_risks.overdue.empty() ? gray : ReportColours::orange()},
        {QStringLiteral("TOO OLD"), plainIntegerText(int64_t(tooOld)), QStringLiteral("in progress"),
         tooOld >= 1 ? ReportColours::orange() : gray},
        {QStringLiteral("EPICS LATE"), plainIntegerText(int64_t(m_risks.lateEpics.size())),
         QStringLiteral("or at risk: ") + plainIntegerText(int64_t(m_risks.atRiskEpics.size())),
         m_risks.lateEpics.empty() ? gray : ReportColours::red()},
    };
}

QString RiskPage::ageingTitle() const
{
    QString title = QStringLiteral("In progress the longest");
    if (m_risks.p85CycleDays)
        title += QStringLiteral(" (85% of finished work took ") + ReportText::days(*m_risks.p85CycleDays)
                 + QStringLiteral(" or less)");
    return title;
}

QString RiskPage::breachText(const WIPBreach& breach) { return breach.columnName + breachFigures(breach); }

QString RiskPage::breachFigures(const WIPBreach& breach)
{
    return QStringLiteral(": ") + plainIntegerText(breach.count) + QStringLiteral(" tickets, limit ")
           + plainIntegerText(breach.limit);
}

QString RiskPage::epicDoneText(const EpicStatusRow& row)
{
    return plainIntegerText(row.done) + u'/' + plainIntegerText(row.total) + QStringLiteral(" done");
}

QString RiskPage::epicDueText(const EpicStatusRow& row)
{
    return row.due ? QStringLiteral("due ") + displayText(*row.due) : QString();
}

QString RiskPage::allClearText()
{
    return QStringLiteral("Nothing needs attention: no blocked or overdue tickets, nothing ageing, no column over its "
                          "limit and no epic late or at risk.");
}

// The height is what is being asked for, so the rectangle has none. Running the same layOut as
// paint keeps the two in step.
double RiskPage::heightFor(double width) const { return layOut(nullptr, QRectF(0, 0, width, 0)); }

void RiskPage::paint(QPainter& painter, const QRectF& rect) const { layOut(&painter, rect); }

double RiskPage::layOut(QPainter* painter, const QRectF& rect) const
{
    ReportCursor cursor(painter, rect);
    bool started = false;
    // Puts the spacing before a block instead of after it, so a page starts flush whichever block
    // comes first and ends without a trailing gap.
    const auto gap = [&] {
        if (started)
            cursor.advance(sectionSpacing);
        started = true;
    };
    if (m_head) {
        gap();
        cursor.tiles(tiles());
        // The sentence does not replace the lists: each ticket section still follows with its own
        // text for an empty list.
        if (m_risks.isClear()) {
            gap();
            cursor.wrapped(ReportCursor::bodyFont(), ReportColours::green(), allClearText());
        }
        gap();
        ticketSection(cursor, QStringLiteral("Blocked"), m_risks.blocked,
                      QStringLiteral("No open tickets are blocked."), m_maxRows);
        gap();
        ticketSection(cursor, QStringLiteral("Overdue"), m_risks.overdue,
                      QStringLiteral("No open tickets are past their due date."), m_maxRows);
        gap();
        ticketSection(cursor, ageingTitle(), m_risks.ageing, QStringLiteral("Nothing is in progress."), m_maxRows);
    }
    if (m_breachesTo > m_breachesFrom) {
        gap();
        cursor.section(QStringLiteral("Columns over their limit"));
        for (size_t i = m_breachesFrom; i < m_breachesTo; ++i) {
            cursor.advance(stackSpacing);
            const WIPBreach& breach = m_risks.wipBreaches[i];
            const QFont body = ReportCursor::bodyFont();
            cursor.line(body, ReportColours::ink(),
                        ReportText::nameWithFigures(body, breach.columnName, breachFigures(breach), cursor.width()));
        }
    }
    if (m_epics && (!m_risks.lateEpics.empty() || !m_risks.atRiskEpics.empty())) {
        gap();
        cursor.section(QStringLiteral("Epics late or at risk"));
        // One count runs through both lists, so the limit covers them together, with late epics
        // first. With a limit of 8, six late epics and five at risk give six rows and two.
        int64_t shown = 0;
        for (const auto* list : {&m_risks.lateEpics, &m_risks.atRiskEpics}) {
            const bool late = list == &m_risks.lateEpics;
            for (const EpicStatusRow& row : *list) {
                if (shown >= m_maxRows)
                    break;
                cursor.advance(shown == 0 ? stackSpacing : rowSpacing);
                epicRow(cursor, row, late);
                ++shown;
            }
        }
    }
    return cursor.used();
}
