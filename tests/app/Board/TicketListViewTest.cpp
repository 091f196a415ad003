/*
 * Drives the ticket list with mouse, keyboard and resize events over an in-memory project and
 * checks row order, cell texts, selection, opening and column widths. Most tests fill a
 * BoardFixture, then build a ShownList, whose laid-out view gives the header and cell positions
 * that the clicks need. Orders are read back as ticket pointers from rows() or as strings from
 * columnTexts. Edits after that go through the fixture's service and must reach the view by
 * themselves. The flow text test needs no view, and the last test runs its checks on the archive
 * as well.
 */
#include "Board/TicketListView.h"

#include "Board/ArchivedView.h"
#include "Board/TicketTableDelegate.h"
#include "Kit/TicketCodeWidth.h"
#include "Kit/ViewHelpers.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include <charconv>
#include <gtest/gtest.h>
#include <limits>

#include "BoardFixture.h"
#include "ScreenshotSupport.h"
#include "TicketTableSupport.h"

namespace {

// Declare it after the BoardFixture: locals are destroyed in reverse order, so the view then goes
// before the context and project it was built from.
struct ShownList {
    explicit ShownList(BoardFixture& f, const TicketFilter& filter = {}) : view(f.context, *f.project, filter)
    {
        view.resize(1300, 600);
        view.show();
        // Lets the pending show and layout events run; clicks are aimed by section sizes and cell
        // rectangles, which must be settled by then.
        QApplication::processEvents();
    }
    TicketTable* table() const { return view.table(); }
    TicketListView view;
};

QStringList refs(const TicketListView& view)
{
    QStringList codes;
    for (const Ticket* ticket : view.rows())
        codes << ticket->referenceCode();
    return codes;
}

} // namespace

TEST(TicketList, StartsByNumberAndAHeaderClickSortsThenReverses)
{
    BoardFixture f;
    // Number, title and column order all differ here: Charlie is MOB-1 in Done, alpha MOB-2 in In
    // Progress, Bravo MOB-3 in the backlog.
    Ticket* c = f.add("Charlie", f.done);
    Ticket* a = f.add("alpha", f.inProgress);
    Ticket* b = f.add("Bravo");
    ShownList shown(f);
    EXPECT_EQ(refs(shown.view), QStringList({"MOB-1", "MOB-2", "MOB-3"}));
    EXPECT_EQ(shown.table()->horizontalHeader()->sortIndicatorSection(), 0);

    clickHeader(shown.table(), TicketField::markedTitle);
    // Comparing character codes would put the capitals Bravo and Charlie before alpha.
    EXPECT_EQ(shown.view.rows(), (std::vector<Ticket*>{a, b, c}));
    clickHeader(shown.table(), TicketField::markedTitle);
    EXPECT_EQ(shown.view.rows(), (std::vector<Ticket*>{c, b, a}));
    EXPECT_EQ(shown.table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    // "Column" sorts by the column's place on the board, not its name.
    clickHeader(shown.table(), TicketField::column);
    // By name, Done would come before In Progress and Charlie before alpha. The title was left
    // descending, so this also shows that a newly clicked column starts ascending.
    EXPECT_EQ(shown.view.rows(), (std::vector<Ticket*>{b, a, c}));

    // "Cycle / age" does not sort: nothing moves and the arrow stays on Column.
    clickHeader(shown.table(), TicketField::flow);
    EXPECT_EQ(shown.view.rows(), (std::vector<Ticket*>{b, a, c}));
    EXPECT_EQ(shown.table()->horizontalHeader()->sortIndicatorSection(),
              shown.table()->ticketModel()->column(TicketField::column));
}

TEST(TicketList, TextsSortByNumberValueIgnoringCaseWithEmptyNamesFirst)
{
    BoardFixture f;
    // With case ignored but digits compared as characters, "item 10" would land between "ITEM 1"
    // and "Item 2"; compared as numbers, 10 comes after 2.
    f.add("item 10");
    f.add("Item 2");
    f.add("ITEM 1");
    Person* zoe = f.service.createPerson("zoe");
    Person* adam = f.service.createPerson("Adam");
    // Two of the three tickets get a person; the third supplies the empty name.
    f.service.setAssignee(*f.project->tickets()[0], zoe);
    f.service.setAssignee(*f.project->tickets()[1], adam);
    ShownList shown(f);

    clickHeader(shown.table(), TicketField::markedTitle);
    EXPECT_EQ(columnTexts(shown.table(), TicketField::markedTitle), QStringList({"ITEM 1", "Item 2", "item 10"}));

    clickHeader(shown.table(), TicketField::assignee);
    EXPECT_EQ(columnTexts(shown.table(), TicketField::assignee), QStringList({"", "Adam", "zoe"}));
    clickHeader(shown.table(), TicketField::assignee);
    EXPECT_EQ(columnTexts(shown.table(), TicketField::assignee), QStringList({"zoe", "Adam", ""}));
}

TEST(TicketList, UndatedTicketsComeLastAscendingAndFirstDescending)
{
    BoardFixture f;
    Ticket* undated = f.add("Undated");
    Ticket* late = f.add("Late");
    Ticket* soon = f.add("Soon");
    // Late is due in ten days and Soon in one, but Late is created first, so the order by number
    // cannot pass for the order by date.
    late->setDueDate(f.now.addingSeconds(10 * 86400.0));
    soon->setDueDate(f.now.addingSeconds(86400.0));
    f.context.save();
    ShownList shown(f);

    clickHeader(shown.table(), TicketField::due);
    EXPECT_EQ(shown.view.rows(), (std::vector<Ticket*>{soon, late, undated}));
    EXPECT_EQ(columnTexts(shown.table(), TicketField::due).last(), "");
    clickHeader(shown.table(), TicketField::due);
    // Descending is the full reverse: a missing date counts as later than any real one and does
    // not stay at the bottom.
    EXPECT_EQ(shown.view.rows(), (std::vector<Ticket*>{undated, late, soon}));
}

TEST(TicketList, APriorityOutsideTheRangeReadsMediumButSortsByItsNumber)
{
    BoardFixture f;
    Ticket* odd = f.add("Stored as 7");
    Ticket* urgent = f.add("Urgent");
    Ticket* low = f.add("Low");
    // The raw setter stores a number that the TicketPriority setter used for the other two is not
    // given here.
    odd->setPriorityRaw(7);
    urgent->setPriority(TicketPriority::urgent);
    low->setPriority(TicketPriority::low);
    f.context.save();
    ShownList shown(f);

    clickHeader(shown.table(), TicketField::priority);
    // Sorted by the Medium it shows, the odd ticket would stand between Low and Urgent; its stored
    // 7 puts it after Urgent.
    EXPECT_EQ(shown.view.rows(), (std::vector<Ticket*>{low, urgent, odd}));
    EXPECT_EQ(columnTexts(shown.table(), TicketField::priority), QStringList({"Low", "Urgent", "Medium"}));
    // Row 2 holds the odd ticket after the sort above. Its dot must fall back to Medium just as
    // its text does.
    const QModelIndex dot =
        shown.table()->ticketModel()->index(2, shown.table()->ticketModel()->column(TicketField::priority));
    EXPECT_EQ(dot.data(TicketTableModel::dotColourRole).value<QColor>(),
              TicketCard::priorityColour(TicketPriority::medium));
}

TEST(TicketList, ArchivedTicketsShowOnlyWithTheToggleDimmedAndSortByTheirFormerColumn)
{
    BoardFixture f;
    Ticket* active = f.add("Active", f.inProgress);
    Ticket* archived = f.add("Old", f.done);
    Ticket* backlog = f.add("Backlog one");
    f.service.archive(*archived, f.now);
    ShownList shown(f);
    EXPECT_EQ(shown.view.rows(), (std::vector<Ticket*>{active, backlog}));

    TicketFilter withArchived;
    withArchived.includeArchived = true;
    shown.view.setFilter(withArchived);
    ASSERT_EQ(shown.view.rows().size(), 3u);
    // Looked up by id, because the row depends on the current sort.
    const int row = shown.table()->ticketModel()->row(archived->id());
    EXPECT_EQ(shown.table()->ticketModel()->text(row, TicketField::column), "Archived");
    const QModelIndex title = shown.table()->ticketModel()->index(row, 1);
    EXPECT_EQ(title.data(Qt::ForegroundRole).value<QColor>(), secondaryTextColour());

    clickHeader(shown.table(), TicketField::column);
    // The cell reads "Archived", yet the ticket sorts by Done, the third column, and so follows
    // Backlog and In Progress.
    EXPECT_EQ(shown.view.rows(), (std::vector<Ticket*>{backlog, active, archived}));
}

TEST(TicketList, TheTitleCellShowsMarksAndChecklistProgress)
{
    BoardFixture f;
    Ticket* ticket = f.add("Marked");
    f.service.setBlocked(*ticket, true);
    f.service.setThisWeek(*ticket, true);
    f.service.addChecklistItem(*ticket, "One");
    ChecklistItem* two = f.service.addChecklistItem(*ticket, "Two");
    f.service.setChecklistItem(*two, true);
    ShownList shown(f);
    const QModelIndex title = shown.table()->ticketModel()->index(0, 1);
    EXPECT_TRUE(title.data(TicketTableModel::blockedRole).toBool());
    EXPECT_TRUE(title.data(TicketTableModel::thisWeekRole).toBool());
    EXPECT_EQ(title.data(TicketTableModel::checklistRole).toString(), "1/2");
    const QRect cell = shown.table()->visualRect(title);
    const QRect blocked = TicketTableDelegate::partRect(title, cell, TicketTableDelegate::Part::blockedMark);
    const QRect thisWeek = TicketTableDelegate::partRect(title, cell, TicketTableDelegate::Part::thisWeekMark);
    EXPECT_FALSE(blocked.isEmpty());
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1: a mark on pixels
    // 10 to 19 and the next from 24 leave a gap of 24 - 19 - 1 = 4.
    EXPECT_EQ(thisWeek.left() - blocked.right() - 1, TicketTableDelegate::spacing);
}

TEST(TicketList, FlowTextMatchesPrintf)
{
    BoardFixture f;
    const Instant now(1'800'000'000.0);
    struct Case {
        // Dereferenced unchecked in the loop, so each case has to give it.
        std::optional<double> startedHoursAgo;
        std::optional<double> cycleHours; // from the start to the completion
    };
    // Halves (0.5, 1.5, 2.5 days; 0.05 and 2.25 in one decimal) are where
    // printf's rounding of the exact binary value shows.
    const Case cases[] = {
        {36, std::nullopt}, {70, std::nullopt}, {12, std::nullopt}, {60, std::nullopt},
        {200, 36},          {200, 1.2 * 24},    {100, 0.05 * 24},   {500, 2.25 * 24},
    };
    // Without a completion the age shows in whole days, an exact half going to the even digit: 12,
    // 36 and 60 hours are 0.5, 1.5 and 2.5 days and read "0 d old", "2 d old" and "2 d old". A
    // cycle has one decimal: 54 hours are exactly 2.25 days and read "2.2 d cycle".
    for (const Case& c : cases) {
        Ticket* ticket = f.add("Flow");
        const Instant start = now.addingSeconds(-*c.startedHoursAgo * 3600);
        ticket->setStartedAt(start);
        if (c.cycleHours)
            ticket->setCompletedAt(start.addingSeconds(*c.cycleHours * 3600));
        // printf's rounding without the process locale's decimal comma.
        char digits[64];
        // Computed from the instants on the ticket, not from the hours of the case, so that any
        // rounding in the instants is part of the expected value too.
        const double days =
            c.cycleHours ? ticket->completedAt()->secondsSince(start) / 86400.0 : now.secondsSince(start) / 86400.0;
        const char* end =
            std::to_chars(digits, digits + sizeof digits, days, std::chars_format::fixed, c.cycleHours ? 1 : 0).ptr;
        // std::to_chars writes no terminating null, so the length comes from the end pointer.
        const QString expected = QString::fromLatin1(digits, end - digits)
                                 + (c.cycleHours ? QStringLiteral(" d cycle") : QStringLiteral(" d old"));
        EXPECT_EQ(TicketTableModel::flowText(*ticket, now), expected) << expected.toStdString();
    }
    Ticket* never = f.add("Never started");
    EXPECT_EQ(TicketTableModel::flowText(*never, now), "");
    // A completion without a start gives no span to measure, so the text stays empty.
    never->setCompletedAt(now);
    EXPECT_EQ(TicketTableModel::flowText(*never, now), "");

    // Moved back to the backlog: the start stays, the completion goes, so it ages.
    Ticket* back = f.add("Back again", f.inProgress);
    f.service.moveTicket(*back, *f.done, std::nullopt, f.now.addingSeconds(86400));
    f.service.moveTicket(*back, *f.backlog, std::nullopt, f.now.addingSeconds(2 * 86400));
    // Checks only the ending: a completion left behind would make it " d cycle".
    EXPECT_TRUE(TicketTableModel::flowText(*back, f.now.addingSeconds(3 * 86400)).endsWith(" d old"));
}

TEST(TicketList, DoubleClickOrReturnOpensOneTicket)
{
    BoardFixture f;
    for (const char* title : {"One", "Two", "Three", "Four"})
        f.add(title);
    ShownList shown(f);
    QStringList opened;
    QObject::connect(&shown.view, &TicketListView::openRequested, [&](Ticket* t) { opened << t->title(); });

    // Row 1 is Two in the starting order by number. The exact list also shows that one double
    // click opens the ticket once.
    QTest::mouseDClick(shown.table()->viewport(), Qt::LeftButton, {},
                       cellCentre(shown.table(), 1, TicketField::markedTitle));
    EXPECT_EQ(opened, QStringList{"Two"});

    // A single click only selects.
    opened.clear();
    QTest::mouseClick(shown.table()->viewport(), Qt::LeftButton, {},
                      cellCentre(shown.table(), 0, TicketField::reference));
    EXPECT_TRUE(opened.isEmpty());

    // Shift extends the selection from the row clicked just before, 0, to row 2, which becomes the
    // current row; Four stays outside.
    QTest::mouseClick(shown.table()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      cellCentre(shown.table(), 2, TicketField::reference));
    EXPECT_EQ(shown.table()->selectedIDs().size(), 3);
    QTest::keyClick(shown.table(), Qt::Key_Return);
    // Exactly one of the three, the one the keyboard stands on.
    EXPECT_EQ(opened, QStringList{"Three"});
}

TEST(TicketList, FollowsEditsAndKeepsTheSelection)
{
    BoardFixture f;
    Ticket* one = f.add("One");
    Ticket* two = f.add("Two");
    ShownList shown(f);
    shown.table()->selectIDs({two->id()});
    f.service.archive(*one, f.now);
    // No events are processed between the edit and this read, so the rows must be up to date as
    // soon as they are asked for.
    EXPECT_EQ(shown.view.rows(), (std::vector<Ticket*>{two}));
    // Two has moved from row 1 to row 0, so the selection has to follow the ticket, not the row
    // number.
    EXPECT_EQ(shown.table()->selectedIDs(), QList<QUuid>{two->id()});
    Person* ann = f.service.createPerson("Ann");
    f.service.setAssignee(*two, ann);
    // This changes a Person and no ticket, yet the list has to show the new name.
    f.service.updatePerson(*ann, "Anne", "", "");
    EXPECT_EQ(columnTexts(shown.table(), TicketField::assignee), QStringList{"Anne"});
}

TEST(TicketList, TheTitleTakesTheRestButScrollsSidewaysBeforeItIsSqueezed)
{
    BoardFixture f;
    Ticket* ticket = f.add("Audit the payment provider's webhook retries");
    ticket->setBlocked(true);
    f.context.save();
    ShownList shown(f);
    TicketTable* table = shown.table();
    const int title = table->ticketModel()->column(TicketField::markedTitle);
    QHeaderView* header = table->horizontalHeader();
    for (int width : {1600, 1060, 700}) {
        SCOPED_TRACE(width);
        shown.view.resize(width, 600);
        QApplication::processEvents();
        const int sections = header->length();
        EXPECT_GE(header->sectionSize(title), table->fillColumnMinimum());
        EXPECT_GE(table->fillColumnMinimum(), 200);
        // The branch follows the measured title width, not the window width, so the test does not
        // fix where scrolling begins.
        if (header->sectionSize(title) > table->fillColumnMinimum()) {
            // Room to spare: the title fills the row, nothing scrolls.
            EXPECT_EQ(sections, table->viewport()->width());
            EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
        } else {
            // Once the title is at its minimum, what does not fit becomes the scroll range:
            // sections of 1100 pixels in a viewport of 1000 give a maximum of 100.
            EXPECT_EQ(table->horizontalScrollBar()->maximum(), sections - table->viewport()->width());
            EXPECT_GT(table->horizontalScrollBar()->maximum(), 0);
        }
    }
    // Widening another column by hand takes its room from the title.
    shown.view.resize(1600, 600);
    QApplication::processEvents();
    // The title needs at least 50 pixels above its minimum here, or it could not give up the full
    // amount.
    const int before = header->sectionSize(title);
    const int column = table->ticketModel()->column(TicketField::column);
    header->resizeSection(column, header->sectionSize(column) + 50);
    EXPECT_EQ(header->sectionSize(title), before - 50);
}

TEST(TicketList, AtFourteenFortyTheWholeTableFitsWithTheTitleAtItsLeast)
{
    AppliedAppearance appearance;
    BoardFixture f;
    // Enough rows for the scroll bar to take its room.
    for (int i = 0; i < 60; ++i)
        f.add(QStringLiteral("Ticket %1").arg(i));
    ShownList shown(f);
    // The project window beside the sidebar in a main window 1440 wide.
    shown.view.resize(1440 - 221, 900 - 100);
    QApplication::processEvents();
    TicketTable* table = shown.table();
    // The list is 1219 by 800 now. The scroll bar narrows the viewport, so without it the fit
    // would be checked with more room than a long list leaves.
    ASSERT_TRUE(table->verticalScrollBar()->isVisible());
    QHeaderView* header = table->horizontalHeader();
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << "nothing scrolls sideways";
    EXPECT_LE(header->length(), table->viewport()->width()) << "the last column is whole";
    EXPECT_GE(header->sectionSize(table->ticketModel()->column(TicketField::markedTitle)), table->fillColumnMinimum());
}

// A reference code is as wide as its number in the list and the archive: a
// key of up to six letters, the widest among them, with up to the largest
// number a ticket can hold reads whole as the cell draws it, at the window's
// narrow width, and the title keeps its least room. A longer key, which only
// a backup brings, is cut at the widest code the application makes.
TEST(TicketList, AReferenceCodeOfManyDigitsReadsWhole)
{
    // 9223372036854775807, so 19 digits: with a six-letter key and the hyphen the code has 26
    // characters.
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    const struct {
        const char* key;
        qint64 number;
        bool whole;
    } cases[] = {
        {"MOB", 12345, true},
        {"MOBILE", 1234567890123, true},
        {"USED", largest, true},
        {"WWWWWW", largest, true},
        {"MMMMMM", largest, true},
        {"MOBILE", largest, true},
        {"WWWWWWWWWWWW", largest, false},
    };
    for (const char* view : {"list", "archive"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(view) + ' ' + c.key + ' ' + std::to_string(c.number));
            BoardFixture f;
            f.project->setKey(QString::fromLatin1(c.key));
            Ticket* first = f.add(QStringLiteral("First"));
            Ticket* last = f.add(QStringLiteral("Last"));
            // First keeps its short code, so a column measured from the first row alone would cut
            // this one.
            last->setNumber(c.number);
            const bool archive = std::string_view(view) == "archive";
            if (archive) {
                f.service.archive(*first, f.now);
                f.service.archive(*last, f.now);
            }
            // Owns either view through QWidget, which has no table(); each branch therefore takes
            // the table from the concrete type first. Being declared after the fixture, the view
            // is destroyed before the project.
            std::unique_ptr<QWidget> shown;
            TicketTable* table = nullptr;
            if (archive) {
                auto* archived = new ArchivedView(f.context, *f.project, {});
                table = archived->table();
                shown.reset(archived);
            } else {
                auto* list = new TicketListView(f.context, *f.project, {});
                table = list->table();
                shown.reset(list);
            }
            shown->resize(680, 600);
            shown->show();
            QApplication::processEvents();

            const int column = table->ticketModel()->column(TicketField::reference);
            const int row = table->ticketModel()->row(last->id());
            // The text as drawn, cut or not, which the model's own text would not tell.
            const QString text = table->shownText(table->ticketModel()->index(row, column));
            if (c.whole) {
                EXPECT_EQ(text, last->referenceCode());
            } else {
                EXPECT_TRUE(text.endsWith(u'\u2026')) << text.toStdString();
                const QString widest = TicketCodeWidth::largestCode(QFontMetricsF(table->font()));
                // The bound is the widest code plus the padding on both sides; the extra 1 covers
                // rounding a fractional text width up to whole pixels.
                EXPECT_LE(table->horizontalHeader()->sectionSize(column),
                          QFontMetricsF(table->font()).horizontalAdvance(widest) + 2 * TicketTableDelegate::cellPadding
                              + 1);
            }
            // The two tables show the title through different fields, and the column lookup needs
            // the one in use.
            const int title = table->ticketModel()->column(archive ? TicketField::title : TicketField::markedTitle);
            EXPECT_GE(table->horizontalHeader()->sectionSize(title), table->fillColumnMinimum());
        }
    }
}
