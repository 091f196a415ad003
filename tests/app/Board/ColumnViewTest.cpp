/*
 * Puts a column view on screen at a fixed size and works it with drags, clicks and keys, then
 * compares the view's cards with the tickets of the column behind it. A drag carries the id of a
 * ticket as mime data. The view turns the height of the pointer into a ticket to land in front of,
 * or into the end of the column. Refusals the user should read leave the view through
 * errorOccurred, and opening a card through openRequested. Only cards near the screen have
 * widgets, so tests call showCard before they measure or click one.
 */
#include "Board/ColumnView.h"

#include "Board/TicketCard.h"
#include "Kit/CapsuleLabel.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <map>

#include "BoardFixture.h"

namespace {

// A column view on screen, as the board shows it.
struct ShownColumn {
    // The view refers to the fixture's context, column and project. The tests declare the fixture
    // first, so the view is destroyed before what it shows.
    ShownColumn(BoardFixture& f, BoardColumn* column, const TicketFilter& filter = {})
        : view(f.context, *column, *f.project, filter)
    {
        // The fixed height decides how many cards fit, which the tests of long columns rely on.
        // Showing the view and processing events completes the layout, so that positions can be
        // asked for straight away.
        view.resize(ColumnView::width, 700);
        view.show();
        QApplication::processEvents();
    }
    ColumnView view;
};

} // namespace

// The drags of a column holding A, B, C, D, each from the same start.
TEST(ColumnView, DropsPlaceTheCardInFrontOfTheTargetOrAtTheEnd)
{
    // One drag, with the titles expected in the column afterwards, from top to bottom.
    struct Case {
        const char* dragged;
        const char* onto; // null: free space of the column
        QStringList expected;
    };
    // The dragged card is taken out first and then put in front of the target. A onto C leaves B,
    // C, D and gives B, A, C, D. D onto B leaves A, B, C and gives A, D, B, C. Free space means
    // the end.
    const std::vector<Case> cases{
        {"A", "C", {"B", "A", "C", "D"}},     {"D", "B", {"A", "D", "B", "C"}},
        {"C", nullptr, {"A", "B", "D", "C"}}, {"X", "B", {"A", "X", "B", "C", "D"}}, // X comes from another column
        {"A", "B", {"A", "B", "C", "D"}}, // onto the card just below: placed there again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dragged) + " onto " + (c.onto ? c.onto : "free space"));
        // A fresh fixture for each case, so that no drag starts from the order the one before it
        // left.
        BoardFixture f;
        std::map<QString, Ticket*> byTitle;
        for (const char* title : {"A", "B", "C", "D"})
            byTitle[title] = f.add(title, f.backlog);
        // X starts in the Done column, so the column on screen holds only A to D before the drop.
        byTitle["X"] = f.add("X", f.done);
        ShownColumn column(f, f.backlog);

        const QPoint at = c.onto ? cardCentre(&column.view, byTitle[c.onto]) : freeSpace(&column.view);
        // A drop that leaves the order as it was, such as A onto B, still counts as accepted. Only
        // a card dropped on itself is turned down, as a later test shows.
        EXPECT_TRUE(dropTicket(&column.view, byTitle[c.dragged], at));
        EXPECT_EQ(BoardFixture::titles(f.backlog->activeTickets()), c.expected);
        // The view has to follow the model by itself, as nothing here asks it to refresh.
        EXPECT_EQ(BoardFixture::titles(column.view.cards()), c.expected);
        EXPECT_FALSE(column.view.isDropTargeted());
    }
}

TEST(ColumnView, ACardLetGoInAGapLandsThereAndALineShowsWhereWhileItIsHeld)
{
    BoardFixture f;
    std::map<QString, Ticket*> byTitle;
    for (const char* title : {"A", "B", "C", "D"})
        byTitle[title] = f.add(title, f.backlog);
    ShownColumn column(f, f.backlog);
    ColumnView* view = &column.view;
    // Measured anew at each call and in the coordinates of the view, which are those of the drag
    // events. The rectangles therefore stay right after a drop has changed the order.
    const auto card = [&](const char* title) {
        TicketCard* shown = view->showCard(byTitle[title]);
        return QRect(shown->mapTo(view, QPoint(0, 0)), shown->size());
    };
    // The middle of the gap between two cards, and a point in the column's
    // margin beside a card.
    const auto gapBetween = [&](const char* above, const char* below) {
        // QRect::bottom is the last row inside the card. If the upper card ends at 89 and the
        // lower one starts at 98, the point is at 93, on neither of them.
        return QPoint(ColumnView::width / 2, (card(above).bottom() + card(below).top()) / 2);
    };

    // The caller owns the mime data that toMimeData returns. The drag events only point to it, so
    // it has to outlive them.
    std::unique_ptr<QMimeData> mime(TicketDragItem{byTitle["D"]->id()}.toMimeData());
    QDragEnterEvent enter(gapBetween("A", "B"), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    QWidget* line = view->insertionLine();
    // Stops the test here, as the position of a hidden line would say nothing.
    ASSERT_TRUE(line->isVisible());
    const QRect drawn(line->mapTo(view, QPoint(0, 0)), line->size());
    EXPECT_GT(drawn.top(), card("A").bottom());
    EXPECT_LT(drawn.bottom(), card("B").top());
    // Over a card the line stands in front of it; below the last, after it.
    QDragMoveEvent overC(card("C").center(), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &overC);
    // The line lies between B and C, because a card let go over C lands in front of C.
    EXPECT_LT(line->mapTo(view, QPoint(0, 0)).y(), card("C").top());
    EXPECT_GT(line->mapTo(view, QPoint(0, 0)).y(), card("B").bottom());
    QDragMoveEvent below(QPoint(ColumnView::width / 2, card("D").bottom() + 40), Qt::MoveAction, mime.get(),
                         Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &below);
    // 40 points below D there is no card to land in front of, so the line moves to the end of the
    // column.
    EXPECT_GT(line->mapTo(view, QPoint(0, 0)).y(), card("D").bottom());
    QDragLeaveEvent leave;
    QApplication::sendEvent(view, &leave);
    EXPECT_FALSE(line->isVisible());

    // This is the gap the line marked first, so D lands where the line stood.
    EXPECT_TRUE(dropTicket(view, byTitle["D"], gapBetween("A", "B")));
    EXPECT_EQ(BoardFixture::titles(f.backlog->activeTickets()), QStringList({"A", "D", "B", "C"}));
    EXPECT_FALSE(line->isVisible());
    // Only the height counts: in the column's margin beside a card is on it.
    EXPECT_TRUE(dropTicket(view, byTitle["A"], QPoint(3, card("C").center().y())));
    // Starts from A, D, B, C, as the drop before left it. The pointer is 3 points from the left
    // edge, beside C, and A goes in front of C.
    EXPECT_EQ(BoardFixture::titles(f.backlog->activeTickets()), QStringList({"D", "B", "A", "C"}));
}

// In front of the first card the line stands in a gap as between two cards,
// below the header; the card let go there lands first.
TEST(ColumnView, OverTheFirstCardTheLineShowsAboveItAndTheCardLandsFirst)
{
    BoardFixture f;
    std::vector<Ticket*> tickets;
    // More cards than fit into the view, so the first card is tested in a column that scrolls.
    for (int i = 0; i < 30; ++i)
        tickets.push_back(f.add(QStringLiteral("Card %1").arg(i), f.backlog));
    Ticket* dragged = f.add("Dragged", f.done);
    ShownColumn column(f, f.backlog);
    ColumnView* view = &column.view;
    const auto rectOf = [&](QWidget* widget) { return QRect(widget->mapTo(view, QPoint(0, 0)), widget->size()); };
    const QRect header = rectOf(view->nameLabel());
    const QRect first = rectOf(view->showCard(tickets[0]));
    std::unique_ptr<QMimeData> mime(TicketDragItem{dragged->id()}.toMimeData());
    QWidget* line = view->insertionLine();

    // Three heights that must all mean the first place: 1 point inside the card, a quarter of the
    // way down, and 3 points above it, where there is no card under the pointer.
    const std::vector<std::pair<const char*, int>> heights{
        {"just inside the first card's top", first.top() + 1},
        {"over the upper half of the first card", first.top() + first.height() / 4},
        {"in the gap above the first card", first.top() - 3},
    };
    for (const auto& [where, y] : heights) {
        SCOPED_TRACE(where);
        const QPoint at(ColumnView::width / 2, y);
        QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
        ASSERT_TRUE(line->isVisible());
        const QRect drawn = rectOf(line);
        // The line has to be clear of both the card and the header, so that it is neither covered
        // nor cut off at the top of the list.
        EXPECT_LT(drawn.bottom(), first.top());
        EXPECT_GT(drawn.top(), header.bottom());
        // The target of the drop has to agree with the line, or the card would land somewhere
        // other than shown.
        EXPECT_EQ(view->dropTargetAt(at), tickets[0]);
        // Hides the line again, so that each height has to bring it up by itself.
        QDragLeaveEvent leave;
        QApplication::sendEvent(view, &leave);
        EXPECT_FALSE(line->isVisible());
    }

    EXPECT_TRUE(dropTicket(view, dragged, QPoint(ColumnView::width / 2, first.top() + first.height() / 4)));
    ASSERT_FALSE(f.backlog->activeTickets().empty());
    EXPECT_EQ(f.backlog->activeTickets().front(), dragged);
    EXPECT_EQ(view->cards().front(), dragged);
}

TEST(ColumnView, DroppingACardOnItselfChangesNothing)
{
    BoardFixture f;
    Ticket* a = f.add("A", f.backlog);
    f.add("B", f.backlog);
    ShownColumn column(f, f.backlog);
    QSignalSpy errors(&column.view, &ColumnView::errorOccurred);

    // Unlike a drop on the card below, this one returns false and writes nothing.
    EXPECT_FALSE(dropTicket(&column.view, a, cardCentre(&column.view, a)));
    // The same drop without any drag event, which shows that drop itself turns it down.
    EXPECT_FALSE(column.view.drop({TicketDragItem{a->id()}}, a));
    EXPECT_EQ(BoardFixture::titles(f.backlog->activeTickets()), QStringList({"A", "B"}));
    EXPECT_FALSE(f.context.hasChanges());
    EXPECT_EQ(errors.count(), 0);
}

TEST(ColumnView, DropsOfNothingOrOfAnotherProjectsCardAreRefusedSilently)
{
    BoardFixture f;
    f.add("A", f.backlog);
    Project* other = f.service.createProject("Other", std::nullopt, f.now, ColumnTemplate::standard());
    // Has no column and belongs to the other project, so only its id could bring it here.
    Ticket* foreign = f.add("Foreign", nullptr, other);
    ShownColumn column(f, f.backlog);
    QSignalSpy errors(&column.view, &ColumnView::errorOccurred);

    // Three payloads that lead to no ticket of this project: an empty list, an id no ticket has,
    // and a ticket of another project. Each returns false without an error, as there is nothing to
    // tell the user.
    EXPECT_FALSE(column.view.drop({}, nullptr));
    EXPECT_FALSE(column.view.drop({TicketDragItem{QUuid::createUuid()}}, nullptr));
    EXPECT_FALSE(dropTicket(&column.view, foreign, freeSpace(&column.view)));
    EXPECT_EQ(foreign->project(), other);
    EXPECT_EQ(BoardFixture::titles(column.view.cards()), QStringList({"A"}));
    EXPECT_EQ(errors.count(), 0);
}

// Here the ticket is found but may not move, so the user is told why: the service's sentence goes
// out once through errorOccurred, and the drop returns false.
TEST(ColumnView, ARefusalOfTheServiceGoesToTheWindowAndChangesNothing)
{
    BoardFixture f;
    Ticket* archived = f.add("Old", f.done);
    f.service.archive(*archived, f.now);
    ShownColumn column(f, f.backlog);
    QSignalSpy errors(&column.view, &ColumnView::errorOccurred);

    EXPECT_FALSE(dropTicket(&column.view, archived, freeSpace(&column.view)));
    // Has to stop the test on failure, because the next line reads the first signal.
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), "Archived tickets cannot be moved. Restore the ticket first.");
    EXPECT_EQ(archived->column(), f.done);
}

TEST(ColumnView, OnlyTicketPayloadsAreAcceptedAndOutlined)
{
    BoardFixture f;
    Ticket* a = f.add("A", f.done);
    ShownColumn column(f, f.backlog);

    QMimeData text;
    // The text is the id of a real ticket, so what gets it refused is the format of the payload
    // and not its content.
    text.setText(a->id().toString());
    QDragEnterEvent plain(freeSpace(&column.view), Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&column.view, &plain);
    EXPECT_FALSE(plain.isAccepted());
    EXPECT_FALSE(column.view.isDropTargeted());

    std::unique_ptr<QMimeData> ticket(TicketDragItem{a->id()}.toMimeData());
    QDragEnterEvent enter(freeSpace(&column.view), Qt::MoveAction, ticket.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&column.view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // The outline follows the drag: on when an acceptable payload enters, off when it leaves.
    EXPECT_TRUE(column.view.isDropTargeted());
    QDragLeaveEvent leave;
    QApplication::sendEvent(&column.view, &leave);
    EXPECT_FALSE(column.view.isDropTargeted());
}

TEST(ColumnView, TheWorkInProgressDisplayCountsEveryActiveTicket)
{
    BoardFixture f;
    // Both views are built while their columns are empty, so the later counts show that the badges
    // follow tickets added afterwards.
    ShownColumn backlog(f, f.backlog);
    ShownColumn inProgress(f, f.inProgress);
    EXPECT_EQ(backlog.view.wipBadge()->text(), "0");
    for (const char* title : {"A", "B", "C"})
        f.add(title, f.inProgress);
    Ticket* fourth = f.add("D", f.backlog);
    // Ten more beside D make the 11 expected below.
    for (int i = 0; i < 10; ++i)
        f.add(QStringLiteral("More %1").arg(i), f.backlog);

    // Without a limit: the bare count, never a slash, no help.
    EXPECT_EQ(backlog.view.wipBadge()->text(), "11");
    EXPECT_TRUE(backlog.view.wipBadge()->toolTip().isEmpty());
    // At the limit: not over it.
    CapsuleLabel* wip = inProgress.view.wipBadge();
    // The column has a limit of 3 and now three tickets. Only a count above the limit is over it,
    // so the badge keeps its ordinary colour.
    EXPECT_EQ(wip->text(), "3/3");
    EXPECT_FALSE(inProgress.view.isOverWIPLimit());
    EXPECT_EQ(wip->colour(), secondaryTextColour());
    EXPECT_EQ(wip->toolTip(), "Tickets / WIP limit");

    QSignalSpy errors(&inProgress.view, &ColumnView::errorOccurred);
    // A limit warns but does not block: the fourth ticket is accepted without an error, and the
    // badge changes its text, colour and help.
    EXPECT_TRUE(dropTicket(&inProgress.view, fourth, freeSpace(&inProgress.view)));
    EXPECT_EQ(wip->text(), "4/3");
    EXPECT_TRUE(inProgress.view.isOverWIPLimit());
    EXPECT_EQ(wip->colour(), problemColour());
    EXPECT_EQ(wip->fillColour().alphaF(), 0.2f);
    EXPECT_EQ(wip->toolTip(), "Over the WIP limit");
    EXPECT_EQ(errors.count(), 0);
    // The column it left counts one fewer.
    EXPECT_EQ(backlog.view.wipBadge()->text(), "10");
}

TEST(ColumnView, TheFilterHidesCardsButNeverReordersThemOrTheCount)
{
    BoardFixture f;
    const QStringList titles{"Pay bills", "Login page", "Pay rent", "Logout", "Pay tax"};
    for (const QString& title : titles)
        f.add(title, f.backlog);
    // Positions that disagree with the order of creation.
    f.service.moveTicket(*f.backlog->activeTickets()[4], *f.backlog, 0, f.now);
    TicketFilter filter;
    filter.text = QStringLiteral("pay");
    ShownColumn column(f, f.backlog, filter);

    // The filter finds "Pay" by "pay" and keeps the order of the column. The badge still counts
    // all five tickets, because hidden ones take up the limit too.
    EXPECT_EQ(BoardFixture::titles(column.view.cards()), QStringList({"Pay tax", "Pay bills", "Pay rent"}));
    EXPECT_EQ(column.view.wipBadge()->text(), "5");
    column.view.setFilter({});
    EXPECT_EQ(BoardFixture::titles(column.view.cards()),
              QStringList({"Pay tax", "Pay bills", "Login page", "Pay rent", "Logout"}));
}

TEST(ColumnView, TheAddTicketFieldCreatesATrimmedTicketAtTheEnd)
{
    BoardFixture f;
    f.add("First", f.backlog);
    ShownColumn column(f, f.backlog);
    QLineEdit* field = column.view.addField();
    EXPECT_EQ(field->placeholderText(), "Add a ticket");

    // Blanks alone create no ticket, and the field keeps them rather than clearing itself as it
    // does after a success.
    QTest::keyClicks(field, "   ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), "   ");
    EXPECT_EQ(f.project->tickets().size(), 1);

    // The refused blanks are still in the field and would otherwise stand before the new title.
    field->clear();
    QTest::keyClicks(field, "  Fix the login  ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(field->text().isEmpty());
    ASSERT_EQ(column.view.cards().size(), 2u);
    // The last card, so the new ticket went to the end. Apart from its title and column it has
    // only defaults: medium priority and no details, epic, due date or tags.
    const Ticket* created = column.view.cards().back();
    EXPECT_EQ(created->title(), "Fix the login");
    EXPECT_EQ(created->priority(), TicketPriority::medium);
    EXPECT_TRUE(created->details().isEmpty());
    EXPECT_EQ(created->epic(), nullptr);
    EXPECT_FALSE(created->dueDate().has_value());
    EXPECT_TRUE(created->tags().isEmpty());
    EXPECT_EQ(created->column(), f.backlog);
}

TEST(ColumnView, AClickOnACardAsksToOpenIt)
{
    BoardFixture f;
    f.add("A", f.backlog);
    Ticket* b = f.add("B", f.backlog);
    ShownColumn column(f, f.backlog);
    std::vector<Ticket*> opened;
    QObject::connect(&column.view, &ColumnView::openRequested, [&](Ticket* t) { opened.push_back(t); });

    TicketCard* card = column.view.showCard(b);
    ASSERT_NE(card, nullptr);
    // Anywhere on the card, its empty parts too.
    QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, QPoint(card->width() - 3, card->height() - 3));
    // One entry, so a single click asks once, and for the ticket of the card that was clicked.
    EXPECT_EQ(opened, std::vector<Ticket*>({b}));
}

TEST(ColumnView, ALongColumnBuildsWidgetsOnlyForTheCardsOnScreen)
{
    BoardFixture f;
    std::vector<Ticket*> tickets;
    for (int i = 0; i < 2000; ++i)
        tickets.push_back(f.service.createTicket(*f.project, QStringLiteral("Card %1").arg(i), QString(),
                                                 TicketPriority::low, f.backlog, nullptr, std::nullopt, {}, f.now));
    ShownColumn column(f, f.backlog);
    EXPECT_EQ(column.view.cards().size(), 2000u);
    // cards lists the tickets the view holds, while visibleCards lists the widgets built for them.
    // The bounds leave room for differences in font and card height, but not for one widget per
    // ticket.
    const auto shown = column.view.visibleCards();
    EXPECT_GT(shown.size(), 3u);
    EXPECT_LT(shown.size(), 20u);
    EXPECT_EQ(shown.front()->ticket(), tickets.front());

    // Scrolled to the end, the last card has a widget of its own, and a drop
    // on it lands in front of it.
    TicketCard* last = column.view.showCard(tickets.back());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->ticket(), tickets.back());
    // Scrolling to the far end must not add up widgets: those for the cards left behind do not
    // stay among the visible ones.
    EXPECT_LT(column.view.visibleCards().size(), 20u);
    // The dragged ticket is far off screen by now, so the drop has to go by its id. Taking it out
    // moves the others up by one, and it lands at 1998, just in front of the last.
    EXPECT_TRUE(dropTicket(&column.view, tickets.front(), cardCentre(&column.view, tickets.back())));
    const auto order = f.backlog->activeTickets();
    EXPECT_EQ(order[1998], tickets.front());
    EXPECT_EQ(order[1999], tickets.back());
}

TEST(ColumnView, CardsOnScreenHaveTheirMeasuredHeightsWhereverTheColumnIsScrolled)
{
    BoardFixture f;
    std::vector<Ticket*> tickets;
    for (int i = 0; i < 1500; ++i) {
        // Mixes three kinds of title so that heights differ along the column: every third is long,
        // of the others every seventh has two paragraphs, and the rest are short. 7 has two
        // paragraphs, while 21 is long, as the first test wins.
        const QString title =
            i % 3 == 0
                ? QStringLiteral("A title long enough to need two or three lines on a card of the board, %1").arg(i)
            : i % 7 == 0 ? QStringLiteral("Two\nparagraphs %1").arg(i)
                         : QStringLiteral("Card %1").arg(i);
        tickets.push_back(f.service.createTicket(*f.project, title, QString(), TicketPriority::low, f.backlog, nullptr,
                                                 std::nullopt, {}, f.now));
    }
    ShownColumn column(f, f.backlog);
    // The cards on screen: measured, 8 points apart, in the column's order.
    const auto checkScreen = [&] {
        const auto cards = column.view.visibleCards();
        // A failed ASSERT returns from this lambda only, so the loop below still goes on to its
        // next target.
        ASSERT_GT(cards.size(), 3u);
        for (std::size_t k = 0; k < cards.size(); ++k) {
            // The height on screen has to be the one measured for that ticket at that width, not
            // an estimate made for cards not yet seen.
            EXPECT_EQ(cards[k]->height(), TicketCard::heightFor(*cards[k]->ticket(), cards[k]->width()));
            if (k == 0)
                continue;
            // Each card starts 8 points below the end of the one above. A wrong height anywhere in
            // between would show as an overlap or a wider gap.
            EXPECT_EQ(cards[k]->y(), cards[k - 1]->y() + cards[k - 1]->height() + 8);
            // Tickets were created in column order, so the one before this in the list has to be
            // on the card above.
            const auto at = std::find(tickets.begin(), tickets.end(), cards[k]->ticket());
            EXPECT_EQ(*(at - 1), cards[k - 1]->ticket());
        }
    };
    checkScreen();
    // Jumps down, up, to the very end, near the top and to the middle. Each target is reached
    // without scrolling past the cards in between, whose heights may not be known yet.
    for (Ticket* target : {tickets[1200], tickets[700], tickets[1499], tickets[3], tickets[1001]}) {
        SCOPED_TRACE(target->title().toStdString());
        TicketCard* card = column.view.showCard(target);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->ticket(), target);
        // The whole card has to be inside the widget that holds it, not just its edge.
        EXPECT_GE(card->y(), 0);
        EXPECT_LE(card->y() + card->height(), card->parentWidget()->height());
        checkScreen();
    }
}

TEST(ColumnView, ADeletedColumnIsLetGoWithoutBeingRead)
{
    BoardFixture f;
    BoardColumn* extra = f.service.addColumn(*f.project, "Extra", ColumnType::inProgress, std::nullopt);
    ShownColumn column(f, extra);
    // Allowed because the column has no tickets and is neither the last Backlog nor the last Done
    // column.
    f.service.deleteColumn(*extra);
    // The view outlives its column here. It answers with null and an empty list, and turns down a
    // drop, instead of following a pointer to a deleted object.
    EXPECT_EQ(column.view.column(), nullptr);
    EXPECT_TRUE(column.view.cards().empty());
    EXPECT_FALSE(column.view.drop({TicketDragItem{QUuid::createUuid()}}, nullptr));
}

namespace {

// Null both when nothing has the focus and when another kind of widget has it.
TicketCard* focusedCard() { return qobject_cast<TicketCard*>(QApplication::focusWidget()); }

// Null when the focus is not on a card, so a misplaced focus fails a comparison instead of
// crashing the test.
Ticket* focusedTicket()
{
    TicketCard* card = focusedCard();
    return card ? card->ticket() : nullptr;
}

// Counts exact matches only, so pixels blended at smoothed edges are left out. The number is meant
// for comparing cards with each other, not as a measure by itself.
int accentPixels(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += QColor(image.pixel(x, y)) == accentColour();
    return count;
}

} // namespace

TEST(ColumnView, TabEntersTheCardsArrowsMoveTheRingedFocusAndReturnOpens)
{
    BoardFixture f;
    Ticket* a = f.add("A", f.backlog);
    Ticket* b = f.add("B", f.backlog);
    Ticket* c = f.add("C", f.backlog);
    ShownColumn column(f, f.backlog);
    // Qt gives the keyboard focus only to widgets of the active window. Without this, focusWidget
    // could be null and the keys would have no target.
    QApplication::setActiveWindow(&column.view);
    std::vector<Ticket*> opened;
    QObject::connect(&column.view, &ColumnView::openRequested, [&](Ticket* t) { opened.push_back(t); });

    // Blue is the accent and the mark of a medium priority too.
    const int unringed = accentPixels(column.view.showCard(a));
    column.view.settingsButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(focusedTicket(), a) << "the first card takes the focus from the gear";
    // A ring adds at least a line along the top and one along the bottom, hence twice the width: a
    // card 250 wide needs more than 500 extra pixels.
    EXPECT_GT(accentPixels(focusedCard()), unringed + 2 * focusedCard()->width()) << "and shows it";
    EXPECT_EQ(accentPixels(column.view.showCard(b)), unringed);

    struct Step {
        Qt::Key key;
        Ticket* focused;
    };
    // The steps continue from A. The second Down on C and the Up on A show that the focus stops at
    // the ends instead of wrapping round or leaving the cards. The last step leaves it on B.
    for (const Step& step : {Step{Qt::Key_Down, b}, Step{Qt::Key_Down, c}, Step{Qt::Key_Down, c}, Step{Qt::Key_Home, a},
                             Step{Qt::Key_Up, a}, Step{Qt::Key_End, c}, Step{Qt::Key_Up, b}}) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(focusedTicket(), step.focused) << step.key;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(opened, std::vector<Ticket*>({b}));

    // Tab leaves the cards for the add field; Backtab comes back to the card left.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), column.view.addField());
    // The focus returns to B, neither the first nor the last card, so the view has to remember
    // which card was left.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(focusedTicket(), b);
    // From B straight to the gear, past A: for Tab and Backtab the cards are one stop, and only
    // the arrows, Home and End move among them.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), column.view.settingsButton());
}

TEST(ColumnView, TheFocusStaysOnACardWhenItsTicketLeavesOrTheColumnHasNone)
{
    BoardFixture f;
    Ticket* a = f.add("A", f.backlog);
    Ticket* b = f.add("B", f.backlog);
    Ticket* c = f.add("C", f.backlog);
    ShownColumn column(f, f.backlog);
    QApplication::setActiveWindow(&column.view);

    // Takes a height in the view and tells whether there was a card to focus.
    ASSERT_TRUE(column.view.focusCardNear(cardCentre(&column.view, b).y()));
    ASSERT_EQ(focusedTicket(), b);
    // Takes the ticket of the focused card out of the column. The focus has to pass to a
    // neighbour, or the next arrow key would go nowhere. Either neighbour will do.
    f.service.moveTicket(*b, *f.done, std::nullopt, f.now);
    QApplication::processEvents();
    EXPECT_TRUE(focusedTicket() == a || focusedTicket() == c) << "a card beside the one that left";
    // The card also has to belong to this view and not be one already taken out of it.
    EXPECT_TRUE(column.view.isAncestorOf(focusedCard()));

    // An empty column is passed over by Tab.
    f.service.moveTicket(*a, *f.done, std::nullopt, f.now);
    f.service.moveTicket(*c, *f.done, std::nullopt, f.now);
    QApplication::processEvents();
    // With no card left there is nothing to focus, and the call says so by returning false.
    EXPECT_FALSE(column.view.focusCardNear(0));
    column.view.settingsButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), column.view.addField());
}
