/*
 * Drives the window that lists, mails and saves the week's packs by clicking its buttons and
 * reading back what it shows. A test flags tickets in the project, opens the sheet on a fixed date
 * and acts on it. Mailing and saving finish later in the event loop, so the tests wait for a
 * visible result with a time limit. A fake mail program records its arguments and its starts, so
 * messages can be checked without sending them. The last two tests measure the rows widget alone,
 * with neither sheet nor project.
 */
#include "DevPacks/DevPackSheet.h"

#include "App/ProjectWindow.h"
#include "DevPacks/DevPackTicketRows.h"
#include "Kit/ContentUnavailableView.h"
#include "Kit/ElidedLabel.h"
#include "Kit/ErrorAlert.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <limits>

#include "DevPackFixture.h"
#include "FakeMailProgram.h"
#include "ScreenshotSupport.h"

namespace {

// Joins the test framework's class with the project fixture, so that each test starts from a
// project of its own. One sheet is tracked at a time: a second show() overwrites the pointer, so
// the earlier sheet must be gone by then or TearDown() will miss it.
struct DevPackSheetTest : ::testing::Test, DevPackFixture {
    // The sheet as a user meets it: shown, on a fixed Monday in UTC.
    DevPackSheet* show()
    {
        // Created without a parent, so TearDown() has to delete it unless closing has already done
        // so.
        auto* sheet = new DevPackSheet(context, *project);
        // Set before the sheet is shown, so that the week named in its texts is that of 9 March on
        // whatever day the test runs.
        sheet->setClock(Clock::fixed(monday9March), QTimeZone::utc());
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
        m_sheet = sheet;
        return sheet;
    }
    // Runs before the fixture's members are destroyed, so the sheet goes while the context and
    // project it was given still exist. After a sheet has deleted itself the pointer is null, and
    // deleting null does nothing.
    void TearDown() override { delete m_sheet.data(); }

    // Reads the address line as the person's box shows it. Empty text stands for a box without
    // such a line; the box itself must exist, because the lookup goes through it unchecked.
    static QString emailLine(DevPackSheet* sheet, const QUuid& person)
    {
        auto* line = sheet->packBox(person)->findChild<ElidedLabel*>(QStringLiteral("emailLine"));
        return line ? line->text() : QString();
    }

    // Qt sets this pointer to null when the sheet is destroyed, which is also how the closing test
    // learns that the window is gone.
    QPointer<DevPackSheet> m_sheet;
};

// Each attached file brings its own flag, so counting the flag counts the files without relying on
// their paths.
int attachedCount(const QStringList& arguments) { return int(arguments.count(QStringLiteral("--attach"))); }

// The same text covers three failures: a bad exit code, a failure after the pack was marked as
// opened, and no mail handler at all.
const QString noMailApp =
    QStringLiteral("No mail app could be opened. Use Save all to a folder and attach the files yourself.");

} // namespace

// With nothing flagged a message takes the place of the packs, and Save all is disabled because it
// would have nothing to write. The box for unassigned tickets is absent and not merely empty.
TEST_F(DevPackSheetTest, NothingFlaggedShowsTheEmptyStateAndNothingToSave)
{
    DevPackSheet* sheet = show();
    ASSERT_TRUE(sheet->emptyState());
    EXPECT_EQ(sheet->emptyState()->titleLabel()->text(), QStringLiteral("No tickets flagged for this week"));
    EXPECT_EQ(sheet->unassignedBox(), nullptr);
    EXPECT_FALSE(sheet->saveAllButton()->isEnabled());
    EXPECT_EQ(sheet->size(), QSize(680, 600));
    auto* list = sheet->findChild<QScrollArea*>(QStringLiteral("packList"));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << "nothing to scroll";
    if (!shotFolder().isEmpty())
        saveShot(sheet, QStringLiteral("devpacks-empty"));
}

// Tickets without an assignee belong to no pack, so Save all stays disabled. They are flagged all
// the same, so the message for an empty week must not appear.
TEST_F(DevPackSheetTest, OnlyUnassignedTicketsShowTheWarningAndNoPacks)
{
    for (const char* title : {"Nobody's first", "Nobody's second"})
        flagged(QString::fromUtf8(title), nullptr);
    DevPackSheet* sheet = show();
    EXPECT_EQ(sheet->emptyState(), nullptr);
    ASSERT_TRUE(sheet->unassignedBox());
    // Collects the labels at any depth, so the test does not depend on how the box nests them.
    QStringList texts;
    for (const QLabel* label : sheet->unassignedBox()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("2 flagged tickets have nobody assigned")));
    EXPECT_TRUE(texts.contains(QStringLiteral("ATL-1  Nobody's first")));
    EXPECT_FALSE(sheet->saveAllButton()->isEnabled());
}

// An address can be missing, malformed or usable. The first two cases say what to do under People
// and disable that person's mail button alone, while saving stays possible because it needs no
// address.
TEST_F(DevPackSheetTest, EachPackSaysWhetherItCanBeMailed)
{
    Person* none = person("Ann");
    Person* bad = person("Bo", "bo at example");
    Person* good = person("Cy", "cy@example.com");
    flagged("One", none);
    flagged("Two", bad);
    flagged("Three", good);
    flagged("Four", good);
    DevPackSheet* sheet = show();

    EXPECT_EQ(emailLine(sheet, none->id()), QStringLiteral("No email address. Add one under People."));
    EXPECT_EQ(emailLine(sheet, bad->id()),
              QStringLiteral("\"bo at example\" does not look like an email address. Fix it under People."));
    EXPECT_EQ(emailLine(sheet, good->id()), QStringLiteral("cy@example.com"));
    EXPECT_FALSE(sheet->emailButton(none->id())->isEnabled());
    EXPECT_FALSE(sheet->emailButton(bad->id())->isEnabled());
    EXPECT_TRUE(sheet->emailButton(good->id())->isEnabled());
    EXPECT_EQ(sheet->packBox(none->id())->findChild<QLabel*>(QStringLiteral("ticketCount"))->text(),
              QStringLiteral("1 ticket"));
    EXPECT_EQ(sheet->packBox(good->id())->findChild<QLabel*>(QStringLiteral("ticketCount"))->text(),
              QStringLiteral("2 tickets"));
    EXPECT_TRUE(sheet->saveAllButton()->isEnabled()) << "packs without an address can still be saved";
}

// The check box changes the plan itself and not just the display, so the controller's briefs lose
// their comments as soon as the click returns.
TEST_F(DevPackSheetTest, TurningCommentsOffRebuildsThePlanAtOnce)
{
    Person* ann = person("Ann", "ann@example.com");
    Ticket* ticket = flagged("Commented", ann);
    service.addComment(*ticket, QStringLiteral("Only for us"), now);
    DevPackSheet* sheet = show();
    const auto rows = [&] { return sheet->packBox(ann->id())->findChild<DevPackTicketRows*>(); };
    ASSERT_TRUE(rows());
    EXPECT_EQ(sheet->controller().plan().packs[0].tickets[0].comments.size(), 1u);

    // The click lands 8 pixels from the left edge, on the box itself. A plain mouseClick aims at
    // the centre, which in a wide widget can lie beyond the label, where a check box takes no
    // clicks.
    QTest::mouseClick(sheet->includeCommentsBox(), Qt::LeftButton, {},
                      QPoint(8, sheet->includeCommentsBox()->height() / 2));
    EXPECT_FALSE(sheet->includeCommentsBox()->isChecked());
    EXPECT_TRUE(sheet->controller().plan().packs[0].tickets[0].comments.empty());
    // The rows take their number from the brief, so comments left out of the plan are shown as
    // zero.
    EXPECT_EQ(
        DevPackTicketRows::count(sheet->controller().plan().packs[0].tickets[0], DevPackTicketRows::Count::comments),
        0);
}

// Follows one pack from the first click to an empty sheet. The follow-up buttons do not exist
// until the mail has been opened, and they remain until the flags are cleared.
TEST_F(DevPackSheetTest, MailingAPackOffersTheFollowUpsThatMoveAndClear)
{
    FakeMailProgram fake;
    Person* ann = person("Ann Lee", "ann@example.com");
    Ticket* backlog = flagged("Backlog work", ann, "Backlog");
    // Already out of Backlog, so the move must leave it alone; that is why the notice counts 1
    // ticket although the pack holds two.
    Ticket* review = flagged("Under review", ann, "Review");
    DevPackSheet* sheet = show();
    EXPECT_EQ(sheet->moveButton(ann->id()), nullptr);

    QTest::mouseClick(sheet->emailButton(ann->id()), Qt::LeftButton);
    // Checked straight after the click: the sheet is busy at once and its buttons are disabled, so
    // a second click cannot start the same pack again.
    EXPECT_TRUE(sheet->working());
    EXPECT_FALSE(sheet->saveAllButton()->isEnabled());
    EXPECT_FALSE(sheet->emailButton(ann->id())->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->opened().contains(ann->id()); }, 10000));
    EXPECT_FALSE(sheet->working());
    const auto arguments = fake.arguments();
    ASSERT_TRUE(arguments);
    // Argument 2 is the subject, argument 4 the body and the last one the recipient. Both texts
    // write the week in lower case, unlike the PDF.
    EXPECT_EQ(arguments->at(2), QStringLiteral("Atlas: your tickets for the week of 9 mar 2026"));
    EXPECT_TRUE(arguments->at(4).startsWith(QStringLiteral("Hello Ann,\n\nAttached are your tickets for the week of "
                                                           "9 mar 2026: a PDF with each ticket in full.")));
    EXPECT_EQ(arguments->last(), QStringLiteral("ann@example.com"));

    ASSERT_TRUE(sheet->moveButton(ann->id()));
    QTest::mouseClick(sheet->moveButton(ann->id()), Qt::LeftButton);
    EXPECT_EQ(sheet->notice(), QStringLiteral("Moved 1 ticket to In Progress."));
    EXPECT_EQ(backlog->column()->name(), QStringLiteral("In Progress"));
    EXPECT_EQ(review->column()->name(), QStringLiteral("Review"));
    ASSERT_TRUE(sheet->clearButton(ann->id())) << "the follow-ups stay after a move";

    // Clearing takes the week's flag off the pack's tickets. With none left the box goes, the
    // person no longer counts as opened and, since this was the only pack, the empty state
    // returns.
    QTest::mouseClick(sheet->clearButton(ann->id()), Qt::LeftButton);
    EXPECT_EQ(sheet->packBox(ann->id()), nullptr);
    EXPECT_FALSE(sheet->opened().contains(ann->id()));
    EXPECT_FALSE(backlog->thisWeek());
    EXPECT_TRUE(sheet->emptyState());
}

TEST_F(DevPackSheetTest, AMailProgramThatFailsLeavesThePackUnmarked)
{
    FakeMailProgram fake;
    // Set before the click, because the program starts with the environment of that moment. A
    // nonzero exit code has to count as a message that was not opened.
    qputenv("FAKE_MAIL_EXIT", "3");
    Person* ann = person("Ann", "ann@example.com");
    flagged("One", ann);
    DevPackSheet* sheet = show();
    QTest::mouseClick(sheet->emailButton(ann->id()), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->errorAlert()->pending().has_value(); }, 10000));
    EXPECT_EQ(sheet->errorAlert()->pending(), noMailApp);
    EXPECT_TRUE(sheet->opened().isEmpty());
    // Without an opened message there is nothing to follow up, so moving the tickets is not
    // offered.
    EXPECT_EQ(sheet->moveButton(ann->id()), nullptr);
}

// Goes through three stages. The confirmed message keeps the sheet busy, the pack then counts as
// opened, and a failure that arrives after that takes back both the mark and the follow-up
// buttons.
TEST_F(DevPackSheetTest, StaysBusyUntilTheMailProgramHasThePackAndTakesBackWhatALateFailureUndoes)
{
    FakeMailProgram fake;
    fake.failLate("3.5");
    Person* ann = person("Ann", "ann@example.com");
    Ticket* ticket = flagged("Big files", ann);
    // Large enough to bring up the question about large mail, which has to be confirmed before any
    // program starts.
    linkFile(*ticket, "video.bin", 20'000'000);
    DevPackSheet* sheet = show();

    QTest::mouseClick(sheet->emailButton(ann->id()), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->largeMailDialog() != nullptr; }, 10000));
    for (QAbstractButton* candidate : sheet->largeMailDialog()->buttons())
        if (candidate->text() == QStringLiteral("Open the email anyway"))
            QTest::mouseClick(candidate, Qt::LeftButton);
    // The attachments are written with the spinner showing.
    EXPECT_TRUE(sheet->working());
    EXPECT_TRUE(sheet->findChild<QProgressBar*>()->isVisible());

    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.arguments().has_value(); }, 10000));
    // Removes the recorded arguments, so that any found at the end must come from a second start.
    QFile::remove(qEnvironmentVariable("FAKE_MAIL_LOG"));
    EXPECT_TRUE(sheet->working()) << "the mail program has not taken the message yet";
    EXPECT_FALSE(sheet->emailButton(ann->id())->isEnabled());
    // A click on the disabled button has to do nothing. The checks below look for its two possible
    // traces, another question and another message.
    QTest::mouseClick(sheet->emailButton(ann->id()), Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->opened().contains(ann->id()); }, 10000));
    EXPECT_FALSE(sheet->working());
    EXPECT_TRUE(sheet->moveButton(ann->id()));
    EXPECT_EQ(sheet->largeMailDialog(), nullptr) << "a second press during the wait asked nothing";

    // This wait starts once the pack is marked as opened, so the alert can only be the late
    // failure and not a refusal at the start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->errorAlert()->pending().has_value(); }, 10000));
    EXPECT_EQ(sheet->errorAlert()->pending(), noMailApp);
    EXPECT_FALSE(sheet->opened().contains(ann->id()));
    EXPECT_EQ(sheet->moveButton(ann->id()), nullptr);
    EXPECT_FALSE(fake.arguments()) << "no second message was opened";
}

// There is no program to wait for, so the error has to end the busy state by itself, and no
// arguments may have been recorded.
TEST_F(DevPackSheetTest, NothingThatOpensMailIsSaidAtOnce)
{
    FakeMailProgram fake;
    fake.removeMailHandler();
    Person* ann = person("Ann", "ann@example.com");
    flagged("One", ann);
    DevPackSheet* sheet = show();
    QTest::mouseClick(sheet->emailButton(ann->id()), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->errorAlert()->pending().has_value(); }, 10000));
    EXPECT_EQ(sheet->errorAlert()->pending(), noMailApp);
    EXPECT_FALSE(sheet->working());
    EXPECT_FALSE(fake.arguments());
}

TEST_F(DevPackSheetTest, LargeAttachmentsAskFirstAndTellWhatWasLeftOut)
{
    FakeMailProgram fake;
    Person* ann = person("Ann", "ann@example.com");
    Ticket* ticket = flagged("Big files", ann);
    linkFile(*ticket, "video.bin", 20'000'000);
    // Linked while it exists and deleted afterwards, as when a user removes a file later. The
    // ticket keeps its link, so the pack has to name the file as left out and go on with the rest.
    const QString gone = linkFile(*ticket, "gone.txt", 3);
    QFile::remove(gone);
    DevPackSheet* sheet = show();

    // Cancel comes first, so the same sheet must be able to build the pack and ask its question a
    // second time.
    for (const bool confirm : {false, true}) {
        QTest::mouseClick(sheet->emailButton(ann->id()), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->largeMailDialog() != nullptr; }, 10000));
        EXPECT_EQ(sheet->notice(), QStringLiteral("Some files were not attached: ATL-1/gone.txt."));
        QMessageBox* dialog = sheet->largeMailDialog();
        EXPECT_EQ(dialog->text(), QStringLiteral("These attachments are large"));
        EXPECT_EQ(
            dialog->informativeText(),
            QStringLiteral("The email to Ann would carry about 21 MB. Many mail servers refuse more than 20 to 25 "
                           "MB. You can cancel and use Save all to a folder, then share the files another way."));
        // The sheet waits for an answer here and is not building anything, so it must not look
        // busy.
        EXPECT_FALSE(sheet->working());
        const QString button = confirm ? QStringLiteral("Open the email anyway") : QStringLiteral("Cancel");
        for (QAbstractButton* candidate : dialog->buttons())
            if (candidate->text() == button)
                QTest::mouseClick(candidate, Qt::LeftButton);
        if (!confirm) {
            // Gives a program started by mistake the time to leave its arguments; without the wait
            // the next check could pass too early.
            ASSERT_TRUE(FakeMailProgram::waitForPrograms());
            EXPECT_FALSE(fake.arguments()) << "nothing opened without the user's yes";
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->opened().contains(ann->id()); }, 10000));
    ASSERT_TRUE(FakeMailProgram::waitForPrograms());
    EXPECT_EQ(fake.starts(), 1) << "only the confirmed message opened";
    // The PDF and the zip with the ticket's files make two. The deleted file changes what the zip
    // holds, not the number of attachments.
    EXPECT_EQ(attachedCount(*fake.arguments()), 2);
}

TEST_F(DevPackSheetTest, SaveAllWritesEveryPackIntoTheChosenFolder)
{
    Person* ann = person("Ann", "ann@example.com");
    flagged("One", ann);
    flagged("Two", person("Bo"));
    QTemporaryDir folder;
    // The chooser captures this by reference, so its answer can change between clicks: empty means
    // that the panel was cancelled, a path that a folder was chosen.
    QString chosen;
    DevPackSheet* sheet = show();
    sheet->setFolderChooser([&] { return chosen; });

    // Cancelling has to leave no trace: the sheet is not busy and shows no notice.
    QTest::mouseClick(sheet->saveAllButton(), Qt::LeftButton); // the panel cancelled
    EXPECT_FALSE(sheet->working());
    EXPECT_EQ(sheet->notice(), std::nullopt);

    chosen = folder.path();
    QTest::mouseClick(sheet->saveAllButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet->working());
    EXPECT_TRUE(sheet->spinner()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->working(); }, 10000));
    EXPECT_EQ(sheet->notice(), QStringLiteral("Saved 2 packs in ") + QDir(chosen).dirName() + u'.');
    // One PDF for each person, including the one without an address. No files are linked, so there
    // is no zip to add to the count.
    EXPECT_EQ(QDir(chosen).entryList(QDir::Files).size(), 2);
    // Saving does not count as mailing, so no pack is marked as opened.
    EXPECT_TRUE(sheet->opened().isEmpty());
}

TEST_F(DevPackSheetTest, SaveAllStartsInTheLastFolderPacksWentInto)
{
    flagged("One", person("Ann", "ann@example.com"));
    QTemporaryDir root;
    // Made absolute so that it compares equal to the absolute path read from the panel.
    const QString saved = QDir(root.filePath("Saved")).absolutePath();
    ASSERT_TRUE(QDir().mkpath(saved));
    QString chosen = saved;
    DevPackSheet* sheet = show();
    sheet->setFolderChooser([&] { return chosen; });
    // Runs one save to its end. The alert of a failed save is closed as well, or it would still
    // stand over the sheet at the next click.
    const auto save = [&] {
        QTest::mouseClick(sheet->saveAllButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->working(); }, 10000));
        if (QMessageBox* alert = sheet->errorAlert()->alert())
            alert->button(QMessageBox::Ok)->click();
    };
    // The folder panel as the button opens it, asked where it starts.
    const auto panelFolder = [&] {
        QString folder;
        // The timer has to be set before the call, because the modal panel holds chooseFolder()
        // until it closes. It fires inside the panel's own event loop, notes the folder and
        // rejects the panel, which makes chooseFolder() return an empty string.
        QTimer::singleShot(0, [&] {
            if (auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                folder = panel->directory().absolutePath();
                panel->reject();
            }
        });
        EXPECT_EQ(DevPackSheet::chooseFolder(sheet), QString());
        return folder;
    };

    save();
    EXPECT_EQ(QDir(saved).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(panelFolder(), saved);

    // A folder the packs could not go into (a file stands in its place) is not remembered.
    chosen = root.filePath("Refusing");
    QFile blocker(chosen);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    save();
    // The failed save also has to clear the notice left by the first one, or a message of success
    // would stand beside the error.
    EXPECT_EQ(sheet->notice(), std::nullopt);
    EXPECT_EQ(panelFolder(), saved);
}

TEST_F(DevPackSheetTest, ClosingWhileAPackIsBeingBuiltDropsTheWork)
{
    FakeMailProgram fake;
    Person* ann = person("Ann", "ann@example.com");
    Person* bo = person("Bo", "bo@example.com");
    flagged("One", ann);
    flagged("Two", bo);
    DevPackSheet* closed = show();
    QTest::mouseClick(closed->emailButton(ann->id()), Qt::LeftButton);
    // Escape closes the sheet while its pack is still being made. The sheet then deletes itself,
    // so the local pointer must not be used after the wait below.
    QTest::keyClick(closed, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_sheet.isNull(); }, 5000));

    // The same work started later in a window left open: once its message
    // is out, the closed window's would have been too.
    DevPackSheet* open = show();
    QTest::mouseClick(open->emailButton(bo->id()), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return open->opened().contains(bo->id()); }, 10000));
    ASSERT_TRUE(FakeMailProgram::waitForPrograms());
    EXPECT_EQ(fake.starts(), 1) << "a closed window opens no e-mail";
    // Shows that the single start belongs to the window that was left open.
    EXPECT_TRUE(fake.arguments()->contains(QStringLiteral("bo@example.com")));
}

TEST_F(DevPackSheetTest, DevPacksEntryOpensTheSheetOverTheProject)
{
    // This window makes its own sheet, so m_sheet stays null and TearDown() has nothing to delete.
    ProjectWindow window(context, *project);
    window.resize(1200, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAction* entry = window.toolbarAction(QStringLiteral("Dev packs"));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    ASSERT_TRUE(window.devPackSheet());
    EXPECT_TRUE(window.devPackSheet()->isVisible());
    // Window modality blocks the project window behind the sheet and leaves unrelated windows
    // usable.
    EXPECT_EQ(window.devPackSheet()->windowModality(), Qt::WindowModal);
    QTest::mouseClick(window.devPackSheet()->closeButton(), Qt::LeftButton);
    // After closing, the window's pointer has to become null, so that the window does not hold on
    // to a sheet that is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.devPackSheet() == nullptr; }, 5000));
}

TEST_F(DevPackSheetTest, Screenshots)
{
    // Pictures are made on request, so an ordinary run reports this test as skipped.
    if (shotFolder().isEmpty())
        GTEST_SKIP() << "VENDRIMO_SCREENSHOTS names no folder";
    Person* ann = person("Annabelle Featherstonehaugh-Wolfeschlegelsteinhausen", "annabelle@example.com");
    ann->setPhone(QStringLiteral("+44 20 7946 0958"));
    Person* bo = person("Bo", "bo at example");
    person("Cy");
    // Odd numbers go to the second person and even ones to the first, three tickets each. The
    // priority value runs 0, 1, 2, 3 and then 0, 1.
    for (int i = 0; i < 6; ++i) {
        Ticket* ticket = flagged(QStringLiteral("Redesign the checkout page so that a returning customer can pay with "
                                                "one click %1")
                                     .arg(i),
                                 i % 2 ? bo : ann, "Backlog", TicketPriority(i % 4));
        service.addChecklistItem(*ticket, QStringLiteral("Design"));
        service.addComment(*ticket, QStringLiteral("Note"), now);
    }
    flagged(QStringLiteral("Nobody has this one yet, and its title is long enough to be cut at the box's edge"),
            nullptr);
    DevPackSheet* sheet = show();
    saveShot(sheet, QStringLiteral("devpacks-packs"));
}

TEST_F(DevPackSheetTest, ActingOnAPackFarDownTheListKeepsItWhereItStood)
{
    FakeMailProgram fake;
    std::vector<Person*> people;
    // Eight packs do not fit into a sheet 520 pixels high, so the list has to scroll, and the last
    // pack is the one that a jump to the top would move furthest.
    for (int i = 1; i <= 8; ++i) {
        people.push_back(person(QStringLiteral("Person %1").arg(i), QStringLiteral("p%1@example.com").arg(i)));
        flagged(QStringLiteral("Work %1").arg(i), people.back(), "Backlog");
    }
    DevPackSheet* sheet = show();
    sheet->resize(760, 520);
    // Lets the layout settle first; until then the scroll range may still be that of the old size.
    QApplication::processEvents();
    auto* list = sheet->findChild<QScrollArea*>(QStringLiteral("packList"));
    ASSERT_NE(list, nullptr);
    const QUuid last = people.back()->id();
    list->ensureWidgetVisible(sheet->emailButton(last));
    QApplication::processEvents();
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0) << "the sheet shows only some of the packs";
    // Measured against the viewport, so it is the place the user sees and not the place in the
    // scrolled content. The box is looked up on each call because an action may replace it.
    const auto top = [&] { return sheet->packBox(last)->mapTo(list->viewport(), QPoint()).y(); };
    const int before = top();

    // The follow-ups appear under the pack once its mail is open: the pack stays put.
    QTest::mouseClick(sheet->emailButton(last), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->opened().contains(last); }, 10000));
    EXPECT_EQ(top(), before);
    ASSERT_TRUE(sheet->moveButton(last));
    QTest::mouseClick(sheet->moveButton(last), Qt::LeftButton);
    EXPECT_EQ(sheet->notice(), QStringLiteral("Moved 1 ticket to In Progress."));
    EXPECT_EQ(top(), before) << "the list jumped after the move";
    // Compared with the button as it is after the move: if the boxes are rebuilt, the focus has to
    // pass to the new button.
    EXPECT_EQ(sheet->focusWidget(), sheet->moveButton(last)) << "the focus stays on the button the user pressed";
    // Layout work left in the event queue could still move the list after the click has returned,
    // so the position is checked once more.
    QApplication::processEvents();
    EXPECT_EQ(top(), before);
}

TEST(DevPackTicketRows, CountsOfThousandsWidenTheirCellsAndTheTitleGivesWay)
{
    DevTicketBrief many;
    many.id = QUuid::createUuid();
    many.reference = QStringLiteral("SHOPPI-12345");
    many.title = QString(300, u'T');
    many.checklist.resize(1234);
    many.comments.resize(56789);
    // Same code and title, but two checklist items and no comments. The check of the comments cell
    // reads this row, so room for 56789 there shows that one width serves both rows and the
    // columns line up.
    DevTicketBrief few = many;
    few.checklist.resize(2);
    few.comments.clear();
    DevPackTicketRows rows({many, few});
    // At 560 pixels a title of 300 letters cannot fit, so it has to be shortened while the code
    // and the counts keep their room.
    rows.resize(560, rows.sizeHint().height());
    const QFontMetrics metrics(rows.font());
    // Each count stands after its 13-pixel icon and a 3-pixel gap.
    EXPECT_GE(rows.countRect(0, DevPackTicketRows::Count::checklist).width() - 16,
              metrics.horizontalAdvance(QStringLiteral("1234")));
    EXPECT_GE(rows.countRect(1, DevPackTicketRows::Count::comments).width() - 16,
              metrics.horizontalAdvance(QStringLiteral("56789")));
    const int referenceRight = metrics.horizontalAdvance(many.reference);
    EXPECT_LT(referenceRight, rows.countRect(0, DevPackTicketRows::Count::checklist).left());
    EXPECT_TRUE(rows.shownTitle(0).endsWith(QChar(0x2026)));
    // The code and the shortened title together must end before the first count begins, or they
    // would be drawn over each other.
    EXPECT_LE(metrics.horizontalAdvance(rows.shownTitle(0)) + referenceRight,
              rows.countRect(0, DevPackTicketRows::Count::checklist).left());
}

// The packs window's rows measure a code as the other lists do: a key of up to
// six letters with the largest number reads whole, a longer one is cut, and
// the title starts after the code either way.
TEST(DevPackTicketRows, ACodeOfTheLargestNumberReadsWholeAndALongerKeyIsCut)
{
    const QString largest = QString::number(std::numeric_limits<qint64>::max());
    // With 19 digits in the number these codes have 26, 24 and 32 characters. W is a wide letter,
    // so the first is close to the most that a six-letter key can need.
    const QString references[] = {QStringLiteral("WWWWWW-") + largest, QStringLiteral("USED-") + largest,
                                  QStringLiteral("WWWWWWWWWWWW-") + largest};
    std::vector<DevTicketBrief> briefs;
    for (const QString& reference : references) {
        DevTicketBrief brief;
        brief.id = QUuid::createUuid();
        brief.reference = reference;
        brief.title = QString(300, u'T');
        briefs.push_back(brief);
    }
    DevPackTicketRows rows(briefs);
    rows.resize(560, rows.sizeHint().height());
    EXPECT_EQ(rows.shownReference(0), references[0]);
    EXPECT_EQ(rows.shownReference(1), references[1]);
    EXPECT_TRUE(rows.shownReference(2).endsWith(QChar(0x2026))) << rows.shownReference(2).toStdString();
    const QFontMetrics metrics(rows.font());
    // The widest code that is shown whole still has to end before the counts begin.
    EXPECT_LT(metrics.horizontalAdvance(references[0]), rows.countRect(0, DevPackTicketRows::Count::checklist).left());
    // The first row is the tighter of the two whole codes, so if its title keeps some letters the
    // shorter code leaves room as well.
    EXPECT_FALSE(rows.shownTitle(0).isEmpty()) << "the title keeps some room";
}
