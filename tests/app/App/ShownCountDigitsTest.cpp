/*
 * Checks that large counts appear without a thousands separator in the texts of views, alerts and
 * report pages. A fixture stores one project with more than a thousand tickets, and the test
 * builds views over it, while other texts come from static helpers given large numbers directly.
 * Each text goes into one table beside the exact wording expected, and a single loop compares
 * them. The expected strings are whole sentences, so a change of wording fails here too.
 */
#include "App/BackupController.h"
#include "App/RootView.h"
#include "Board/ColumnView.h"
#include "Board/EpicQueries.h"
#include "Board/TicketCard.h"
#include "Board/TicketChecklistSection.h"
#include "Forecast/ForecastService.h"
#include "Import/ImportView.h"
#include "Kit/CapsuleLabel.h"
#include "Planning/EpicCard.h"
#include "Planning/EpicDetailSheet.h"
#include "Planning/IterationPanel.h"
#include "Planning/IterationRow.h"
#include "Reports/ForecastOnePager.h"
#include "Reports/ProjectSummary.h"
#include "Reports/RiskPage.h"
#include "Reports/WorkloadPage.h"

#include <QPointer>

#include <gtest/gtest.h>

#include "PlanningFixture.h"

namespace {

// A project past a thousand at every count a view shows: 1,200 tickets in
// In Progress (limit 1,000), all in one epic and one iteration, the first with
// 1,200 checklist items of which 1,000 are done; and a closed iteration that
// committed 2,200, finished 1,200 and carried 1,000 over.
struct ThousandsProject : PlanningFixture {
    // Serves as the number of tickets and also as the number of checklist items on the first one.
    static constexpr qint64 tickets = 1200;

    // The members declared below are initialised before this body runs, so the epic and both
    // iterations already exist when the loop uses them.
    ThousandsProject()
    {
        // Lower than the ticket count, so both halves of the column's "1200/1000" have four
        // digits.
        inProgress->setWIPLimit(1000);
        for (qint64 i = 0; i < tickets; ++i) {
            auto* ticket = context.insert(std::make_unique<Ticket>(i + 1, QStringLiteral("Ticket %1").arg(i), QString(),
                                                                   TicketPriority::medium, i, now));
            ticket->setProject(project);
            ticket->setColumn(inProgress);
            ticket->setEpic(billing);
            ticket->setIteration(sprint);
            if (i == 0)
                crowded = ticket;
        }
        for (qint64 i = 0; i < tickets; ++i) {
            auto* item = context.insert(std::make_unique<ChecklistItem>(QStringLiteral("Step %1").arg(i), i));
            // Items 0 to 999 are done and 1000 to 1199 are not, which gives "1000/1200" on the
            // card.
            item->setIsDone(i < 1000);
            item->setTicket(crowded);
        }
        // The closed iteration has no tickets of its own here, as they are put in the open one.
        // Its figures are set by hand and must add up: 1200 finished and 1000 carried over make
        // the 2200 committed.
        past->setStartedAt(day(2026, 1, 5));
        past->setClosedAt(day(2026, 1, 19));
        past->setCommittedCount(2200);
        past->setFinishedCount(1200);
        past->setCarriedOverCount(1000);
        context.save();
    }

    Epic* billing = epic(QStringLiteral("Billing"));
    Iteration* sprint = iteration(QStringLiteral("Sprint 2"));
    Iteration* past = iteration(QStringLiteral("Sprint 1"), day(2026, 1, 5), day(2026, 1, 18));
    Ticket* crowded = nullptr;
};

} // namespace

// Every count a user reads is written in plain digits, however large: the
// views, the alerts and the report pages write 1200, never 1,200.
TEST(ShownCountDigits, CountsOfAThousandAndMoreAreWrittenWithoutGrouping)
{
    // Declared before the views, so it is destroyed after those that refer to its project.
    ThousandsProject f;

    ColumnView column(f.context, *f.inProgress, *f.project, TicketFilter{});
    TicketCard card;
    card.setTicket(f.crowded);
    QPointer<EpicDetailSheet> epicSheet = new EpicDetailSheet(f.context, *f.billing, {});
    // The same row class in both states: the open one reports 0 of its 1200 tickets done, the
    // closed one the stored 1200 of 2200.
    const IterationRow openRow(*f.sprint, f.calendar);
    const IterationRow closedRow(*f.past, f.calendar);
    const IterationPanel closedPanel(f.context, *f.project, *f.past, [](Ticket&) {});
    const QStringList epicCounts = EpicCard::countTexts(epicProgress(*f.billing));
    // The table reads entries 0 and 2, so the size is settled before any indexing.
    ASSERT_EQ(epicCounts.size(), 3);

    WorkloadRow person;
    person.inProgress = 1500;
    ImportReport imported;
    imported.imported = 25000;
    // 1000 is the smallest count that grouping would change, to "1,000".
    imported.createdEpics = 1000;
    imported.createdPeople = 1001;

    // The shown texts are worked out while the table is being built, so the views must already
    // hold their data by this point.
    const struct {
        const char* what;
        QString shown;
        const char* written;
    } cases[] = {
        {"the restore summary", BackupController::restoreSummary(1, 3063, 0, 1500),
         "Added 1 project(s) with 3063 tickets and 0 saved forecasts. Nothing existing was changed. 1500 minor "
         "problem(s) were skipped."},
        {"the import window's count", ImportView::readyText(25000, 25000),
         "25000 tickets ready to import, 25000 rows skipped."},
        {"the import window's report", ImportView::reportText(imported),
         "Imported 25000 tickets, created 1000 epics and 1001 people."},
        {"the sidebar's caption", RootView::openCaption(remainingBacklog(*f.project)), "1200 open"},
        {"the column's capsule", column.wipBadge()->text(), "1200/1000"},
        {"the card's checklist", card.checklistText(), "1000/1200"},
        {"the editor's checklist header", TicketChecklistSection::heading(0, 1000), "Checklist (0/1000)"},
        {"the epic card's done count", epicCounts[0], "0 of 1200 done (0%)"},
        {"the epic card's in-progress count", epicCounts[2], "1200 in progress"},
        {"the epic sheet's done row", epicSheet->progressValue(QStringLiteral("Done")), "0 of 1200 (0%)"},
        {"the epic sheet's in-progress row", epicSheet->progressValue(QStringLiteral("In progress")), "1200"},
        {"an open iteration's row", openRow.progressLabel()->text(), "0 of 1200 done"},
        {"a closed iteration's row", closedRow.progressLabel()->text(), "1200 of 2200 finished"},
        {"a closed iteration's committed figure", closedPanel.resultFigure(QStringLiteral("Committed")), "2200"},
        {"a closed iteration's carried-over figure", closedPanel.resultFigure(QStringLiteral("Carried over")), "1000"},
        {"a report page's progress", ForecastOnePager::progressText(projectSummary(*f.project, f.now)),
         "0 of 1200 tickets done (0%)"},
        {"a report page's tile", WorkloadPage::tiles({person})[1].value, "1500"},
        {"a report page's limit line", RiskPage::breachText({QUuid(), QStringLiteral("Doing"), 1200, 1000}),
         "Doing: 1200 tickets, limit 1000"},
    };
    // EXPECT lets the loop go on after a mismatch, so one run names each text that is wrong.
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, QString::fromUtf8(c.written)) << c.what;
    // The sheet was created without a parent, so it is deleted here; the QPointer is null if it
    // has already gone.
    delete epicSheet;
}
