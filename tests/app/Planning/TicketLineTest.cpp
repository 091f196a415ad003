/*
 * Drives a TicketLine widget with tickets built through PlanningFixture and reads back what it
 * shows: its texts, its badge and the rectangles of its parts. Each test sizes the line, hands it
 * a ticket with setTicket and then compares. Changes to a ticket are made before the setTicket
 * call whose result is checked. The tests of clicks and of crowded layouts also show the widget,
 * and the click test collects the ids that openRequested delivers.
 */
#include "Planning/TicketLine.h"

#include "Board/TicketCard.h"
#include "Kit/AssigneeBadge.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "PartRects.h"
#include "PlanningFixture.h"

TEST(TicketLine, ShowsTheBlockedMarkOnlyOnOpenBlockedTickets)
{
    PlanningFixture f;
    // Stays in the backlog, neither done nor archived, so the link from the waiting ticket points
    // at an open blocker.
    Ticket* blocker = f.ticket("Blocker", f.backlog);
    struct Case {
        const char* name;
        Ticket* ticket;
        bool mark;
    };
    Ticket* flaggedOpen = f.ticket("Flagged", f.inProgress);
    f.service.setBlocked(*flaggedOpen, true);
    Ticket* flaggedDone = f.ticket("Flagged done", f.done);
    f.service.setBlocked(*flaggedDone, true);
    // Shares the backlog with the waiting ticket, which must show the mark, so here it is
    // archiving and not the column that has to hide it.
    Ticket* flaggedArchived = f.ticket("Flagged archived", f.backlog);
    f.service.setBlocked(*flaggedArchived, true);
    f.service.archive(*flaggedArchived, f.now);
    // Its own blocked flag is not set here; the mark has to come from the link alone.
    Ticket* waiting = f.ticket("Waiting", f.backlog);
    f.service.addLink(*waiting, *blocker, LinkKind::blockedBy, f.now);
    Ticket* free = f.ticket("Free", f.backlog);
    for (const Case& c : std::vector<Case>{{"flagged and open", flaggedOpen, true},
                                           {"flagged, in Done", flaggedDone, false},
                                           {"flagged, archived", flaggedArchived, false},
                                           {"waiting on an open blocker", waiting, true},
                                           {"not blocked", free, false}}) {
        // A new line for each case, so no mark carries over from the ticket before.
        TicketLine line;
        line.resize(600, line.sizeHint().height());
        line.setTicket(*c.ticket);
        EXPECT_EQ(line.blockedMarkShown(), c.mark) << c.name;
        EXPECT_EQ(line.partRect(TicketLine::Part::blockedMark).isEmpty(), !c.mark) << c.name;
    }
}

TEST(TicketLine, ShowsAssigneeColumnAndPriorityAndCutsALongTitleToOneLine)
{
    PlanningFixture f;
    // 20 times 18 characters make 360 before the line break, far more than a 500 pixel line can
    // hold.
    Ticket* ticket = f.ticket(QString("A very long title ").repeated(20) + "\nwith a second line", f.inProgress);
    ticket->setPriorityRaw(9);
    TicketLine line;
    line.resize(500, line.sizeHint().height());
    line.setTicket(*ticket);
    EXPECT_EQ(line.badge(), nullptr);
    EXPECT_EQ(line.columnName(), "In Progress");
    EXPECT_EQ(line.priorityColour(), TicketCard::priorityColour(TicketPriority::medium));
    EXPECT_TRUE(line.titleAsDrawn().endsWith(QChar(0x2026)));
    EXPECT_FALSE(line.titleAsDrawn().contains(u'\n'));
    EXPECT_LE(line.partRect(TicketLine::Part::title).right(), line.partRect(TicketLine::Part::columnName).left());

    Person* person = f.service.createPerson("Ann Lee");
    f.service.setAssignee(*ticket, person);
    // Shown in between on the same line, this ticket proves that "In Progress" is cleared and does
    // not linger from the one before.
    Ticket* loose = f.ticket("No column", nullptr);
    loose->setColumn(nullptr);
    line.setTicket(*loose);
    EXPECT_EQ(line.columnName(), "");
    // The assignee was set after the first setTicket, so the ticket is handed over again before
    // the badge is read.
    line.setTicket(*ticket);
    // Stops the test here on a null badge, which the next line would dereference.
    ASSERT_NE(line.badge(), nullptr);
    EXPECT_EQ(line.badge()->initials(), "AL");
}

TEST(TicketLine, OneClickOrOneDoubleClickOpensOnceAndTheTrailingControlDoesNot)
{
    PlanningFixture f;
    Ticket* ticket = f.ticket("Pay", f.backlog);
    TicketLine line;
    auto* control = new QToolButton;
    line.setTrailing(control);
    line.resize(500, line.sizeHint().height());
    line.setTicket(*ticket);
    line.show();
    // Grows over the whole test: 1 after the click, 2 after the double click, and still 2 after
    // the trailing control is clicked.
    QList<QUuid> opened;
    QObject::connect(&line, &TicketLine::openRequested, [&](const QUuid& id) { opened << id; });
    QTest::mouseClick(&line, Qt::LeftButton, {}, QPoint(250, 8));
    EXPECT_EQ(opened.size(), 1);
    // What a double click delivers: press, release, double click, release.
    QTest::mousePress(&line, Qt::LeftButton, {}, QPoint(250, 8));
    QTest::mouseRelease(&line, Qt::LeftButton, {}, QPoint(250, 8));
    QTest::mouseDClick(&line, Qt::LeftButton, {}, QPoint(250, 8));
    QTest::mouseRelease(&line, Qt::LeftButton, {}, QPoint(250, 8));
    EXPECT_EQ(opened.size(), 2) << "a double click is one more opening, not two";
    QTest::mouseClick(control, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.front(), ticket->id());
}

TEST(TicketLine, ALongColumnNameIsCutAndLeavesEveryOtherPartItsPlace)
{
    PlanningFixture f;
    f.service.renameColumn(*f.inProgress, QString(300, u'c'));
    Ticket* ticket = f.ticket(QStringLiteral("Pay by card"), f.inProgress);
    // The flag and the assignee put the mark and the badge on the line too, so all seven parts
    // compete for room; the badge is dereferenced below.
    f.service.setBlocked(*ticket, true);
    f.service.setAssignee(*ticket, f.service.createPerson("Ann Lee"));
    for (const int width : {300, 500, 900}) {
        TicketLine line;
        line.setTrailing(new QToolButton);
        line.resize(width, line.sizeHint().height());
        line.setTicket(*ticket);
        line.show();
        // Lets pending show and layout events run before any geometry is read.
        QApplication::processEvents();
        const std::string at = "at " + std::to_string(width);
        EXPECT_TRUE(line.columnNameAsDrawn().endsWith(QChar(0x2026))) << at;
        // The name may take a third of the line at most, in whole pixels: 100 of 300, 166 of 500,
        // 300 of 900.
        EXPECT_LE(line.partRect(TicketLine::Part::columnName).width(), width / 3) << at;
        EXPECT_FALSE(line.titleAsDrawn().isEmpty()) << at;
        using Part = TicketLine::Part;
        const QStringList found = overlaps({{"dot", line.partRect(Part::priorityDot)},
                                            {"code", line.partRect(Part::referenceCode)},
                                            {"title", line.partRect(Part::title)},
                                            {"blocked", line.partRect(Part::blockedMark)},
                                            {"badge", line.badge()->geometry()},
                                            {"column", line.partRect(Part::columnName)},
                                            {"trailing", line.trailing()->geometry()}});
        EXPECT_TRUE(found.isEmpty()) << at << ": " << found.join(u'\n').toStdString();
        // Parts pushed past the edge would not overlap anything, so the column name and the
        // trailing control are also checked to lie inside the line.
        for (const QRect& part : {line.partRect(Part::columnName), line.trailing()->geometry()})
            EXPECT_TRUE(line.rect().contains(part)) << at;
    }
}
