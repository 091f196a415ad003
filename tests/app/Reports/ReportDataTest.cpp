/*
 * Checks the data gathered for a full project report: which tickets and epics get into its lists,
 * in what order, and with what wording. A test fills a Board, mostly through the board service,
 * with times set relative to one fixed instant, and then reads the result through data(). The
 * result is built anew at that call, so changes to the board must come first. Ticket numbers
 * follow the order of creation, which is how the expected rows name their tickets.
 */
#include "Reports/ReportData.h"

#include "Board/BoardService.h"
#include "Board/ColumnTemplate.h"
#include "Model/CivilDateConversions.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// In seconds; a double, so that half hours can be written as a factor.
constexpr double hour = 3600;
const UserCalendar utc{QTimeZone::utc(), Qt::Monday};

// A project of the standard columns: backlog, to do, in progress, review, done.
struct Board {
    // The members are initialised in the order they are declared, and later ones build on earlier
    // ones: the context on the container, the service on the context, the project on the service
    // and now. Moving one up would use a member before it exists.
    std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    BoardService service{context};
    Instant now = utcMidnight(CivilDate(2026, 3, 10)).addingSeconds(15 * hour);
    Project* project = service.createProject(QStringLiteral("Web"), QStringLiteral("WEB"),
                                             now.addingSeconds(-60 * 24 * hour), ColumnTemplate::standard());

    BoardColumn* column(int position) const { return project->sortedColumns()[size_t(position)]; }

    Ticket* add(const QString& title, int position = 1, std::optional<Instant> due = std::nullopt, Epic* epic = nullptr)
    {
        return service.createTicket(*project, title, QString(), TicketPriority::medium, column(position), epic, due, {},
                                    now.addingSeconds(-30 * 24 * hour));
    }
    Ticket* started(const QString& title, double hoursAgo)
    {
        Ticket* ticket = add(title, 2);
        ticket->setStartedAt(now.addingSeconds(-hoursAgo * hour));
        return ticket;
    }
    ReportData data() const { return ReportBuilder::fullReportData(*project, now, utc); }
};

// Keeps the order of the rows, so one comparison checks choice, order and wording together.
QStringList details(const std::vector<ReportTicketRow>& rows)
{
    QStringList texts;
    for (const ReportTicketRow& row : rows)
        texts << row.reference + u' ' + row.detail;
    return texts;
}

} // namespace

TEST(FullReportData, OverdueDaysCountWholeDaysAndAtLeastOne)
{
    Board b;
    b.add(QStringLiteral("Two hours"), 1, b.now.addingSeconds(-2 * hour));
    b.add(QStringLiteral("Forty-seven hours"), 1, b.now.addingSeconds(-47 * hour));
    // 49 hours before 15:00 on 10 March is 14:00 on 8 March, and 47 hours before is 16:00 on that
    // day: the same due day, but 2 days late against 1.
    b.add(QStringLiteral("Forty-nine hours"), 1, b.now.addingSeconds(-49 * hour));
    b.add(QStringLiteral("Not yet due"), 1, b.now.addingSeconds(hour));
    // A finished ticket is not overdue, however long ago it was due.
    b.add(QStringLiteral("Done and due"), 4, b.now.addingSeconds(-100 * hour));
    // By due time, earliest first; the due day is written short.
    EXPECT_EQ(details(b.data().overdue), QStringList({"WEB-3 due 8 Mar, 2 days late", "WEB-2 due 8 Mar, 1 day late",
                                                      "WEB-1 due 10 Mar, 1 day late"}));
}

TEST(FullReportData, AgesInProgressAreTruncatedToWholeDays)
{
    Board b;
    b.started(QStringLiteral("Thirty-six hours"), 36);
    b.started(QStringLiteral("Just now"), 1);
    b.started(QStringLiteral("Three days"), 72);
    // Its 200 hours would make it the oldest row if a start time were enough; a ticket still
    // waiting in To Do is left out.
    Ticket* waiting = b.add(QStringLiteral("Started, still in To Do"));
    waiting->setStartedAt(b.now.addingSeconds(-200 * hour));
    EXPECT_EQ(details(b.data().oldest),
              QStringList({"WEB-3 3 days in progress", "WEB-1 1 day in progress", "WEB-2 0 days in progress"}));
}

TEST(FullReportData, BlockedRowsNameTheOpenBlockersOrTheFlag)
{
    Board b;
    Ticket* flagged = b.add(QStringLiteral("Flagged by hand"));
    b.service.setBlocked(*flagged, true);
    Ticket* waiting = b.add(QStringLiteral("Waiting"));
    Ticket* first = b.add(QStringLiteral("First blocker"));
    Ticket* second = b.add(QStringLiteral("Second blocker"));
    Ticket* finished = b.add(QStringLiteral("Finished blocker"), 4);
    // Links are made to WEB-4, WEB-5 and WEB-3 in turn, so that a list sorted by number would
    // differ from the expected one.
    b.service.addLink(*waiting, *second, LinkKind::blockedBy, b.now);
    b.service.addLink(*waiting, *finished, LinkKind::blockedBy, b.now);
    b.service.addLink(*waiting, *first, LinkKind::blockedBy, b.now);
    const ReportData data = b.data();
    ASSERT_EQ(data.blocked.size(), 2u);
    EXPECT_EQ(data.blocked[0].detail, "flagged as blocked");
    EXPECT_EQ(data.blocked[1].title, "Waiting");
    // In the order the ticket gives its blockers; the finished one no longer holds it up.
    EXPECT_EQ(data.blocked[1].detail, "blocked by WEB-4, WEB-3");
}

TEST(FullReportData, EpicsByNameIgnoringCaseWithTheirProgressAndDueTexts)
{
    Board b;
    Epic* beta = b.service.createEpic(*b.project, QStringLiteral("Beta"), QStringLiteral("#FF0000"),
                                      b.now.addingSeconds(-24 * hour));
    // The board refuses a second name equal but for case; an imported store may still hold one.
    Epic* lowerBeta = b.context.insert(std::make_unique<Epic>(QStringLiteral("beta"), std::nullopt, std::nullopt));
    // Inserting through the context goes round the service, so the project has to be set by hand.
    lowerBeta->setProject(b.project);
    b.service.createEpic(*b.project, QStringLiteral("alpha"), std::nullopt, b.now.addingSeconds(30 * 24 * hour));
    b.add(QStringLiteral("Open"), 1, std::nullopt, beta);
    b.add(QStringLiteral("Done"), 4, std::nullopt, beta);
    b.add(QStringLiteral("Done too"), 4, std::nullopt, lowerBeta);

    const ReportData data = b.data();
    ASSERT_EQ(data.epics.size(), 3u);
    EXPECT_EQ(data.epics[0].name, "alpha");
    EXPECT_EQ(data.epics[0].total, 0);
    // An epic without tickets has nothing to divide by, and its progress counts as zero.
    EXPECT_EQ(data.epics[0].fraction, 0);
    EXPECT_EQ(data.epics[0].dueText, "9 Apr 2026");
    EXPECT_FALSE(data.epics[0].late);
    // Equal names keep the project's order.
    EXPECT_EQ(data.epics[1].id, beta->id());
    EXPECT_EQ(data.epics[1].done, 1);
    EXPECT_EQ(data.epics[1].fraction, 0.5);
    EXPECT_TRUE(data.epics[1].late);
    EXPECT_EQ(data.epics[1].colour, QColor(0xFF, 0, 0));
    EXPECT_EQ(data.epics[2].id, lowerBeta->id());
    // Without a due date the text is a dash, and the epic cannot be late.
    EXPECT_EQ(data.epics[2].dueText, QStringLiteral("\u2013"));
    EXPECT_FALSE(data.epics[2].late);
}

TEST(FullReportData, ListsAreWholeAndTheDayIsTheUTCDay)
{
    Board b;
    for (int i = 0; i < 40; ++i)
        b.add(QStringLiteral("Late %1").arg(i), 1, b.now.addingSeconds(-(i + 1) * hour));
    const ReportData data = b.data();
    EXPECT_EQ(data.overdue.size(), 40u);
    EXPECT_EQ(data.weeks, 12);
    EXPECT_EQ(data.generated, b.now);
    EXPECT_FALSE(data.forecast);
    EXPECT_EQ(data.summary.overdue, 40);
    EXPECT_EQ(data.flowTickets.size(), 40u);
    // 00:30 in a zone east of UTC is still the day before in UTC.
    const Instant early = utcMidnight(CivilDate(2026, 3, 10)).addingSeconds(-0.5 * hour);
    // The instant is 23:30 UTC on 9 March but 08:30 on 10 March in Tokyo, and the report goes by
    // the UTC day.
    const UserCalendar tokyo{QTimeZone("Asia/Tokyo"), Qt::Monday};
    EXPECT_EQ(ReportBuilder::fullReportData(*b.project, early, tokyo).asOf, CivilDate(2026, 3, 9));
}
