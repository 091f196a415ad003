/*
 * Drives the archive list as a shown widget: tickets are made and archived through the fixture's
 * service, and rows, footer, empty state and opened tickets are read back from the view. Filters
 * are passed in at construction or set later, and clicks go to the table's viewport at places
 * worked out from its model and delegate. Archiving or restoring while the view is shown must
 * reach it without the test asking for a refresh.
 */
#include "Board/ArchivedView.h"

#include "Board/TicketTableDelegate.h"
#include "Kit/ContentUnavailableView.h"
#include "Kit/ErrorAlert.h"

#include <QAction>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "TicketTableSupport.h"

namespace {

// Shows the view and processes events at once, so that rows have their places before a test clicks
// on them. The view works on the fixture's context and project, so the fixture must be declared
// first and outlive it.
struct ShownArchive {
    explicit ShownArchive(BoardFixture& f, const TicketFilter& filter = {}) : view(f.context, *f.project, filter)
    {
        view.resize(1100, 500);
        view.show();
        QApplication::processEvents();
    }
    TicketTable* table() const { return view.table(); }
    ArchivedView view;
};

// Archived one after the other, a minute apart, in the order given.
void archiveInOrder(BoardFixture& f, const std::vector<Ticket*>& tickets)
{
    // Three tickets get the times now, now + 60 s and now + 120 s, so the last one given is the
    // newest and comes first in the view.
    for (std::size_t i = 0; i < tickets.size(); ++i)
        f.service.archive(*tickets[i], f.now.addingSeconds(60.0 * double(i)));
}

void clickRestore(ShownArchive& shown, int row)
{
    // The delegate says where the button lies within the cell, so the click follows its layout.
    // The row counts in the order shown, not in the order of archiving.
    const QModelIndex index =
        shown.table()->ticketModel()->index(row, shown.table()->ticketModel()->column(TicketField::restore));
    const QRect button = TicketTableDelegate::partRect(index, shown.table()->visualRect(index),
                                                       TicketTableDelegate::Part::restoreButton);
    QTest::mouseClick(shown.table()->viewport(), Qt::LeftButton, {}, button.center());
}

} // namespace

TEST(ArchivedView, EmptyStatesSayWhetherTheFilterHidesTickets)
{
    BoardFixture f;
    f.add("Active");
    {
        ShownArchive shown(f);
        EXPECT_TRUE(shown.view.showsEmptyState());
        EXPECT_EQ(shown.view.emptyState()->titleLabel()->text(), "No archived tickets");
        EXPECT_EQ(shown.view.emptyState()->descriptionLabel()->text(),
                  "Archive a ticket from its window and it appears here.");
        EXPECT_EQ(shown.view.footer()->text(), "0 archived tickets. Double-click to open one.");
    }
    // The List's toggle alone makes the filter active, too.
    for (const auto& narrow : {std::function<void(TicketFilter&)>([](TicketFilter& t) { t.text = "nothing like it"; }),
                               std::function<void(TicketFilter&)>([](TicketFilter& t) { t.includeArchived = true; })}) {
        // Nothing is archived in this fixture, so neither filter really hides a ticket: the other
        // wording follows from a filter being active at all.
        TicketFilter filter;
        narrow(filter);
        ShownArchive shown(f, filter);
        EXPECT_EQ(shown.view.emptyState()->titleLabel()->text(), "No archived tickets match");
        EXPECT_EQ(shown.view.emptyState()->descriptionLabel()->text(),
                  "Clear the filters to see every archived ticket.");
    }
}

TEST(ArchivedView, FooterCountsTheRowsShown)
{
    // One takes the singular; zero and three take the plural.
    EXPECT_EQ(ArchivedView::footerText(0), "0 archived tickets. Double-click to open one.");
    EXPECT_EQ(ArchivedView::footerText(1), "1 archived ticket. Double-click to open one.");
    EXPECT_EQ(ArchivedView::footerText(3), "3 archived tickets. Double-click to open one.");

    BoardFixture f;
    Ticket* one = f.add("One");
    f.service.archive(*one, f.now);
    ShownArchive shown(f);
    EXPECT_FALSE(shown.view.showsEmptyState());
    EXPECT_EQ(shown.view.footer()->text(), "1 archived ticket. Double-click to open one.");

    // Thousands in plain digits, whatever the machine's language.
    f.addMany(1233, [&](Ticket& ticket) { f.service.archive(ticket, f.now); });
    // The one archived earlier and these 1233 make 1234, a number that many languages would write
    // with a separator. The view was already open, so the footer has to follow the change.
    EXPECT_EQ(shown.view.footer()->text(), "1234 archived tickets. Double-click to open one.");
}

TEST(ArchivedView, NewestArchiveFirstThenHeadersSort)
{
    BoardFixture f;
    std::vector<Ticket*> tickets;
    // Odd indexes go to Done: tickets[1] and tickets[9] are MOB-2 and MOB-10 there, while
    // tickets[4] is MOB-5 in the backlog. The orphan, added eleventh, is MOB-11.
    for (int i = 0; i < 10; ++i)
        tickets.push_back(f.add(QStringLiteral("Ticket %1").arg(i + 1), i % 2 ? f.done : f.backlog));
    Ticket* orphan = f.add("No column");
    archiveInOrder(f, {tickets[1], tickets[9], tickets[4], orphan});
    orphan->setColumn(nullptr);
    f.context.save();
    ShownArchive shown(f);
    EXPECT_EQ(shown.view.rows(), (std::vector<Ticket*>{orphan, tickets[4], tickets[9], tickets[1]}));

    clickHeader(shown.table(), TicketField::reference);
    // Sorted by number: as plain text, MOB-10 and MOB-11 would come before MOB-2.
    EXPECT_EQ(columnTexts(shown.table(), TicketField::reference), QStringList({"MOB-2", "MOB-5", "MOB-10", "MOB-11"}));
    // Without a column: empty cell, position 0, with the first column's tickets.
    clickHeader(shown.table(), TicketField::wasIn);
    EXPECT_EQ(columnTexts(shown.table(), TicketField::wasIn), QStringList({"Backlog", "", "Done", "Done"}));
}

TEST(ArchivedView, RestoreByButtonPutsTheTicketLastInItsColumn)
{
    BoardFixture f;
    Ticket* first = f.add("First");
    Ticket* archived = f.add("Archived");
    f.add("Third");
    f.service.archive(*archived, f.now);
    ShownArchive shown(f);
    shown.table()->selectIDs({archived->id()});
    clickRestore(shown, 0);
    EXPECT_FALSE(archived->isArchived());
    EXPECT_TRUE(shown.view.rows().empty());
    // The ticket stood between First and Third before it was archived; it comes back behind Third,
    // not in its old place.
    EXPECT_EQ(f.backlog->activeTickets().back(), archived);
    EXPECT_EQ(f.backlog->activeTickets().front(), first);
    EXPECT_FALSE(shown.view.errorAlert()->pending().has_value());
}

TEST(ArchivedView, RestoreFromTheMenuRestoresEverySelectedRow)
{
    BoardFixture f;
    std::vector<Ticket*> tickets;
    for (int i = 0; i < 4; ++i)
        tickets.push_back(f.add(QStringLiteral("T%1").arg(i)));
    archiveInOrder(f, tickets);
    ShownArchive shown(f);
    // With the newest first the rows read T3, T2, T1, T0, so this selects rows 0, 1 and 3. The gap
    // shows that restoring one row does not shift the others out of the selection.
    shown.table()->selectIDs({tickets[0]->id(), tickets[2]->id(), tickets[3]->id()});
    shown.view.restoreAction()->trigger();
    EXPECT_EQ(shown.view.rows(), (std::vector<Ticket*>{tickets[1]}));
    EXPECT_FALSE(tickets[0]->isArchived());
    EXPECT_FALSE(tickets[3]->isArchived());
    // Identifiers that lost their row select nothing; the one left is not selected.
    EXPECT_TRUE(shown.table()->selectedIDs().isEmpty());
}

TEST(ArchivedView, AFilterNarrowsTheArchiveAndDoubleClickOpensAnArchivedTicket)
{
    BoardFixture f;
    Person* ann = f.service.createPerson("Ann");
    Ticket* hers = f.add("Hers");
    Ticket* other = f.add("Other");
    f.service.setAssignee(*hers, ann);
    archiveInOrder(f, {hers, other});
    TicketFilter filter;
    filter.assigneeID = ann->id();
    ShownArchive shown(f, filter);
    EXPECT_EQ(shown.view.rows(), (std::vector<Ticket*>{hers}));
    // Without the filter the later archived `other` takes row 0 and `hers` moves to row 1, the row
    // double-clicked below.
    shown.view.setFilter({});
    EXPECT_EQ(shown.view.rows().size(), 2u);

    std::vector<Ticket*> opened;
    QObject::connect(&shown.view, &ArchivedView::openRequested, [&](Ticket* t) { opened.push_back(t); });
    QTest::mouseDClick(shown.table()->viewport(), Qt::LeftButton, {}, cellCentre(shown.table(), 1, TicketField::title));
    EXPECT_EQ(opened, std::vector<Ticket*>{hers});
    // Opening a ticket from the archive must not restore it.
    EXPECT_TRUE(hers->isArchived());
}
