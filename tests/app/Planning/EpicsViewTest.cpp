/*
 * Tests the page of a project's epics: the order of its cards, the field that adds an epic, what
 * the cards count and the sheet that opens from them. ShownEpics shows the page over a fixture's
 * project and finds cards by name. After a change in the store the event loop gets a turn and the
 * card is looked up again, so no test relies on an old card showing the new state. EpicCard is
 * also tested without the page, for its dates and for its layout at several widths.
 */
#include "Planning/EpicsView.h"

#include "Kit/ContentUnavailableView.h"
#include "Planning/EpicCard.h"
#include "Planning/EpicDetailSheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "PartRects.h"
#include "PlanningFixture.h"

namespace {

struct ShownEpics {
    // The view works on the fixture's context and project, so the fixture has to be built first
    // and outlive this.
    explicit ShownEpics(PlanningFixture& f) : view(f.context, *f.project)
    {
        view.resize(1000, 700);
        view.show();
        QApplication::processEvents();
    }
    ~ShownEpics()
    {
        // A sheet left open by a test is closed while the page that shows it still exists.
        if (view.sheet())
            view.sheet()->close();
    }
    QStringList names() const
    {
        QStringList names;
        for (const EpicCard* card : view.cards())
            names << card->name();
        return names;
    }
    // The first card with that name, or null. Ask again after a change, as the page may show the
    // epic on another card.
    EpicCard* card(const QString& name) const
    {
        for (EpicCard* card : view.cards())
            if (card->name() == name)
                return card;
        return nullptr;
    }
    EpicsView view;
};

} // namespace

TEST(EpicsView, OrdersDatedEpicsByDueInstantThenUndatedOnesByPlainName)
{
    PlanningFixture f;
    const Instant early = f.day(2026, 3, 1);
    const Instant sameDayLater = early.addingSeconds(3600); // another instant of the same day
    f.epic("zulu undated");
    f.epic("Zeta undated");
    f.epic("alpha undated");
    f.epic("Beta due later", f.day(2026, 5, 1));
    f.epic("b same instant", early);
    f.epic("A same instant", early);
    // Due one hour after the two before it. Sorted by day alone, its name would put it between "A
    // same instant" and "b same instant"; by instant it comes after both.
    f.epic("Aa same day, an hour later", sameDayLater);
    ShownEpics shown(f);
    // The undated names compare by character code, where capitals come before small letters:
    // "Zeta" is ahead of "alpha". The epics were made in another order, so the order of making
    // cannot pass for the right one.
    EXPECT_EQ(shown.names(), QStringList({"A same instant", "b same instant", "Aa same day, an hour later",
                                          "Beta due later", "Zeta undated", "alpha undated", "zulu undated"}));
}

TEST(EpicsView, AProjectWithoutEpicsShowsTheFieldTheEmptyStateAndTheNoEpicCard)
{
    PlanningFixture f;
    ShownEpics shown(f);
    EXPECT_TRUE(shown.view.cards().empty());
    EXPECT_TRUE(shown.view.emptyState()->isVisible());
    EXPECT_EQ(shown.view.emptyState()->titleLabel()->text(), "No epics yet");
    // The card for tickets without an epic stays when there is nothing to count, and then reads
    // zeros.
    EXPECT_EQ(shown.view.unassignedCountsLabel()->text(), "0 tickets, 0 open");
    EXPECT_EQ(shown.view.newNameField()->placeholderText(), "New epic");
    EXPECT_FALSE(shown.view.addButton()->isEnabled());
}

TEST(EpicsView, AddingByButtonTrimsTheNameEmptiesTheFieldAndOpensTheNewEpicsSheet)
{
    PlanningFixture f;
    ShownEpics shown(f);
    QTest::keyClicks(shown.view.newNameField(), "  Checkout  ");
    ASSERT_TRUE(shown.view.addButton()->isEnabled());
    QTest::mouseClick(shown.view.addButton(), Qt::LeftButton);
    // Lets the page follow the new epic before its cards and empty state are read.
    QApplication::processEvents();

    ASSERT_EQ(f.project->epics().size(), 1);
    const Epic* epic = f.project->epics()[0];
    EXPECT_EQ(epic->name(), "Checkout");
    EXPECT_EQ(shown.view.newNameField()->text(), "");
    ASSERT_NE(shown.view.sheet(), nullptr);
    // The sheet must belong to the epic just made, not merely be open.
    EXPECT_EQ(shown.view.sheet()->epicID(), epic->id());
    EXPECT_FALSE(shown.view.emptyState()->isVisible());
    EXPECT_EQ(shown.names(), QStringList({"Checkout"}));
}

TEST(EpicsView, ReturnTriesEvenABlankNameAndTheServiceSaysWhyNot)
{
    PlanningFixture f;
    f.epic("Checkout");
    ShownEpics shown(f);
    struct Case {
        QString typed;
        bool buttonEnabled;
        QString sentence;
    };
    // Blank input disables the button, but Return still goes through to the service, so the user
    // gets a reason. The last row is trimmed and compared without regard to case, so " CHECKOUT "
    // meets "Checkout" and is named without its blanks.
    for (const Case& c : std::vector<Case>{
             {"   ", false, "A name, title or comment cannot be empty."},
             {"\t", false, "A name, title or comment cannot be empty."},
             {" CHECKOUT ", true, "\"CHECKOUT\" is already in use."},
         }) {
        shown.view.newNameField()->setText(c.typed);
        EXPECT_EQ(shown.view.addButton()->isEnabled(), c.buttonEnabled) << c.typed.toStdString();
        QTest::keyClick(shown.view.newNameField(), Qt::Key_Return);
        EXPECT_EQ(takeAlert(shown.view.errorAlert()), c.sentence);
        EXPECT_EQ(shown.view.newNameField()->text(), c.typed) << "the field keeps what was typed";
        EXPECT_EQ(shown.view.sheet(), nullptr);
    }
    // Still the one epic from the start: no try added another.
    EXPECT_EQ(f.project->epics().size(), 1);
}

TEST(EpicsView, CardsShowDatesLatenessAndCountsOfTheirActiveTickets)
{
    PlanningFixture f;
    // Due three days ago like the next epic, but with nothing left to do; the pair shows that a
    // past due day alone does not make an epic late.
    Epic* finished = f.epic("Finished", f.daysFromToday(-3));
    f.ticket("Shipped", f.done, finished);
    Epic* late = f.epic("Late one", f.daysFromToday(-3));
    f.ticket("Shipped too", f.done, late);
    Ticket* stillOpen = f.ticket("Still open", f.inProgress, late);
    f.service.setBlocked(*stillOpen, true);
    Ticket* archived = f.ticket("Archived", f.backlog, late);
    // Left out of the counts: with it, the card would read 1 of 3 done and 1 not started.
    f.service.archive(*archived, f.now);
    f.epic("Empty");
    f.ticket("Loose done", f.done);
    f.ticket("Loose open", f.backlog);
    Ticket* looseArchived = f.ticket("Loose archived", f.backlog);
    f.service.archive(*looseArchived, f.now);
    ShownEpics shown(f);

    const EpicCard* finishedCard = shown.card("Finished");
    ASSERT_NE(finishedCard, nullptr);
    EXPECT_FALSE(finishedCard->isLate()) << "past due with everything done";
    EXPECT_EQ(finishedCard->countsAsDrawn(), QStringList({"1 of 1 done (100%)", "0 not started", "0 in progress"}));

    const EpicCard* lateCard = shown.card("Late one");
    EXPECT_TRUE(lateCard->isLate());
    EXPECT_FALSE(lateCard->partRect(EpicCard::Part::lateMark).isEmpty());
    EXPECT_EQ(lateCard->datesColour(), problemColour());
    // The blocked ticket is counted twice, as in progress and as blocked. The fourth count appears
    // only when there is one, as the other two cards show.
    EXPECT_EQ(lateCard->countsAsDrawn(),
              QStringList({"1 of 2 done (50%)", "0 not started", "1 in progress", "1 blocked"}));

    const EpicCard* emptyCard = shown.card("Empty");
    EXPECT_FALSE(emptyCard->isLate());
    EXPECT_EQ(emptyCard->dates(), "No dates");
    // No tickets at all reads as 0% done, with no division by zero.
    EXPECT_EQ(emptyCard->countsAsDrawn(), QStringList({"0 of 0 done (0%)", "0 not started", "0 in progress"}));
    EXPECT_TRUE(emptyCard->partRect(EpicCard::Part::blockedCount).isEmpty());
    EXPECT_EQ(emptyCard->datesColour(), secondaryTextColour());

    // The done and the open loose ticket make two, one of them open; the archived one is not
    // counted.
    EXPECT_EQ(shown.view.unassignedCountsLabel()->text(), "2 tickets, 1 open");

    // On a narrow card the counts take more lines, each whole and clear of the others.
    EpicCard narrow;
    narrow.setEpic(*late, f.now);
    for (const int width : {180, 260, 600}) {
        // The card has no layout round it, so the test gives it the height it asks for at this
        // width, as a layout would.
        narrow.resize(width, narrow.heightForWidth(width));
        std::vector<NamedRect> parts;
        for (const QRect& count : narrow.countRects()) {
            parts.push_back({QStringLiteral("count"), count});
            // QRect's right() is the last pixel inside, so in a card 180 wide it may be 179 at
            // most.
            EXPECT_LT(count.right(), width) << width;
        }
        parts.push_back({QStringLiteral("progress"), narrow.partRect(EpicCard::Part::progressBar)});
        const QStringList found = overlaps(parts);
        EXPECT_TRUE(found.isEmpty()) << width << ": " << found.join(u'\n').toStdString();
        // The last count lies on the lowest line, so if it fits, the height asked for was enough.
        EXPECT_LE(narrow.countRects().back().bottom(), narrow.height()) << width;
    }
}

TEST(EpicCard, DatesTextNamesWhatIsSet)
{
    // A fixed time zone and locale keep the texts the same on any machine. The zone matters: the
    // start of 2 March in Berlin is still 23:00 on 1 March in UTC.
    const UserCalendar calendar{QTimeZone("Europe/Berlin"), Qt::Monday};
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    const Instant start = calendar.startOfDay(QDate(2026, 3, 2));
    const Instant due = calendar.startOfDay(QDate(2026, 4, 17));
    EXPECT_EQ(EpicCard::datesText(start, due, calendar, british), "2 Mar 2026 \u2192 17 Apr 2026");
    // With one date missing, a word takes the place of the arrow, to tell a start from a due day.
    EXPECT_EQ(EpicCard::datesText(start, std::nullopt, calendar, british), "From 2 Mar 2026");
    EXPECT_EQ(EpicCard::datesText(std::nullopt, due, calendar, british), "Due 17 Apr 2026");
    EXPECT_EQ(EpicCard::datesText(std::nullopt, std::nullopt, calendar, british), "No dates");
}

TEST(EpicsView, CardsFollowTicketEditsAndAClickOpensTheSheet)
{
    PlanningFixture f;
    Epic* epic = f.epic("Checkout");
    Ticket* ticket = f.ticket("Pay", f.backlog, epic);
    ShownEpics shown(f);
    EpicCard* card = shown.card("Checkout");
    EXPECT_EQ(card->countsAsDrawn().front(), "0 of 1 done (0%)");

    f.service.moveTicket(*ticket, *f.done, std::nullopt, f.now);
    QApplication::processEvents();
    // Looked up anew, since the page may have replaced the card when the ticket moved.
    EXPECT_EQ(shown.card("Checkout")->countsAsDrawn().front(), "1 of 1 done (100%)");

    // Clicks near the card's top left corner, where QTest would otherwise take the centre.
    QTest::mouseClick(shown.card("Checkout"), Qt::LeftButton, {}, QPoint(40, 20));
    ASSERT_NE(shown.view.sheet(), nullptr);
    EXPECT_EQ(shown.view.sheet()->epicID(), epic->id());
}

TEST(EpicsView, DeletingFromTheSheetClosesItThenDeletesTheEpicOnTheNextTurn)
{
    PlanningFixture f;
    Epic* epic = f.epic("Checkout");
    Ticket* ticket = f.ticket("Pay", f.backlog, epic);
    // Copied now, because the epic cannot be asked for it once it is deleted.
    const QUuid id = epic->id();
    ShownEpics shown(f);
    shown.view.edit(epic);
    EpicDetailSheet* sheet = shown.view.sheet();
    ASSERT_NE(sheet, nullptr);
    sheet->requestDelete();
    ASSERT_NE(sheet->deleteConfirmation(), nullptr);
    EXPECT_EQ(sheet->deleteConfirmation()->informativeText(), "Its tickets stay on the board without an epic.");
    ASSERT_TRUE(pressMessageButton(sheet->deleteConfirmation(), "Delete epic"));

    // The page has let go of the sheet already, while the epic goes only on a later turn. So the
    // sheet is never left showing a deleted epic.
    EXPECT_EQ(shown.view.sheet(), nullptr);
    QTest::qWait(20);
    // Looked up by id, as the old pointer must not be used any more.
    EXPECT_EQ(f.context.object<Epic>(id), nullptr);
    EXPECT_EQ(ticket->epic(), nullptr);
    EXPECT_TRUE(shown.view.cards().empty());
    // The ticket outlived its epic and now counts among those without one.
    EXPECT_EQ(shown.view.unassignedCountsLabel()->text(), "1 tickets, 1 open");
}

// A save that moves the epic's card (a new name sorts it last, out of sight)
// leaves the keyboard on the card that shows that epic now, scrolled into
// view, not on the card that took its old place.
TEST(EpicsView, AfterASaveThatMovesItsCardTheKeyboardIsOnThatEpicsCardInSight)
{
    PlanningFixture f;
    // Twelve undated epics, "Epic 00" to "Epic 11". "Billing" sorts before them and "Zero-downtime
    // billing" after them, so the rename takes the card from first to last.
    for (int i = 0; i < 12; ++i)
        f.epic(QStringLiteral("Epic %1").arg(i, 2, 10, QLatin1Char('0')));
    const QUuid billing = f.epic("Billing")->id();
    ShownEpics shown(f);
    // Small enough that the cards do not all fit, so the last one is in sight only if the page
    // scrolls to it.
    shown.view.resize(700, 400);
    // Makes a window the active one without waiting for a window system to do it; the focus counts
    // only there.
    const auto giveKeyboardTo = [](QWidget& window) {
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    };
    giveKeyboardTo(shown.view);
    EpicCard* card = shown.card("Billing");
    // The move proves nothing unless the card starts at the front.
    ASSERT_EQ(card, shown.view.cards().front());
    card->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card, Qt::Key_Return);
    EpicDetailSheet* sheet = shown.view.sheet();
    ASSERT_NE(sheet, nullptr);
    giveKeyboardTo(*sheet);
    // With the old name selected, the typing replaces it instead of adding to it.
    sheet->nameField()->selectAll();
    QTest::keyClicks(sheet->nameField(), "Zero-downtime billing");
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    // Hands the keyboard back to the page, as a desktop does when the sheet over it closes.
    giveKeyboardTo(shown.view);
    QTest::qWait(20);

    ASSERT_EQ(shown.view.sheet(), nullptr);
    ASSERT_EQ(shown.view.cards().back()->epicID(), billing) << "the save did not move the card";
    // The cast gives null when the focus is nowhere or on something other than a card, and the
    // next line then ends the test.
    auto* focused = qobject_cast<EpicCard*>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->epicID(), billing) << "the keyboard is on " << focused->name().toStdString();
    const QWidget* viewport = focused->parentWidget();
    // Climbs to the scroll area's viewport, known by the object name Qt gives it. Its rectangle is
    // the part of the page in sight, and the whole card must lie within it.
    while (viewport && viewport->objectName() != "qt_scrollarea_viewport")
        viewport = viewport->parentWidget();
    ASSERT_NE(viewport, nullptr);
    EXPECT_TRUE(viewport->rect().contains(QRect(focused->mapTo(viewport, QPoint()), focused->size())))
        << "the card is out of sight";
}
