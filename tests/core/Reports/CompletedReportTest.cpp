/*
 * Fills small boards with finished tickets and checks which of them completedReport picks for a
 * span of days, and in what groups and order. Tickets go into the project held by the ReportTest
 * fixture; the report is then built from that project, two days and a calendar, and helpers
 * flatten it into lists of names or references. References such as WEB-1 follow the order of
 * creation unless a test sets a number, so a ticket added mid-test shifts the expected lists.
 */
#include "Reports/CompletedReport.h"

#include "ReportTestSupport.h"

namespace {

class CompletedReportTest : public ReportTest {
protected:
    // Monday to Sunday: seven days with both ends counted.
    const CivilDate from{2026, 3, 2};
    const CivilDate to{2026, 3, 8};

    static QStringList groupNames(const CompletedReport& report)
    {
        QStringList names;
        for (const CompletedGroup& group : report.groups)
            names.append(group.epicName);
        return names;
    }
    // Walks groups and then items in report order, so one list comparison checks selection, group
    // order and item order together.
    static QStringList references(const CompletedReport& report)
    {
        QStringList result;
        for (const CompletedGroup& group : report.groups)
            for (const CompletedItem& item : group.items)
                result.append(item.reference);
        return result;
    }
};

TEST_F(CompletedReportTest, NothingInThePeriodOrAnInvertedPeriodStillCarriesTheDays)
{
    // Lies between `from` and `to`, so the inverted pair would find it if the ends were swapped.
    finishedTicket(at(2026, 3, 4));
    for (const auto& [first, last] : {std::pair(CivilDate(2026, 4, 1), CivilDate(2026, 4, 30)), std::pair(to, from)}) {
        const CompletedReport report = completedReport(*project, first, last, utc);
        EXPECT_TRUE(report.groups.empty());
        EXPECT_EQ(report.total, 0);
        EXPECT_EQ(report.from, first);
        EXPECT_EQ(report.to, last);
    }
}

TEST_F(CompletedReportTest, BothEndsIncludedInTheCalendarsTimeZone)
{
    finishedTicket(at(2026, 3, 2, 0, 0));              // WEB-1: first moment of `from`
    finishedTicket(at(2026, 3, 8, 23, 30));            // WEB-2: late on `to`
    finishedTicket(at(2026, 3, 9, 0, 10));             // WEB-3: the next day
    finishedTicket(at(2026, 3, 1, 23, 30));            // WEB-4: the day before
    Ticket* archived = finishedTicket(at(2026, 3, 5)); // WEB-5: archived, still counted
    archived->setArchivedAt(at(2026, 3, 6));
    newTicket(done); // WEB-6: in Done but its finish was cleared

    EXPECT_EQ(references(completedReport(*project, from, to, utc)), (QStringList{"WEB-1", "WEB-5", "WEB-2"}));
    // In Berlin 23:30 UTC is already the next day, and 00:10 UTC still the 9th.
    const UserCalendar berlin{QTimeZone("Europe/Berlin"), Qt::Monday};
    const CompletedReport inBerlin = completedReport(*project, from, to, berlin);
    EXPECT_EQ(references(inBerlin), (QStringList{"WEB-4", "WEB-1", "WEB-5"}));
    // WEB-4 finished at 23:30 UTC on 1 March, which is 00:30 on the 2nd in Berlin (UTC+1); the
    // item carries that local day.
    EXPECT_EQ(inBerlin.groups[0].items[0].completed, CivilDate(2026, 3, 2));
    EXPECT_EQ(inBerlin.total, 3);
}

TEST_F(CompletedReportTest, GroupsByEpicNameWithNoEpicLastAndItemsByFinishThenNumber)
{
    Epic* beta = newEpic(QStringLiteral("Beta"));
    beta->setColorHex(QStringLiteral("#112233"));
    Epic* alpha = newEpic(QStringLiteral("alpha"));
    Epic* gamma = newEpic(QStringLiteral("Gamma"));
    // Has no tickets, so no group appears for it.
    newEpic(QStringLiteral("Unused"));

    finishedTicket(at(2026, 3, 3))->setEpic(gamma);
    finishedTicket(at(2026, 3, 3)); // no epic
    Ticket* four = finishedTicket(at(2026, 3, 4, 14));
    four->setEpic(beta);
    four->setNumber(4);
    // Finishes five hours before `four` on the same day and is listed first: the time of day
    // counts before the number does.
    Ticket* nine = finishedTicket(at(2026, 3, 4, 9));
    nine->setEpic(beta);
    nine->setNumber(9);
    Ticket* twelve = finishedTicket(at(2026, 3, 5, 10));
    twelve->setEpic(alpha);
    twelve->setNumber(12);
    // Same finish as `twelve`, so the lower number goes first although this ticket was created
    // later.
    Ticket* eleven = finishedTicket(at(2026, 3, 5, 10));
    eleven->setEpic(alpha);
    eleven->setNumber(11);
    Person* lena = newPerson(QStringLiteral("Lena"));
    eleven->setAssignee(lena);
    finishedTicket(at(2026, 3, 4)); // no epic

    const CompletedReport report = completedReport(*project, from, to, utc);
    // Case is ignored: by plain code units "alpha" would follow "Gamma".
    EXPECT_EQ(groupNames(report), (QStringList{"alpha", "Beta", "Gamma", "No epic"}));
    EXPECT_EQ(references(report), (QStringList{"WEB-11", "WEB-12", "WEB-9", "WEB-4", "WEB-1", "WEB-2", "WEB-7"}));
    EXPECT_EQ(report.total, 7);

    const CompletedGroup& betaGroup = report.groups[1];
    EXPECT_EQ(betaGroup.id, beta->id().toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(betaGroup.colorHex, QStringLiteral("#112233"));
    const CompletedGroup& none = report.groups[3];
    EXPECT_EQ(none.id, QStringLiteral("none"));
    EXPECT_EQ(none.colorHex, std::nullopt);

    const CompletedItem& first = report.groups[0].items[0];
    EXPECT_EQ(first, (CompletedItem{eleven->id(), QStringLiteral("WEB-11"), eleven->title(), QStringLiteral("Lena"),
                                    CivilDate(2026, 3, 5)}));
    EXPECT_EQ(report.groups[0].items[1].assignee, std::nullopt);
}

} // namespace
