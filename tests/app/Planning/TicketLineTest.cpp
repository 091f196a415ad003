#include "Planning/TicketLine.h"

#include "Board/TicketCard.h"
#include "Kit/AssigneeBadge.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "PlanningFixture.h"

TEST(TicketLine, ShowsTheBlockedMarkOnlyOnOpenBlockedTickets)
{
    PlanningFixture f;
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
    Ticket* flaggedArchived = f.ticket("Flagged archived", f.backlog);
    f.service.setBlocked(*flaggedArchived, true);
    f.service.archive(*flaggedArchived, f.now);
    Ticket* waiting = f.ticket("Waiting", f.backlog);
    f.service.addLink(*waiting, *blocker, LinkKind::blockedBy, f.now);
    Ticket* free = f.ticket("Free", f.backlog);
    for (const Case& c : std::vector<Case>{{"flagged and open", flaggedOpen, true},
                                           {"flagged, in Done", flaggedDone, false},
                                           {"flagged, archived", flaggedArchived, false},
                                           {"waiting on an open blocker", waiting, true},
                                           {"not blocked", free, false}}) {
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
    Ticket* loose = f.ticket("No column", nullptr);
    loose->setColumn(nullptr);
    line.setTicket(*loose);
    EXPECT_EQ(line.columnName(), "");
    line.setTicket(*ticket);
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
