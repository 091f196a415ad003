/*
 * Builds project reports as PDF files and reads their pages back. Some tests render the frames
 * directly and check pages, titles and recipient lines. The asynchronous ones call makePDF, which
 * returns before its answer exists, so they run the event loop until the handler has filled an
 * Answer. They pin down when a build saves, who still hears from it, and which failures of the
 * forecast end the build instead of giving a report without a forecast.
 */
#include "Forecast/ForecastService.h"
#include "Forecast/ForecastServiceError.h"
#include "Reports/ForecastOnePager.h"
#include "Reports/ReportBuilder.h"
#include "Reports/SummaryPage.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <stdexcept>

#include "MonteCarlo.h"
#include "PdfSupport.h"
#include "ReportFixture.h"
#include "StoreFixture.h"

namespace {

// Runs the forecast directly on the calling thread, from input taken for the UTC date of the
// fixture's clock. The optional return type lets the result go straight into build().
std::optional<WhenForecast> demoForecast(ReportFixture& f)
{
    return ForecastService(f.context).input(*f.project, ForecastService::todayUTC(f.now)).runWhen();
}

// Default options stand for "not given" and become the 14 days up to the fixture's time. A failed
// render is recorded as a test failure and returned as an empty array, so the caller does not read
// an empty optional.
QByteArray build(ReportFixture& f, ReportKind kind, const std::optional<WhenForecast>& forecast,
                 ReportOptions options = {})
{
    if (options == ReportOptions{})
        options = ReportOptions::lastDays(14, f.now);
    const auto bytes = ReportBuilder::render(
        ReportBuilder::frames(kind, options, *f.project, ReportFixture::branding(), f.now, forecast));
    EXPECT_TRUE(bytes);
    return bytes.value_or(QByteArray());
}

} // namespace

TEST(ReportBuild, EveryKindOfTheDemoIsACheckedA4DocumentWithItsTitlesAndAudience)
{
    ReportFixture f;
    // With an internal name set, in-house reports must name that person instead of using their
    // general line.
    f.project->setInternalName(QStringLiteral("Priya"));
    f.logWhenForecasts(12);
    f.logByDateForecasts(3);
    const auto forecast = demoForecast(f);
    // The UTC date and the local date can differ around midnight. The forecast and flow health
    // pages are checked against the UTC date, risks and workload against the local one, so the two
    // must not be swapped.
    const QString today = displayText(civilDateUTC(f.now));
    const QString localToday = displayText(civilDateLocal(f.now, UserCalendar::current()));

    struct Case {
        ReportKind kind;
        int pages;
        QStringList titles;
        QString subtitle;
    };
    // Titles are listed one per page and read as titles[page - 1], so each list needs as many
    // entries as the page count. An empty subtitle skips that check, and " to " only asks for the
    // word that joins the two dates of a period.
    const Case cases[] = {
        {ReportKind::forecast, 1, {"Delivery forecast"}, "As of " + today},
        {ReportKind::epicProgress, 1, {"Progress by epic"}, {}},
        {ReportKind::completed, 1, {"Completed this period"}, " to "},
        {ReportKind::forecastHistory, 1, {"Forecast history"}, {}},
        {ReportKind::risks, 1, {"Risks and blockers"}, "As of " + localToday},
        {ReportKind::accuracy, 1, {"Forecast accuracy"}, {}},
        {ReportKind::workload, 1, {"Workload by person"}, "As of " + localToday},
        {ReportKind::flowHealth, 1, {"Flow health"}, "As of " + today},
        {ReportKind::fullProject, 3, {"Summary and forecast", "Flow metrics", "Epics and attention"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString());
        const PdfFile pdf(build(f, c.kind, forecast), QStringLiteral("report-demo-") + rawValue(c.kind));
        EXPECT_TRUE(pdf.checks());
        // Stops here on a wrong count, because the loop below reads pages 1 to c.pages.
        ASSERT_EQ(pdf.pageCount(), c.pages);
        // A4 is 210 by 297 mm, which at 72 points per inch is 595.28 by 841.89 points, rounded to
        // 595 x 842.
        for (const QString& size : pdf.pageSizes())
            EXPECT_EQ(size, "595 x 842");
        for (int page = 1; page <= c.pages; ++page) {
            const QString text = pdf.pageText(page);
            EXPECT_TRUE(text.contains(c.titles[page - 1])) << text.toStdString();
            if (!c.subtitle.isEmpty()) {
                EXPECT_TRUE(text.contains(c.subtitle)) << text.toStdString();
            }
            // The kind alone decides the audience. In-house pages carry the INTERNAL mark and the
            // internal name, the others carry the client's name and must not show the mark.
            const bool internal = audience(c.kind) == ReportAudience::inHouse;
            EXPECT_EQ(text.contains("INTERNAL"), internal);
            EXPECT_TRUE(text.contains(internal ? "Internal: for Priya" : "Prepared for Nadia Fenn"))
                << text.toStdString();
        }
    }
}

namespace {

// Waits for one build's answer; none when it never came.
struct Answer {
    // Kept apart from the PDF because an answer may come without one, which must not look like no
    // answer yet.
    bool arrived = false;
    std::optional<QByteArray> pdf;
    std::optional<QString> failure;

    ReportBuilder::PDFHandler handler()
    {
        // Writes through this, so the Answer must stay alive and in place until the handler has
        // run.
        return [this](ReportBuilder::BuildResult built) {
            arrived = true;
            pdf = std::move(built.pdf);
            failure = std::move(built.failure);
        };
    }
};

Answer waitForBuild(ReportFixture& f, ReportKind kind, QObject* receiver)
{
    Answer answer;
    ReportBuilder::makePDF(kind, ReportOptions::lastDays(14, f.now), *f.project, f.context, ReportFixture::branding(),
                           f.now, receiver, answer.handler());
    // The answer comes later, never inside the call.
    EXPECT_FALSE(answer.arrived);
    // Keeps processing events while it waits, for up to 30 seconds. After a timeout the Answer is
    // still returned, without a PDF, so callers check for one before reading it.
    EXPECT_TRUE(QTest::qWaitFor([&answer] { return answer.arrived; }, 30000));
    return answer;
}

} // namespace

TEST(ReportBuildAsync, TheForecastKindsAnswerWithTheForecastAndOnlyTheFirstBuildSaves)
{
    ReportFixture f;
    // Empties the filler and saves that before the counter is connected, so the first build has to
    // draw filler again and this save is not counted.
    f.project->setFillerCounts({});
    f.context.save();
    int saves = 0;
    QObject::connect(&f.context, &ModelContext::changed, [&saves] { ++saves; });
    QObject receiver;

    const Answer first = waitForBuild(f, ReportKind::forecast, &receiver);
    ASSERT_TRUE(first.pdf);
    const PdfFile pdf(*first.pdf);
    EXPECT_TRUE(pdf.text().contains("85% likely to be finished by"));
    // The first forecast of a project draws and keeps its cold-start filler.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(f.project->fillerCounts().size(), 12);

    // The filler kept by the first build is used again, so a second forecast must leave the count
    // at one and nothing pending.
    const Answer second = waitForBuild(f, ReportKind::fullProject, &receiver);
    ASSERT_TRUE(second.pdf);
    const PdfFile full(*second.pdf);
    EXPECT_EQ(full.pageCount(), 3);
    EXPECT_TRUE(full.pageText(1).contains("85% LIKELY BY"));
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(f.context.hasChanges());

    // A report outside the forecast kinds answers in the same way and must not save either.
    const Answer plain = waitForBuild(f, ReportKind::workload, &receiver);
    ASSERT_TRUE(plain.pdf);
    EXPECT_EQ(saves, 1);
}

TEST(ReportBuildAsync, AReceiverGoneBeforeTheForecastReturnsHearsNothing)
{
    ReportFixture f;
    bool called = false;
    for (ReportKind kind : {ReportKind::fullProject, ReportKind::risks}) {
        auto receiver = std::make_unique<QObject>();
        ReportBuilder::makePDF(kind, ReportOptions::lastDays(14, f.now), *f.project, f.context,
                               ReportFixture::branding(), f.now, receiver.get(),
                               [&called](ReportBuilder::BuildResult) { called = true; });
        // The receiver goes before control returns to the event loop, so an answer queued for it
        // can no longer be delivered.
        receiver.reset();
    }
    // Long enough for the forecast to have come back and been dropped.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QTest::qWait(50);
    EXPECT_FALSE(called);
}

TEST(ReportBuildAsync, AProjectDeletedWhileItsForecastRunsGivesNoPDF)
{
    ReportFixture f;
    QObject receiver;
    Answer answer;
    ReportBuilder::makePDF(ReportKind::fullProject, ReportOptions::lastDays(14, f.now), *f.project, f.context,
                           ReportFixture::branding(), f.now, &receiver, answer.handler());
    // Removes the project right after the call, before any events are handled, so the build finds
    // it gone when the forecast comes back. It must still answer, only without a PDF.
    f.context.remove(f.project);
    f.context.save();
    ASSERT_TRUE(QTest::qWaitFor([&answer] { return answer.arrived; }, 30000));
    EXPECT_FALSE(answer.pdf);
}

TEST(ReportBuildAsync, AStoreThatFailsUnderTheForecastFailsTheBuildWithItsSentence)
{
    // A project whose filler is missing must save it before a forecast; here that save fails.
    StoreFixture f;
    f.add(QStringLiteral("Open work"));
    // Cleared and saved while the store still accepts writes, so the save that fails is the one
    // inside the build.
    f.project->setFillerCounts({});
    f.context.save();
    QObject receiver;
    for (ReportKind kind : {ReportKind::forecast, ReportKind::fullProject}) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        Answer answer;
        // Only the call runs under the lock, and the wait comes afterwards. The save therefore
        // fails within makePDF, yet its failure must still arrive later through the handler, as
        // the check after the lock shows.
        whileStoreLocked(f.path, [&] {
            ReportBuilder::makePDF(kind, ReportOptions::lastDays(14, f.now), *f.project, f.context, ReportBranding(),
                                   f.now, &receiver, answer.handler());
        });
        EXPECT_FALSE(answer.arrived);
        ASSERT_TRUE(QTest::qWaitFor([&answer] { return answer.arrived; }, 30000));
        EXPECT_FALSE(answer.pdf);
        ASSERT_TRUE(answer.failure);
        // Only the start of the sentence is fixed here, and what follows it is left open.
        EXPECT_TRUE(answer.failure->startsWith("The changes could not be saved")) << answer.failure->toStdString();
    }
    // Once the store answers again, the same build gives its forecast.
    Answer answer;
    // Uses the same project as the failed builds, so a failure must not leave anything behind that
    // blocks a later one.
    ReportBuilder::makePDF(ReportKind::forecast, ReportOptions::lastDays(14, f.now), *f.project, f.context,
                           ReportBranding(), f.now, &receiver, answer.handler());
    ASSERT_TRUE(QTest::qWaitFor([&answer] { return answer.arrived; }, 30000));
    ASSERT_TRUE(answer.pdf);
    EXPECT_TRUE(PdfFile(*answer.pdf).text().contains("85% likely to be finished by"));
}

// Only the forecast's own refusal means a report without a forecast, and such
// a report still arrives, saying so on its page; any other failure of the run
// fails the build with its sentence.
TEST(ReportBuildAsync, OnlyTheForecastsRefusalLeavesTheReportWithoutOne)
{
    ReportFixture f;
    QObject receiver;
    // Puts the given run in place of the real forecast and otherwise builds as makePDF is used
    // above, so a test can choose how the forecast ends.
    const auto answerWith = [&](ReportKind kind, ReportBuilder::ForecastRun run) {
        Answer answer;
        ReportBuilder::makePDFWithForecastRun(std::move(run), kind, ReportOptions::lastDays(14, f.now), *f.project,
                                              f.context, ReportFixture::branding(), f.now, &receiver, answer.handler());
        EXPECT_FALSE(answer.arrived);
        EXPECT_TRUE(QTest::qWaitFor([&answer] { return answer.arrived; }, 30000)) << "no answer";
        return answer;
    };
    // Two unrelated-looking exception types count as a refusal, one thrown by the engine and one
    // by the service. Both must lead to a report and not to a failed build.
    const struct {
        const char* what;
        ReportBuilder::ForecastRun run;
    } refusals[] = {
        {"the engine's refusal",
         [](const ForecastInput&) -> WhenForecast { throw ForecastException(ForecastError::emptySamples); }},
        {"the service's refusal",
         [](const ForecastInput&) -> WhenForecast { throw ForecastServiceError::missingTarget(); }},
    };
    // Each kind has its own wording for the missing forecast, taken from the page that prints it,
    // so a change of text does not break the test.
    const struct {
        ReportKind kind;
        int page;
        QString missing;
    } kinds[] = {
        {ReportKind::forecast, 1, ForecastOnePager::noForecastText()},
        {ReportKind::fullProject, 1, SummaryPage::noForecastText()},
    };
    for (const auto& refusal : refusals)
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(refusal.what) + ", " + rawValue(kind.kind).toStdString());
            const Answer answer = answerWith(kind.kind, refusal.run);
            // A refusal is not reported as a failure: the PDF arrives and its page says that there
            // is no forecast.
            EXPECT_FALSE(answer.failure);
            ASSERT_TRUE(answer.pdf);
            const QString text = PdfFile(*answer.pdf).pageText(kind.page);
            EXPECT_TRUE(text.contains(kind.missing)) << text.toStdString();
        }

    for (const auto& kind : kinds) {
        SCOPED_TRACE(rawValue(kind.kind).toStdString());
        const Answer answer = answerWith(kind.kind, [](const ForecastInput&) -> WhenForecast {
            // This is neither of the two refusal types, so no PDF may come, and the exception's
            // own text must become the failure sentence.
            throw std::runtime_error("The forecast ran out of memory.");
        });
        EXPECT_FALSE(answer.pdf);
        EXPECT_EQ(answer.failure, QStringLiteral("The forecast ran out of memory."));
    }

    // The input's own run, for comparison: the forecast stands on the page.
    const Answer made = answerWith(ReportKind::forecast, &ForecastInput::runWhen);
    ASSERT_TRUE(made.pdf);
    // Shows that the text looked for above is absent when a forecast exists, so finding it there
    // really means the forecast was missing.
    EXPECT_FALSE(PdfFile(*made.pdf).text().contains(ForecastOnePager::noForecastText()));
}

TEST(ReportBuild, AnEmptyProjectGivesEveryKindItsPages)
{
    StoreFixture f;
    for (ReportKind kind : allReportKinds) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        // Passes no forecast and an empty branding, so each kind has to lay out its pages with
        // nothing to show. The full project still has three pages.
        const auto bytes = ReportBuilder::render(ReportBuilder::frames(
            kind, ReportOptions::lastDays(14, f.now), *f.project, ReportBranding(), f.now, std::nullopt));
        ASSERT_TRUE(bytes);
        const PdfFile pdf(*bytes, QStringLiteral("report-empty-") + rawValue(kind));
        EXPECT_EQ(pdf.pageCount(), kind == ReportKind::fullProject ? 3 : 1);
        // Without a client, the client's reports have no prepared-for line.
        EXPECT_FALSE(pdf.text().contains("Prepared for"));
    }
}

TEST(ReportBuild, ACompletedPeriodGivenBackwardsCoversTheSameDays)
{
    ReportFixture f;
    const ReportOptions forwards = ReportOptions::lastDays(14, f.now);
    // Starts at the later date and ends at the earlier one.
    const ReportOptions backwards{forwards.to, forwards.from};
    const PdfFile straight(build(f, ReportKind::completed, std::nullopt, forwards));
    const PdfFile swapped(build(f, ReportKind::completed, std::nullopt, backwards));
    const UserCalendar calendar = UserCalendar::current();
    // Names the earlier day first, so the swapped options must be put in order before the heading
    // is written.
    const QString period = displayText(civilDateLocal(forwards.from, calendar)) + QStringLiteral(" to ")
                           + displayText(civilDateLocal(forwards.to, calendar));
    EXPECT_TRUE(swapped.pageText(1).contains(period)) << swapped.pageText(1).toStdString();
    // Compares the whole text, so the listed work must match too and not only the period.
    EXPECT_EQ(swapped.text(), straight.text());
}
