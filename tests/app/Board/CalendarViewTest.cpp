/*
 * Checks the month calendar at three depths: the static grouping of a project's dates into days,
 * the view with its cells and buttons, and a single day cell with pills set by hand. Times are
 * built in one fixed zone and the view gets a fixed clock, so neither the machine's zone nor the
 * day of the run changes a result. Most tests fill a BoardFixture through its service, show a
 * ShownCalendar on it, then look a cell up by date and read its pills. Cells are looked up again
 * after a change instead of being kept.
 */
#include "Board/CalendarView.h"

#include "Kit/ViewHelpers.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "BoardFixture.h"

namespace {

// Used both to build the instants and as the calendar's zone, so the days a test writes are the
// days the view works out.
const QTimeZone berlin("Europe/Berlin");

// Noon unless told otherwise, which keeps a test that cares about the day alone well away from
// midnight.
Instant at(int year, int month, int day, int hour = 12, int minute = 0)
{
    return Instant::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), berlin));
}

// Declare it after the fixture, whose context and project the view is built on. Calendar and clock
// are set before the view is shown, and the events are run so that sizes and positions are settled
// when a test measures or clicks.
struct ShownCalendar {
    ShownCalendar(BoardFixture& f, Instant now, Qt::DayOfWeek first = Qt::Monday, const TicketFilter& filter = {})
        : view(f.context, *f.project, filter)
    {
        view.setCalendar({berlin, first});
        // The clock decides both the month first shown and which cell counts as today.
        view.setClock(Clock::fixed(now));
        view.resize(1200, 800);
        view.show();
        QApplication::processEvents();
    }
    CalendarView view;
};

// The English names, whatever the machine's language.
struct EnglishLocale {
    // The member is initialised before this body runs, so it holds the default locale from before
    // the change, and the destructor can put that back even when an ASSERT leaves the test early.
    EnglishLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishLocale() { QLocale::setDefault(previous); }
    QLocale previous;
};

// The ticket is created at the fixture's time; the given instant is its due date alone. Without an
// epic or column the service gets null for them.
Ticket* due(BoardFixture& f, const QString& title, Instant when, BoardColumn* column = nullptr, Epic* epic = nullptr)
{
    return f.service.createTicket(*f.project, title, QString(), TicketPriority::medium, column, epic, when, {}, f.now);
}

// Covers the pills the cell holds, at most three; the rest of a busy day is in moreText() instead.
QStringList pillTexts(const CalendarDayCell* cell)
{
    QStringList texts;
    for (const auto& pill : cell->pills())
        texts << pill.text;
    return texts;
}

} // namespace

// Kept from Python's calendar module (tools/calendar_grids.py): the first day
// of each grid and its number of cells.
TEST(CalendarView, GridsFollowTheFirstWeekday)
{
    struct Grid {
        Qt::DayOfWeek first;
        int year, month;
        struct {
            int year, month, day;
        } start;
        int cells;
    };
    // March 2026 begins on a Sunday. With Monday first, six days of February lead in, and 6 + 31 =
    // 37 days need six weeks, or 42 cells. With Sunday first nothing leads in and 31 days fit in
    // 35. February 2021 begins on a Monday, so its 28 days fill four weeks exactly.
    const Grid grids[] = {
        {Qt::Monday, 2021, 2, {2021, 2, 1}, 28},  {Qt::Monday, 2026, 2, {2026, 1, 26}, 35},
        {Qt::Monday, 2026, 3, {2026, 2, 23}, 42}, {Qt::Monday, 2026, 8, {2026, 7, 27}, 42},
        {Qt::Monday, 2024, 2, {2024, 1, 29}, 35}, {Qt::Monday, 2026, 11, {2026, 10, 26}, 42},
        {Qt::Sunday, 2021, 2, {2021, 1, 31}, 35}, {Qt::Sunday, 2026, 2, {2026, 2, 1}, 28},
        {Qt::Sunday, 2026, 3, {2026, 3, 1}, 35},  {Qt::Sunday, 2026, 8, {2026, 7, 26}, 42},
        {Qt::Sunday, 2024, 2, {2024, 1, 28}, 35}, {Qt::Sunday, 2026, 11, {2026, 11, 1}, 35},
    };
    EnglishLocale english;
    BoardFixture f;
    for (const Grid& grid : grids) {
        // The middle of the month, so the clock's day cannot slip into a neighbouring month.
        ShownCalendar shown(f, at(grid.year, grid.month, 15), grid.first);
        const auto cells = shown.view.cells();
        ASSERT_EQ(int(cells.size()), grid.cells) << grid.year << "-" << grid.month;
        EXPECT_EQ(cells.front()->day(), QDate(grid.start.year, grid.start.month, grid.start.day));
        // The days lent by neighbouring months have to be marked as such: the 42 cells of March
        // 2026 must count 31.
        const auto inMonth = std::count_if(cells.begin(), cells.end(), [](auto* c) { return c->isInMonth(); });
        EXPECT_EQ(inMonth, QDate(grid.year, grid.month, 1).daysInMonth());
        EXPECT_EQ(shown.view.weekdayTexts().front(), grid.first == Qt::Monday ? "Mon" : "Sun");
    }
    // This call is given its locale, so it does not depend on the default set above.
    EXPECT_EQ(CalendarView::weekdaySymbols({berlin, Qt::Monday}, QLocale(QLocale::English)),
              QStringList({"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
}

// The anchor is a day, not just a month. It is cut to the length of the month it lands in and the
// longer day is not remembered: 31 January gives 28 February, and the next step gives 28 March.
TEST(CalendarView, SteppingFromAMonthsLastDayKeepsTheShorterMonthsLastDay)
{
    EnglishLocale english;
    BoardFixture f;
    ShownCalendar shown(f, at(2026, 1, 31));
    EXPECT_EQ(shown.view.titleLabel()->text(), "January 2026");
    QTest::mouseClick(shown.view.nextButton(), Qt::LeftButton);
    EXPECT_EQ(UserCalendar({berlin, Qt::Monday}).dayOf(shown.view.monthAnchor()), QDate(2026, 2, 28));
    EXPECT_EQ(shown.view.titleLabel()->text(), "February 2026");
    shown.view.step(1);
    EXPECT_EQ(UserCalendar({berlin, Qt::Monday}).dayOf(shown.view.monthAnchor()), QDate(2026, 3, 28));
    // From March 2026, two months back is January 2026 and twelve more is January 2025, so the
    // step crosses two year ends.
    shown.view.step(-14);
    EXPECT_EQ(shown.view.titleLabel()->text(), "January 2025");
    QTest::mouseClick(shown.view.todayButton(), Qt::LeftButton);
    EXPECT_EQ(shown.view.titleLabel()->text(), "January 2026");

    // In a leap year the same step stops at the 29th, and the step back stays on the 29th rather
    // than returning to the 31st.
    ShownCalendar leap(f, at(2024, 1, 31));
    QTest::mouseClick(leap.view.nextButton(), Qt::LeftButton);
    EXPECT_EQ(UserCalendar({berlin, Qt::Monday}).dayOf(leap.view.monthAnchor()), QDate(2024, 2, 29));
    QTest::mouseClick(leap.view.previousButton(), Qt::LeftButton);
    EXPECT_EQ(UserCalendar({berlin, Qt::Monday}).dayOf(leap.view.monthAnchor()), QDate(2024, 1, 29));
}

TEST(CalendarView, ADayListsEpicDuesThenStartsThenTicketsByIdentifierAndCountsTheRest)
{
    BoardFixture f;
    const Instant day = at(2026, 10, 14, 9);
    Epic* epic = f.service.createEpic(*f.project, "Launch", std::nullopt, at(2026, 10, 14, 18));
    // The epic now starts and is due on one day, so it gives that day two items. The due one comes
    // first although the start is ten hours earlier.
    f.service.updateEpic(*epic, "Launch", QString(), at(2026, 10, 14, 8), at(2026, 10, 14, 18), std::nullopt);
    std::vector<Ticket*> tickets;
    // The dues run backwards, at 12:00, 11:00 and 10:00, so an order by time would be the reverse
    // of the order of creation. The test expects neither, but the order of the ids.
    for (int i = 0; i < 3; ++i)
        tickets.push_back(due(f, QStringLiteral("Ticket %1").arg(i), day.addingSeconds(3600.0 * (3 - i))));
    const UserCalendar calendar{berlin, Qt::Monday};

    const auto items = CalendarView::itemsByDay(*f.project, {}, calendar);
    ASSERT_EQ(items.size(), 1u);
    const auto& list = items.at(QDate(2026, 10, 14));
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].kind, CalendarDayCell::PillKind::epicDue);
    EXPECT_EQ(list[1].kind, CalendarDayCell::PillKind::epicStart);
    EXPECT_EQ(list[0].id, "d-" + epic->id().toString(QUuid::WithoutBraces).toUpper());
    // The ids are not known beforehand, so the expected order is worked out here from their
    // upper-case text without braces.
    std::sort(tickets.begin(), tickets.end(), [](const Ticket* a, const Ticket* b) {
        return a->id().toString(QUuid::WithoutBraces).toUpper() < b->id().toString(QUuid::WithoutBraces).toUpper();
    });
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(list[2 + i].ticket, tickets[i]);

    ShownCalendar shown(f, at(2026, 10, 1));
    CalendarDayCell* cell = shown.view.cell(QDate(2026, 10, 14));
    ASSERT_NE(cell, nullptr);
    // Five items, three pills: the two of the epic and the first ticket. The other two become the
    // count, 5 - 3 = 2.
    EXPECT_EQ(pillTexts(cell), QStringList({"Launch", "Starts: Launch", tickets[0]->title()}));
    EXPECT_EQ(cell->pills()[0].help, "Milestone: Launch");
    EXPECT_EQ(cell->pills()[1].help, "Epic starts: Launch");
    EXPECT_EQ(cell->pills()[2].help, tickets[0]->referenceCode() + "  " + tickets[0]->title());
    EXPECT_EQ(cell->moreText(), "+2 more");

    // Three items: three pills and no count line.
    f.service.deleteTicket(*tickets[1]);
    f.service.deleteTicket(*tickets[2]);
    // No events are run after the deletions, so the view must have taken them in by the time it is
    // asked. The cell is fetched anew because the earlier one may have been replaced.
    cell = shown.view.cell(QDate(2026, 10, 14));
    EXPECT_EQ(cell->pills().size(), 3u);
    EXPECT_EQ(cell->moreText(), "");
}

// The count of a busy day in plain digits, whatever the machine's language.
TEST(CalendarView, ADayOfThousandsCountsTheRestInPlainDigits)
{
    BoardFixture f;
    const Instant day = at(2026, 10, 14, 9);
    // 1237 tickets less the three shown leave 1234, a number that many locales would write with a
    // group separator.
    f.addMany(1237, [&](Ticket& ticket) { ticket.setDueDate(day); });
    ShownCalendar shown(f, at(2026, 10, 1));
    const CalendarDayCell* cell = shown.view.cell(QDate(2026, 10, 14));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->pills().size(), 3u);
    EXPECT_EQ(cell->moreText(), "+1234 more");
}

// Berlin is two hours ahead of UTC in mid-October, so 23:30 on the 14th and midnight on the 15th
// are 21:30 and 22:00 UTC on the same day. Grouping by UTC would put both tickets on the 14th; the
// map must have two days.
TEST(CalendarView, DuesLandOnTheirLocalDayAndUndatedTicketsNowhere)
{
    BoardFixture f;
    due(f, "Late", at(2026, 10, 14, 23, 30));
    due(f, "Early", at(2026, 10, 15, 0, 0));
    f.add("Undated");
    f.service.createEpic(*f.project, "No dates", std::nullopt, std::nullopt);
    const auto items = CalendarView::itemsByDay(*f.project, {}, {berlin, Qt::Monday});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items.at(QDate(2026, 10, 14)).front().ticket->title(), "Late");
    EXPECT_EQ(items.at(QDate(2026, 10, 15)).front().ticket->title(), "Early");
}

TEST(CalendarView, OverdueOpenBlockedAndDoneTicketsEachHaveTheirLook)
{
    BoardFixture f;
    const Instant now = at(2026, 10, 15, 9);
    Epic* epic = f.service.createEpic(*f.project, "Payments", std::nullopt, std::nullopt);
    Ticket* yesterday = due(f, "Yesterday", at(2026, 10, 14, 23, 59));
    // Nine hours past by the fixed clock, yet not overdue: days are compared, not instants. The
    // ticket one minute earlier falls on the day before and is overdue.
    Ticket* today = due(f, "Today", at(2026, 10, 15, 0, 0), nullptr, epic);
    Ticket* doneLate = due(f, "Done late", at(2026, 10, 14, 10), f.done);
    Ticket* blocked = due(f, "Blocked", at(2026, 10, 16));
    Ticket* blockedDone = due(f, "Blocked done", at(2026, 10, 16), f.done);
    f.service.setBlocked(*blocked, true);
    f.service.setBlocked(*blockedDone, true);
    ShownCalendar shown(f, now);
    const UserCalendar calendar{berlin, Qt::Monday};
    const QDate day = calendar.dayOf(now);
    EXPECT_TRUE(CalendarView::isOverdue(*yesterday, day, calendar));
    EXPECT_FALSE(CalendarView::isOverdue(*today, day, calendar));
    EXPECT_FALSE(CalendarView::isOverdue(*doneLate, day, calendar));

    // Finds a pill by its text and returns a copy. When there is none, it records a failure and
    // returns an empty pill, so the remaining checks still run.
    const auto pill = [&](QDate date, const QString& title) {
        for (const auto& p : shown.view.cell(date)->pills())
            if (p.text == title)
                return p;
        ADD_FAILURE() << "no pill " << title.toStdString();
        return CalendarDayCell::Pill{};
    };
    EXPECT_EQ(pill(QDate(2026, 10, 14), "Yesterday").textColour, problemColour());
    EXPECT_NE(pill(QDate(2026, 10, 15), "Today").textColour, problemColour());
    // The bar takes the epic's colour; a ticket without an epic gets the secondary text colour at
    // 40 percent opacity, as checked below.
    EXPECT_EQ(pill(QDate(2026, 10, 15), "Today").barColour, swatch(*epic));
    QColor grey = secondaryTextColour();
    grey.setAlphaF(0.4);
    EXPECT_EQ(pill(QDate(2026, 10, 14), "Yesterday").barColour, grey);
    const auto finished = pill(QDate(2026, 10, 14), "Done late");
    EXPECT_TRUE(finished.struckThrough);
    EXPECT_EQ(finished.textColour, secondaryTextColour());
    EXPECT_TRUE(pill(QDate(2026, 10, 16), "Blocked").blocked);
    // Being done outweighs being blocked: both tickets were set blocked, but the finished one does
    // not show it.
    EXPECT_FALSE(pill(QDate(2026, 10, 16), "Blocked done").blocked);
}

// A filter by epic hides the other epic's ticket but not the other epic itself, so the 21st still
// shows "Other" and nothing more.
TEST(CalendarView, TheFilterNarrowsTicketsButEveryEpicKeepsItsDays)
{
    BoardFixture f;
    Epic* mine = f.service.createEpic(*f.project, "Mine", std::nullopt, at(2026, 10, 20));
    Epic* other = f.service.createEpic(*f.project, "Other", std::nullopt, at(2026, 10, 21));
    due(f, "Of mine", at(2026, 10, 20), nullptr, mine);
    due(f, "Of the other", at(2026, 10, 21), nullptr, other);
    Ticket* archived = due(f, "Archived", at(2026, 10, 22));
    f.service.archive(*archived, f.now);
    TicketFilter filter;
    filter.epicID = mine->id();
    ShownCalendar shown(f, at(2026, 10, 1), Qt::Monday, filter);
    EXPECT_EQ(pillTexts(shown.view.cell(QDate(2026, 10, 20))), QStringList({"Mine", "Of mine"}));
    EXPECT_EQ(pillTexts(shown.view.cell(QDate(2026, 10, 21))), QStringList({"Other"}));
    EXPECT_TRUE(shown.view.cell(QDate(2026, 10, 22))->pills().empty());

    // A fresh filter, without the epic: the archived ticket belongs to none and would otherwise
    // stay hidden. It is struck through although it is not in the done column.
    TicketFilter withArchived;
    withArchived.includeArchived = true;
    shown.view.setFilter(withArchived);
    ASSERT_EQ(shown.view.cell(QDate(2026, 10, 22))->pills().size(), 1u);
    EXPECT_TRUE(shown.view.cell(QDate(2026, 10, 22))->pills().front().struckThrough);
}

TEST(CalendarView, PillsOpenTheirTicketOrEpicAlsoInNeighbouringMonthsAndOnlyTodayHasTheCapsule)
{
    BoardFixture f;
    Epic* epic = f.service.createEpic(*f.project, "Launch", std::nullopt, at(2026, 11, 2));
    Ticket* ticket = due(f, "Early November", at(2026, 11, 1));
    // 31 October is today: the grid of November shows it as a neighbouring day.
    ShownCalendar shown(f, at(2026, 10, 31));
    // The November grid runs from 26 October to 6 December, so both 31 October and 1 December,
    // read below, are in it.
    shown.view.step(1);
    std::vector<Ticket*> tickets;
    std::vector<Epic*> epics;
    QObject::connect(&shown.view, &CalendarView::openTicketRequested, [&](Ticket* t) { tickets.push_back(t); });
    QObject::connect(&shown.view, &CalendarView::openEpicRequested, [&](Epic* e) { epics.push_back(e); });

    CalendarDayCell* first = shown.view.cell(QDate(2026, 11, 1));
    // Pills are areas within the cell and not widgets of their own, so the click goes to the cell
    // at the middle of the pill's rectangle.
    QTest::mouseClick(first, Qt::LeftButton, {}, first->pillRect(0).center());
    EXPECT_EQ(tickets, std::vector<Ticket*>{ticket});
    CalendarDayCell* second = shown.view.cell(QDate(2026, 11, 2));
    QTest::mouseClick(second, Qt::LeftButton, {}, second->pillRect(0).center());
    EXPECT_EQ(epics, std::vector<Epic*>{epic});

    int capsules = 0;
    // Adds 1 for a cell that is today and 0 otherwise; today must be marked once even in a
    // neighbouring month's days.
    for (const CalendarDayCell* cell : shown.view.cells())
        capsules += cell->isToday();
    EXPECT_EQ(capsules, 1);
    CalendarDayCell* today = shown.view.cell(QDate(2026, 10, 31));
    ASSERT_NE(today, nullptr);
    EXPECT_TRUE(today->isToday());
    EXPECT_FALSE(today->isInMonth());
    EXPECT_EQ(today->dayNumberColour(), QColor(Qt::white));
    // 1 December is a neighbouring day and 29 November is not, so their numbers must differ in
    // colour.
    EXPECT_NE(shown.view.cell(QDate(2026, 12, 1))->dayNumberColour(),
              shown.view.cell(QDate(2026, 11, 29))->dayNumberColour());
}

TEST(CalendarView, EveryPillReadsAtFourAndAHalfToOneAndAPaleEpicKeepsItsColourAsBorder)
{
    std::vector<QColor> colours;
    for (const EpicColour& entry : EpicPalette::colours())
        colours.push_back(*colorFromHex(entry.hex));
    // Colours of the user's own choosing, from pale to none at all.
    for (const char* hex : {"FFFF00", "FDE68A", "A7F3D0", "FFFFFF", "F6F7F9", "000000"})
        colours.push_back(*colorFromHex(QString::fromLatin1(hex)));
    // Ticket pills are tried with three text colours; the two epic pills use the epic's colour for
    // text and bar alike, which is the harder case for pale colours.
    const QColor texts[] = {problemColour(), secondaryTextColour(), QColor(0x1F, 0x23, 0x28)};

    CalendarDayCell cell;
    cell.resize(160, 120);
    for (const QColor& colour : colours) {
        for (const bool inMonth : {true, false}) {
            using Kind = CalendarDayCell::PillKind;
            std::vector<CalendarDayCell::Pill> pills;
            pills.push_back({Kind::epicDue, QUuid::createUuid(), "Due", {}, colour, colour});
            pills.push_back({Kind::epicStart, QUuid::createUuid(), "Starts: Go", {}, colour, colour});
            for (const QColor& text : texts)
                pills.push_back({Kind::ticket, QUuid::createUuid(), "Ticket", {}, text, colour});
            const std::size_t count = pills.size();
            // The cell shows three at a time: every pill gets its turn.
            for (std::size_t first = 0; first < count; first += CalendarDayCell::maxPills) {
                // Five pills go through in two rounds, 0 to 2 and then 3 to 4, where min(5, 6)
                // keeps the end inside the vector.
                std::vector<CalendarDayCell::Pill> shown(pills.begin() + qsizetype(first),
                                                         pills.begin() + qsizetype(std::min(count, first + 3)));
                // The last argument is the day's full count. It equals the number of pills handed
                // over, so nothing is left for a "more" line.
                cell.setDay(QDate(2026, 10, 1), inMonth, false, shown, qsizetype(shown.size()));
                for (std::size_t i = 0; i < shown.size(); ++i) {
                    // Ink and fill are what the cell works out for drawing, not the colours handed
                    // in. 4.5 is the contrast that WCAG level AA asks of text of normal size.
                    EXPECT_GE(contrastRatio(cell.pillInk(i), cell.pillFill(i)), 4.5)
                        << colour.name().toStdString() << " on " << cell.pillFill(i).name().toStdString()
                        << (inMonth ? "" : " (neighbouring month)");
                    // Adjusting the ink must not touch the pill's own bar colour.
                    EXPECT_EQ(cell.pills()[i].barColour, colour);
                }
            }
        }
    }
    // A dark enough colour is drawn as it is.
    cell.setDay(QDate(2026, 10, 1), true, false,
                {{CalendarDayCell::PillKind::epicDue,
                  QUuid::createUuid(),
                  "Due",
                  {},
                  QColor(0x1F, 0x23, 0x28),
                  QColor(0x1F, 0x23, 0x28)}},
                1);
    // An exact match, so the ink is not darkened further once it reads well enough.
    EXPECT_EQ(cell.pillInk(0), QColor(0x1F, 0x23, 0x28));
}

TEST(CalendarView, TheScrollBarShowsOnlyWhenTheWeeksRunPastTheWindowAndTheWeekdaysKeepOverTheirColumns)
{
    BoardFixture f;
    // March 2026 with Monday first takes six weeks, the tallest grid a month can need.
    ShownCalendar shown(f, at(2026, 3, 10));
    CalendarView& view = shown.view;
    auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("calendarScroll"));
    ASSERT_NE(scroll, nullptr);
    QLabel* lastWeekday = nullptr;
    for (QLabel* label : view.findChildren<QLabel*>())
        if (label->text() == view.weekdayTexts().last())
            lastWeekday = label;
    ASSERT_NE(lastWeekday, nullptr);
    // At 1400 the six weeks fit and at 320 they do not; the comparison with 1000 below merely
    // tells the two apart.
    for (int height : {1400, 320}) {
        SCOPED_TRACE(height);
        view.resize(1000, height);
        QApplication::processEvents();
        const bool runsPast = scroll->widget()->height() > scroll->viewport()->height();
        EXPECT_EQ(runsPast, height < 1000);
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), runsPast);
        // Cell 6 closes the first week. Its right edge moves when the scroll bar takes width from
        // the grid, and the weekday label above has to follow to within a pixel.
        const CalendarDayCell* lastOfWeek = view.cells()[6];
        const int columnRight = lastOfWeek->mapTo(&view, QPoint(lastOfWeek->width(), 0)).x();
        EXPECT_NEAR(lastWeekday->mapTo(&view, QPoint(lastWeekday->width(), 0)).x(), columnRight, 1);
    }
}
