/*
 * Exercises the Forecast tab through its real widgets: tests type and click, wait for the
 * background run and then read back the texts the tab shows. The fixture supplies a store, a
 * project and a clock that the test can move, with a history so even that every simulated date can
 * be worked out by hand. One rule runs through many of the tests: a result belongs to the inputs
 * it was computed from, so changing an input removes it, even while the run is still under way.
 * Others cover the forecast log, the cold-start estimate, time zones and failures of the store.
 */
#include "Forecast/AccuracyCard.h"
#include "Forecast/ByDateResultView.h"
#include "Forecast/ColdStartCard.h"
#include "Forecast/CommitmentLine.h"
#include "Forecast/ForecastLogList.h"
#include "Forecast/LevelCard.h"
#include "Forecast/WhenResultView.h"
#include "Kit/Chance.h"
#include "Kit/ErrorAlert.h"
#include "Kit/ViewHelpers.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <QToolTip>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "ForecastFixture.h"
#include "PoolLatch.h"

namespace {

// Goes through key events, so the field reacts as it does to a user. Backspace on the selection
// empties it first; an empty text therefore leaves the field empty, which the what-if cases rely
// on.
void type(QLineEdit* field, const QString& text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// One string per card, such as "50% likely by | 19 Mar 2026 | in about 2 weeks", so a whole row of
// cards is compared at once and a failure prints it readably.
QStringList cardTexts(const std::vector<LevelCard*>& cards)
{
    QStringList texts;
    for (const LevelCard* card : cards)
        texts << card->levelText() + " | " + card->valueText() + " | " + card->detailText();
    return texts;
}

// isVisibleTo asks whether the widget would be visible if the view were, so this also works in
// tests that never call show(). A null widget counts as not shown.
bool shown(const QWidget* widget, const ForecastView& view) { return widget && widget->isVisibleTo(&view); }

// An empty string stands for no alert box, so comparing with a sentence also proves that a box is
// there.
QString sentenceShown(ForecastView& view)
{
    QMessageBox* box = view.errorAlert()->alert();
    return box ? box->informativeText() : QString();
}

} // namespace

TEST(ForecastView, StartsWithTheProjectsBacklogTodayAndNoResult)
{
    ForecastFixture f;
    ForecastView view(f.context, *f.project, f.clock());
    EXPECT_EQ(view.backlogLabel()->text(), "10");
    // The day comes from the fixture's clock rather than the machine's, which keeps the dates in
    // these tests fixed.
    EXPECT_EQ(view.asOfLabel()->text(), "As of 5 Mar 2026 (UTC)");
    EXPECT_EQ(view.mode(), ForecastMode::when);
    EXPECT_EQ(view.modeButton(ForecastMode::when)->text(), "When will it be done?");
    EXPECT_EQ(view.modeButton(ForecastMode::byDate)->text(), "How many by a date?");
    EXPECT_FALSE(shown(view.targetPicker(), view));
    EXPECT_EQ(view.whatIfField()->text(), "0");
    EXPECT_FALSE(shown(view.whatIfHint(), view));
    EXPECT_TRUE(view.runButton()->isEnabled());
    EXPECT_TRUE(view.compareButton()->isEnabled());
    EXPECT_FALSE(view.commitmentToggle()->isChecked());
    EXPECT_FALSE(shown(view.commitmentPicker(), view));
    EXPECT_FALSE(shown(view.progressRow(), view));
    EXPECT_FALSE(shown(view.logControls(), view));
    EXPECT_EQ(view.whenResultView(), nullptr);
    EXPECT_TRUE(shown(view.logHint(), view));
    EXPECT_FALSE(shown(view.logList(), view));
    EXPECT_EQ(view.coldStartCard()->summaryLabel()->text(),
              "Weeks before this project existed use the default of 5 tickets per week.");
    EXPECT_FALSE(view.coldStartCard()->resetButton()->isEnabled());
}

TEST(ForecastView, TheWhatIfFieldDecidesTheHintAndTheRunButton)
{
    ForecastFixture f;
    ForecastView view(f.context, *f.project, f.clock());
    // Valid means above -100 and at most 1000, with spaces around the number and a decimal comma
    // allowed. So -99.9 and 1000 pass while -100 and 1000.01 do not. Empty text is refused rather
    // than read as 0, and a space inside the digits is refused too.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"0", true},        {u" 12 ", true}, {u"12,5", true}, {u"1000", true}, {u"-99.9", true},  {u"-100", false},
        {u"1000.01", false}, {u"", false},    {u"abc", false}, {u"5%", false},  {u"1 000", false},
    };
    for (const auto& [text, valid] : cases) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        type(view.whatIfField(), QString::fromUtf16(text));
        // The hint and the button must agree: the hint shows exactly when Run is disabled.
        EXPECT_EQ(shown(view.whatIfHint(), view), !valid);
        EXPECT_EQ(view.runButton()->isEnabled(), valid);
        if (!valid) {
            view.run(); // reached anyway: nothing happens
            EXPECT_FALSE(view.isRunning());
            EXPECT_FALSE(view.errorAlert()->pending());
        }
    }
}

TEST(ForecastView, ConstantThroughputGivesExactDays)
{
    ForecastFixture f;
    // The project closes 5 tickets a week and has 10 open, so it needs 10 / 5 = 2 weeks: 5 Mar
    // plus 14 days is 19 Mar. The commitment is set to that very day to show that finishing on the
    // day counts as keeping it.
    ForecastService(f.context).setCommitment(*f.project, CivilDate(2026, 3, 19));
    ForecastView view(f.context, *f.project, f.clock());
    view.show();
    view.activateWindow();
    // The run is started by Ctrl+Return below, and a window's shortcuts answer only while that
    // window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTest::keyClick(view.whatIfField(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(view.isRunning());
    EXPECT_TRUE(shown(view.progressRow(), view));
    EXPECT_FALSE(view.runButton()->isEnabled());
    QSignalSpy ended(view.backgroundRun(), &BackgroundRun::ended);
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_FALSE(shown(view.progressRow(), view));
    EXPECT_TRUE(view.runButton()->isEnabled());

    ASSERT_TRUE(view.whenResult());
    WhenResultView* result = view.whenResultView();
    ASSERT_NE(result, nullptr);
    // With no variation in the history every simulated run ends on the same day, so all four
    // levels share one date.
    EXPECT_EQ(cardTexts(result->levelCards()), QStringList({"50% likely by | 19 Mar 2026 | in about 2 weeks",
                                                            "70% likely by | 19 Mar 2026 | in about 2 weeks",
                                                            "85% likely by | 19 Mar 2026 | in about 2 weeks",
                                                            "95% likely by | 19 Mar 2026 | in about 2 weeks"}));
    EXPECT_EQ(result->levelCards()[2]->colour(), colourOf(NamedColour::orange));
    ASSERT_NE(result->commitmentLine(), nullptr);
    EXPECT_EQ(result->commitmentLine()->text(), "Commitment 19 Mar 2026: 100% chance of finishing by then");
    EXPECT_EQ(result->commitmentLine()->colour(), NamedColour::green);
    EXPECT_TRUE(result->statusText().isEmpty());
    EXPECT_TRUE(result->whatIfNoteText().isEmpty());
    // The 12 weeks sampled are all real history, so none had to be filled from the cold-start
    // estimate.
    EXPECT_EQ(result->provenanceText(), "All 12 weeks are finished work.");
    ASSERT_NE(result->outcomeChartWidget(), nullptr);
    EXPECT_TRUE(result->showsCurve());
    EXPECT_TRUE(shown(view.logControls(), view));

    // Half the throughput doubles the weeks, and says so.
    type(view.whatIfField(), "-50");
    // Typing alone has removed the old result, before any new run. Pointers into the old result
    // view must be fetched again after this.
    EXPECT_EQ(view.whenResultView(), nullptr);
    ASSERT_TRUE(ForecastFixture::runAndWait(view));
    result = view.whenResultView();
    ASSERT_NE(result, nullptr);
    // Half of 5 is 2.5 a week, and 10 / 2.5 = 4 weeks: 5 Mar plus 28 days is 2 Apr. That is past
    // the commitment of 19 Mar, hence the 0% below.
    EXPECT_EQ(result->levelCards()[0]->valueText(), "2 Apr 2026");
    EXPECT_EQ(result->levelCards()[0]->detailText(), "in about 4 weeks");
    EXPECT_EQ(result->whatIfNoteText(), "What-if: throughput -50%. Not saved.");
    EXPECT_EQ(result->commitmentLine()->text(), "Commitment 19 Mar 2026: 0% chance of finishing by then");
    EXPECT_EQ(result->commitmentLine()->colour(), NamedColour::red);
}

TEST(ForecastView, AskingHowManyByADate)
{
    ForecastFixture f;
    ForecastView view(f.context, *f.project, f.clock());
    QTest::mouseClick(view.modeButton(ForecastMode::byDate), Qt::LeftButton);
    EXPECT_EQ(view.mode(), ForecastMode::byDate);
    EXPECT_TRUE(shown(view.targetPicker(), view));
    // 28 days after the local day, which is not the UTC day far east or west.
    EXPECT_EQ(view.targetPicker()->date(), UserCalendar::current().dayOf(f.now).addDays(28));

    // 21 days after 5 Mar, so 3 whole weeks at 5 a week give 15 tickets.
    view.targetPicker()->setDate(QDate(2026, 3, 26));
    ASSERT_TRUE(ForecastFixture::runAndWait(view));
    ByDateResultView* result = view.byDateResultView();
    ASSERT_NE(result, nullptr);
    // Only the view for the question asked exists; the other accessor returns null.
    EXPECT_EQ(view.whenResultView(), nullptr);
    EXPECT_EQ(result->headingText(), "By 26 Mar 2026 (3 whole weeks from today)");
    // The count is what the team could finish, not capped by the backlog: 15 although only 10
    // tickets are open.
    EXPECT_EQ(cardTexts(result->levelCards()),
              QStringList({"50% likely | at least 15 | tickets", "70% likely | at least 15 | tickets",
                           "85% likely | at least 15 | tickets", "95% likely | at least 15 | tickets"}));
    // No commitment was stored here: the line uses the target date itself. 15 possible against 10
    // remaining gives 100%.
    EXPECT_EQ(result->commitmentLine()->text(),
              "Commitment 26 Mar 2026: 100% chance of all 10 remaining tickets done by then");
    EXPECT_EQ(result->provenanceText(), "All 12 weeks are finished work.");

    // Today's UTC day is no target: the service's sentence, and no result.
    view.targetPicker()->setDate(QDate(2026, 3, 5));
    ASSERT_TRUE(ForecastFixture::runAndWait(view));
    EXPECT_FALSE(view.byDateResult());
    // The result for 26 Mar must not stay on screen beside the refusal of 5 Mar.
    EXPECT_EQ(view.byDateResultView(), nullptr);
    EXPECT_EQ(sentenceShown(view), "Choose a date after today.");
}

TEST(ForecastView, EveryChangeOfTheInputsRemovesTheResult)
{
    struct Case {
        const char* name;
        ForecastMode mode;
        // Gets the fixture as well as the view, because some changes are made in the store behind
        // the view's back.
        std::function<void(ForecastView&, ForecastFixture&)> change;
    };
    const std::vector<Case> cases = {
        {"what-if", ForecastMode::when,
         [](ForecastView& v, ForecastFixture&) { QTest::keyClicks(v.whatIfField(), "5"); }},
        {"question", ForecastMode::when,
         [](ForecastView& v, ForecastFixture&) {
             QTest::mouseClick(v.modeButton(ForecastMode::byDate), Qt::LeftButton);
         }},
        {"target", ForecastMode::byDate,
         [](ForecastView& v, ForecastFixture&) { v.targetPicker()->setDate(QDate(2026, 4, 30)); }},
        {"commitment toggle", ForecastMode::when,
         [](ForecastView& v, ForecastFixture&) { QTest::mouseClick(v.commitmentToggle(), Qt::LeftButton); }},
        {"commitment set elsewhere", ForecastMode::when,
         [](ForecastView&, ForecastFixture& f) {
             // Made through a separate service object, so the view can learn of it only from the
             // stored project.
             ForecastService(f.context).setCommitment(*f.project, CivilDate(2026, 6, 1));
         }},
        {"estimate", ForecastMode::when,
         [](ForecastView& v, ForecastFixture&) {
             QTest::keyClicks(v.coldStartCard()->estimateField(), "7");
             QTest::mouseClick(v.coldStartCard()->useButton(), Qt::LeftButton);
         }},
        {"reset estimate", ForecastMode::when,
         [](ForecastView& v, ForecastFixture& f) {
             // Reset is disabled while no estimate is stored, and a click on a disabled button
             // does nothing. The case therefore stores an estimate first.
             ForecastService(f.context).setColdStartEstimate(*f.project, 9.0);
             QTest::mouseClick(v.coldStartCard()->resetButton(), Qt::LeftButton);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh project for each case, so that a commitment or estimate stored by one cannot
        // affect the next.
        ForecastFixture f;
        ForecastView view(f.context, *f.project, f.clock());
        view.show();
        view.setMode(c.mode);
        ASSERT_TRUE(ForecastFixture::runAndWait(view));
        // Without a result to begin with, the checks after the change would pass for nothing.
        ASSERT_TRUE(view.whenResult() || view.byDateResult());
        c.change(view, f);
        // Lets queued notifications and deletions run before the view is examined.
        QCoreApplication::processEvents();
        EXPECT_FALSE(view.whenResult());
        EXPECT_FALSE(view.byDateResult());
        EXPECT_EQ(view.whenResultView(), nullptr);
        EXPECT_EQ(view.byDateResultView(), nullptr);
        EXPECT_FALSE(shown(view.logControls(), view));
    }
}

TEST(ForecastView, ARunOvertakenByAChangeLandsNothing)
{
    const std::vector<std::pair<const char*, std::function<void(ForecastView&)>>> changes = {
        {"question switched away", [](ForecastView& v) { v.setMode(ForecastMode::byDate); }},
        {"what-if changed", [](ForecastView& v) { QTest::keyClicks(v.whatIfField(), "1"); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        ForecastFixture f;
        auto view = std::make_unique<ForecastView>(f.context, *f.project, f.clock());
        // Made before the run starts, so that its end is counted whenever it comes.
        QSignalSpy ended(view->backgroundRun(), &BackgroundRun::ended);
        {
            // Holds the run back until release(), so the change is certain to come while it is
            // under way. Without it a quick run could finish first and the test would check
            // something else.
            PoolLatch latch;
            view->run();
            ASSERT_TRUE(view->isRunning());
            change(*view);
            // A change discards the coming result but does not stop the work, so the view stays
            // running until the work reports back.
            EXPECT_TRUE(view->isRunning()) << "the run still has to return";
            latch.release();
        }
        // The end is signalled even for an overtaken run; only its result is dropped.
        ASSERT_TRUE(ended.wait(10000));
        EXPECT_FALSE(view->isRunning());
        EXPECT_FALSE(shown(view->progressRow(), *view));
        EXPECT_FALSE(view->whenResult());
        EXPECT_FALSE(view->byDateResult());
        EXPECT_EQ(view->whenResultView(), nullptr);
    }

    // A view closed while its run is under way hears nothing of it.
    ForecastFixture f;
    {
        PoolLatch latch;
        auto view = std::make_unique<ForecastView>(f.context, *f.project, f.clock());
        view->run();
        // The view is destroyed while its run is held back, and only then may the run go on.
        view.reset();
        latch.release();
    }
    // Delivers whatever the finished run may have queued. A call into the destroyed view would
    // show up here.
    QCoreApplication::processEvents();
}

TEST(ForecastView, TheCommitmentIsStoredAsTheDayPickedInAnyTimeZone)
{
    const char* zones[] = {"Pacific/Kiritimati", "Pacific/Pago_Pago", "UTC"};
    // A null array means the variable was not set, which is different from set but empty. The
    // restore at the end keeps that difference.
    const QByteArray saved = qgetenv("TZ");
    for (const char* zone : zones) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        // The C library reads TZ again only when told to, so this must follow each change of the
        // variable.
        tzset();
        ForecastFixture f;
        // 23:30 UTC: already the next day in the far east, still this one in the far west.
        f.now = utcMidnight(ForecastFixture::todayDay).addingSeconds(23.5 * 3600);
        ForecastView view(f.context, *f.project, f.clock());
        view.show();
        const QDate localToday = UserCalendar::current().dayOf(f.now);

        QTest::mouseClick(view.commitmentToggle(), Qt::LeftButton);
        ASSERT_TRUE(f.project->committedDate());
        const QDate expected = localToday.addDays(28);
        // The stored moment must name the picked day when read in UTC, whatever zone the user was
        // in.
        EXPECT_EQ(civilDateUTC(*f.project->committedDate()),
                  CivilDate(expected.year(), expected.month(), expected.day()));
        // Turning the moment into a day and back gives the same seconds only if it was exactly
        // midnight UTC. This catches a stray time of day that the check above would let through.
        EXPECT_EQ(f.project->committedDate()->secondsSince1970,
                  utcMidnight(civilDateUTC(*f.project->committedDate())).secondsSince1970);
        EXPECT_TRUE(shown(view.commitmentPicker(), view));
        EXPECT_EQ(view.commitmentPicker()->date(), expected);

        view.commitmentPicker()->setDate(QDate(2026, 10, 31));
        EXPECT_EQ(civilDateUTC(*f.project->committedDate()), CivilDate(2026, 10, 31));
        EXPECT_EQ(view.commitmentPicker()->date(), QDate(2026, 10, 31));

        // Switching the toggle off deletes the stored date instead of merely hiding the picker.
        QTest::mouseClick(view.commitmentToggle(), Qt::LeftButton);
        EXPECT_FALSE(f.project->committedDate());
        EXPECT_FALSE(shown(view.commitmentPicker(), view));
    }
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
}

// A long note, as the log's tool tip, reads as written and wraps within the
// screen, where a tip of non-breaking spaces would run off it on one line.
TEST(ForecastLogList, ALongNotesTipWrapsWithinTheScreen)
{
    ForecastLogRow row;
    row.title = QStringLiteral("When done");
    // The sentence is 77 characters with its last space; seven of them make 539, cut to 528. The
    // tags and the ampersand would be taken for markup if the tip were shown as rich text without
    // escaping.
    row.note = QStringLiteral("Assumes the <b>vendor</b> delivers the ledger export & the regional sign-off ")
                   .repeated(7)
                   .left(528);
    ForecastLogList list;
    list.setRows({row});
    // As tall as the list asks to be at this width, so the first row is fully laid out and
    // rowRect(0) lies inside the widget.
    list.resize(400, list.heightForWidth(400));
    list.show();
    const QPoint at = list.rowRect(0).topLeft() + QPoint(20, 10);
    QHelpEvent help(QEvent::ToolTip, at, list.mapToGlobal(at));
    // Sent directly to the list, so the test does not depend on the mouse position or the hover
    // delay.
    QApplication::sendEvent(&list, &help);
    QApplication::processEvents();
    // Shown, or fading in, at the size it will show at: the one tip there is.
    QLabel* tip = nullptr;
    // QTipLabel is a private class of Qt, so no header offers it for a cast. The tip is found
    // among the top-level windows by its class name.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* label = qobject_cast<QLabel*>(top); label && top->inherits("QTipLabel"))
            tip = label;
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text(), plainToolTip(row.note));
    const QRect screen = list.screen()->geometry();
    EXPECT_TRUE(screen.contains(tip->geometry())) << tip->width();
    // The tip is shared by the whole application and would otherwise stay up for the next test.
    QToolTip::hideText();
    QApplication::processEvents();
}

TEST(ForecastView, LoggingKeepsTheResultAndListsTheEntriesNewestFirst)
{
    ForecastFixture f;
    ForecastView view(f.context, *f.project, f.clock());
    view.resize(900, 700);
    view.show();
    ASSERT_TRUE(ForecastFixture::runAndWait(view));
    QTest::keyClicks(view.logNoteField(), "  first look ");
    QTest::mouseClick(view.logButton(), Qt::LeftButton);
    EXPECT_TRUE(view.logNoteField()->text().isEmpty());
    ASSERT_TRUE(view.whenResult()) << "logging keeps the result";
    // The clock moves on a minute, which makes the second entry the newer one and the expected
    // order definite.
    f.now = f.now.addingSeconds(60);
    // Works without another run because the result was kept. The note was cleared by the first
    // log, so this entry has none.
    QTest::mouseClick(view.logButton(), Qt::LeftButton);

    ASSERT_EQ(f.project->forecasts().size(), 2);
    EXPECT_FALSE(shown(view.logHint(), view));
    const std::vector<ForecastLogRow>& rows = view.logList()->rows();
    ASSERT_EQ(rows.size(), 2u);
    // Dividers stand between rows only: two rows have one, a single row none.
    EXPECT_EQ(view.logList()->dividerCount(), 1u);
    // The spaces typed around the note are trimmed before it is stored.
    EXPECT_EQ(rows[1].note, "first look");
    EXPECT_TRUE(rows[0].note.isEmpty());
    EXPECT_EQ(rows[0].title, "When done");
    EXPECT_EQ(rows[0].summary, "P50 19 Mar · P70 19 Mar · P85 19 Mar · P95 19 Mar");
    EXPECT_EQ(rows[0].context, "10 remaining · as of 5 Mar 2026 · 12/12 weeks real");

    // The trash mark deletes at once.
    const QUuid older = rows[1].id;
    // Row 0 is the newest entry, so the older one must be what remains.
    QTest::mouseClick(view.logList(), Qt::LeftButton, {}, view.logList()->deleteRect(0).center());
    ASSERT_EQ(f.project->forecasts().size(), 1);
    EXPECT_EQ(f.project->forecasts()[0]->id(), older);
    ASSERT_EQ(view.logList()->rows().size(), 1u);
    EXPECT_EQ(view.logList()->dividerCount(), 0u);
}

TEST(ForecastView, AFailedLogKeepsTheNoteAndShowsWhy)
{
    // Kept in a file, because a second connection has to open the same database to lock it.
    ForecastFixture f(5, 10, /*onDisk*/ true);
    ForecastView view(f.context, *f.project, f.clock());
    ASSERT_TRUE(ForecastFixture::runAndWait(view));
    QTest::keyClicks(view.logNoteField(), "keep me");

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(f.context.path().toUtf8().constData(), &other), SQLITE_OK);
    // An exclusive transaction on another connection keeps the view's own connection from writing
    // until the rollback.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The lock is released by this same thread further down, so waiting for it could never
    // succeed. With no timeout the save fails at once.
    f.context.setBusyTimeout(0);
    QTest::mouseClick(view.logButton(), Qt::LeftButton);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Nothing the user had is lost: note and result stay, so the same forecast can be logged again
    // once the store is free.
    EXPECT_EQ(view.logNoteField()->text(), "keep me");
    EXPECT_TRUE(view.whenResult());
    EXPECT_TRUE(view.errorAlert()->pending());
    EXPECT_EQ(f.project->forecasts().size(), 0);
}

TEST(ForecastView, TheColdStartEstimate)
{
    ForecastFixture f;
    ForecastView view(f.context, *f.project, f.clock());
    ColdStartCard* card = view.coldStartCard();
    QTest::keyClicks(card->estimateField(), "7,5");
    ASSERT_TRUE(card->useButton()->isEnabled());
    QTest::mouseClick(card->useButton(), Qt::LeftButton);
    // The decimal comma is read as a point and 7.5 is stored, while the field keeps the text as it
    // was typed.
    EXPECT_EQ(f.project->fillerLambda(), 7.5);
    EXPECT_EQ(card->summaryLabel()->text(),
              "Weeks before this project existed use your estimate of 7.5 tickets per week.");
    EXPECT_TRUE(card->resetButton()->isEnabled());
    EXPECT_EQ(card->estimateField()->text(), "7,5");

    QTest::mouseClick(card->resetButton(), Qt::LeftButton);
    EXPECT_TRUE(card->estimateField()->text().isEmpty());
    // Reset removes the stored value rather than storing 5, so the project follows the default
    // again.
    EXPECT_FALSE(f.project->fillerLambda());
    EXPECT_EQ(card->summaryLabel()->text(), "Weeks before this project existed use the default of 5 tickets per week.");
    EXPECT_FALSE(card->resetButton()->isEnabled());

    // Spaces make no number; the service judges the range.
    QTest::keyClicks(card->estimateField(), " 7");
    // Stricter than the what-if field, which accepts " 12 ".
    EXPECT_FALSE(card->useButton()->isEnabled());
    type(card->estimateField(), "1500");
    // 1500 is a number, so the card lets it through; the service refuses it and nothing is stored.
    QTest::mouseClick(card->useButton(), Qt::LeftButton);
    EXPECT_EQ(sentenceShown(view), "The weekly estimate must be a number from 0 to 1000.");
    EXPECT_FALSE(f.project->fillerLambda());
}

TEST(ForecastView, TypingANoteRecomputesNoAccuracy)
{
    ForecastFixture f;
    ForecastView view(f.context, *f.project, f.clock());
    ASSERT_TRUE(ForecastFixture::runAndWait(view));
    // Only the difference matters, since building the view and running have already caused some
    // computations.
    const int before = view.accuracyComputations();
    QTest::keyClicks(view.logNoteField(), "twenty characters!!!");
    QCoreApplication::processEvents();
    // All 20 keystrokes together must add none, or typing would slow down as the log grows.
    EXPECT_EQ(view.accuracyComputations(), before);
    // A change of the project does recompute.
    f.addOpen("One more");
    QCoreApplication::processEvents();
    // Greater than, not one more: how often a change recomputes is left open.
    EXPECT_GT(view.accuracyComputations(), before);
    EXPECT_EQ(view.backlogLabel()->text(), "11");
}

TEST(ForecastView, AProjectNoLongerStoredIsSaidSo)
{
    ForecastFixture f;
    ForecastView view(f.context, *f.project, f.clock());
    f.context.remove(f.project);
    // The object is still referenced by the view, but its record is gone from the store.
    f.context.save();
    view.run();
    // The run is refused before any background work begins, so there is no end to wait for.
    EXPECT_FALSE(view.isRunning());
    EXPECT_EQ(sentenceShown(view), "The project is not stored in a database.");
}

TEST(ForecastView, TheScrollBarShowsOnlyWhenThePageIsLongerThanTheView)
{
    ForecastFixture f;
    ForecastView view(f.context, *f.project, f.clock());
    view.show();
    QScrollArea* scroll = view.scrollArea();
    // One height far above and one far below what the page needs. The 1000 in the check below
    // merely tells the two apart.
    for (int height : {2400, 400}) {
        SCOPED_TRACE(height);
        view.resize(1000, height);
        QApplication::processEvents();
        // Measured from the laid-out page, so the scroll bar is compared with the real need and
        // not with a guess.
        const bool longer = scroll->widget()->height() > scroll->viewport()->height();
        EXPECT_EQ(longer, height < 1000);
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), longer);
    }
}
