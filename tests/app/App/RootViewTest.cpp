/*
 * Checks the view that lists the projects beside the selected one: selecting, creating, deleting,
 * backing up, restoring, and where the keyboard ends up. The fixture gives each test a fresh
 * store. A typical test adds data through the BoardService, calls show() to build the view on the
 * same context, and then works it through clicks, keys or the view's own methods. A change made
 * after show() reaches the list by way of a save notification, so settle() has to run before the
 * list or the selection is read. Dialogs are fetched from the view and answered in code.
 */
#include "App/RootView.h"

#include "App/BackupController.h"
#include "App/NewProjectSheet.h"
#include "App/ProjectWindow.h"
#include "Backup/Backup.h"
#include "Board/BoardService.h"
#include "Kit/ContentUnavailableView.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FileDocuments.h"
#include "Kit/ViewHelpers.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Model/TicketBounds.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "DeviceInPlace.h"
#include "DiskLimits.h"
#include "FifoInPlace.h"

namespace {

// Members are destroyed in reverse order of declaration, so the view goes first and the container
// that provides the context goes last. Keep the view declared below the container, or it would
// outlive the data it shows.
class RootViewTest : public ::testing::Test {
protected:
    std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    BoardService service{context};
    // Null until show() has run. The helpers that read it do not check, so a test calls show()
    // before using them.
    std::unique_ptr<RootView> view;

    // No prefix is passed, so the key is worked out from the name. The tests address the standard
    // columns by index: a ticket in column 0 or 2 counts as open, one in column 4 does not.
    Project* addProject(const QString& name)
    {
        return service.createProject(name, std::nullopt, Instant::now(), ColumnTemplate::standard());
    }

    // The events are processed before returning, so the first selection is made and isVisible()
    // can be relied on. A second call would replace the view, and pointers into the old one would
    // dangle.
    RootView& show()
    {
        view = std::make_unique<RootView>(context);
        view->resize(1000, 640);
        view->show();
        QApplication::processEvents();
        return *view;
    }

    // The change notification of a save arrives on the next turn of the loop.
    static void settle() { QApplication::processEvents(); }

    // Reads the rows from the widget, top to bottom, rather than from the store, so comparing the
    // result also checks the displayed order.
    QStringList listedNames() const
    {
        QStringList names;
        for (int row = 0; row < view->projectList()->count(); ++row)
            names << view->projectList()->item(row)->text();
        return names;
    }

    // Both halves are needed: the empty state must be on screen and no project view may be left
    // behind it. A child of a hidden window is never visible, so this holds only after show().
    bool showsEmptyState() const { return view->emptyState()->isVisible() && view->projectView() == nullptr; }

    // Goes by the label inside the project view, not by the selection, so a view left on the wrong
    // project is noticed. Without a view or a label it gives a null string, and a comparison with
    // a name fails instead of crashing.
    QString shownProjectName() const
    {
        auto* label = view->projectView() ? view->projectView()->findChild<QLabel*>("projectName") : nullptr;
        return label ? label->text() : QString();
    }

    // A sheet is deleted some time after it closes. A test that looks at it after closing needs a
    // QPointer.
    NewProjectSheet* openSheet()
    {
        view->showNewProject();
        return view->newProjectSheet();
    }

    // Finds the confirming button by its object name, because its text holds the project's name
    // and may be shortened. On return the question is already answered and the project deleted, so
    // the caller's pointer to that project must not be used again.
    QMessageBox* pressDelete(Project& project)
    {
        view->confirmDelete(project);
        QMessageBox* box = view->deleteConfirmation();
        box->findChild<QPushButton*>("deleteButton")->click();
        settle();
        return box;
    }
};

// findChildren() follows the order in which children were added, so a comparison with this list
// checks the buttons' order as well as their texts.
QStringList buttonTexts(QWidget* parent)
{
    QStringList texts;
    for (QPushButton* button : parent->findChildren<QPushButton*>())
        texts << button->text();
    return texts;
}

} // namespace

TEST_F(RootViewTest, EmptyStoreShowsTheEmptyStateAndTheWholeMenu)
{
    show();
    EXPECT_TRUE(showsEmptyState());
    EXPECT_EQ(view->emptyState()->titleLabel()->text(), "No project yet");
    EXPECT_EQ(buttonTexts(view->emptyState()),
              QStringList({"Start a blank project", "Load the demo project", "Restore from a backup\u2026"}));

    QStringList entries;
    // A separator is written as "--", so its place is checked too. Another test picks the demo
    // entry by its index in this menu, which this order keeps valid.
    for (QAction* action : view->newProjectMenuButton()->menu()->actions())
        entries << (action->isSeparator() ? "--" : action->text());
    EXPECT_EQ(entries, QStringList({"New project\u2026", "Load demo project", "--", "Back up everything\u2026",
                                    "Restore from backup\u2026"}));
}

TEST_F(RootViewTest, ListsByNameWithOpenCountsAndSelectsTheFirstOnShow)
{
    Project* bravo = addProject("Bravo");
    Project* alpha = addProject("alpha 10");
    addProject("alpha 9");
    auto columns = bravo->sortedColumns();
    Ticket* open = service.createTicket(*bravo, "open", "", TicketPriority::medium, columns[0], nullptr, std::nullopt,
                                        {}, Instant::now());
    service.createTicket(*bravo, "doing", "", TicketPriority::medium, columns[2], nullptr, std::nullopt, {},
                         Instant::now());
    service.createTicket(*bravo, "done", "", TicketPriority::medium, columns[4], nullptr, std::nullopt, {},
                         Instant::now());
    Ticket* archived = service.createTicket(*bravo, "archived", "", TicketPriority::medium, columns[0], nullptr,
                                            std::nullopt, {}, Instant::now());
    service.archive(*archived, Instant::now());

    show();
    // Case is ignored and digits compare as numbers. A plain comparison of characters would put
    // "Bravo" first and "alpha 10" ahead of "alpha 9".
    EXPECT_EQ(listedNames(), QStringList({"alpha 9", "alpha 10", "Bravo"}));
    EXPECT_EQ(view->selection(), context.object<Project>(view->projects().front()->id()));
    EXPECT_EQ(shownProjectName(), "alpha 9");
    // Bravo is row 2 and has four tickets. Those in columns 0 and 2 count; the one in column 4 and
    // the archived one do not, which leaves 2.
    EXPECT_EQ(view->projectList()->item(2)->data(Qt::UserRole + 1).toLongLong(), 2);
    EXPECT_EQ(view->projectList()->item(0)->data(Qt::UserRole + 1).toLongLong(), 0);

    // A ticket finished elsewhere changes the count without a new row order.
    service.moveTicket(*open, *columns[4], std::nullopt, Instant::now());
    settle();
    // "open" has gone from column 0 to column 4, so only "doing" still counts.
    EXPECT_EQ(view->projectList()->item(2)->data(Qt::UserRole + 1).toLongLong(), 1);

    // A rename elsewhere moves the row; the selection stays on its project.
    view->select(alpha);
    bravo->setName("aardvark");
    // The list follows saves, so the new name is looked for only after this and a turn of the
    // event loop.
    context.save();
    settle();
    EXPECT_EQ(listedNames(), QStringList({"aardvark", "alpha 9", "alpha 10"}));
    EXPECT_EQ(view->selection(), alpha);
    // "alpha 10" has slid from row 1 to row 2, and the highlight has to move with it.
    EXPECT_TRUE(view->projectList()->item(2)->isSelected());
}

TEST_F(RootViewTest, TheDemoIsLoadedAnewAndSelectedEachTime)
{
    show();
    // Index 1 is "Load the demo project", the second of the empty state's three buttons.
    view->emptyState()->findChildren<QPushButton*>().at(1)->click();
    settle();
    ASSERT_EQ(context.count<Project>(), 1);
    Project* first = view->selection();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->tickets().empty());
    EXPECT_EQ(listedNames(), QStringList({first->name()}));
    EXPECT_GT(view->projectList()->item(0)->data(Qt::UserRole + 1).toLongLong(), 0);

    Project* other = addProject("Aardvark");
    view->select(other);
    view->newProjectMenuButton()->menu()->actions().at(1)->trigger();
    settle();
    // The first demo, Aardvark and the second demo: loading again adds a project rather than
    // reusing the one already there.
    EXPECT_EQ(context.count<Project>(), 3);
    EXPECT_NE(view->selection(), first);
    EXPECT_NE(view->selection(), other);
    // Both demos have the same name, so only the pointer comparisons above can tell that the new
    // one is selected.
    EXPECT_EQ(view->selection()->name(), first->name());
    EXPECT_EQ(shownProjectName(), first->name());
}

TEST_F(RootViewTest, EverySelectionGetsAFreshProjectView)
{
    Project* one = addProject("One");
    Project* two = addProject("Two");
    show();
    QWidget* first = view->projectView();
    view->projectList()->setCurrentRow(1);
    EXPECT_EQ(view->selection(), two);
    EXPECT_EQ(shownProjectName(), "Two");
    view->projectList()->setCurrentRow(0);
    EXPECT_EQ(view->selection(), one);
    // The first view may already be deleted by now. Its address is only compared, never followed.
    EXPECT_NE(view->projectView(), first);

    // Deselecting shows the empty state until the list of projects changes.
    view->projectList()->clearSelection();
    EXPECT_EQ(view->selection(), nullptr);
    EXPECT_TRUE(showsEmptyState());
    one->setName("Older"); // keeps its place in the order
    context.save();
    settle();
    EXPECT_EQ(view->selection(), nullptr);
    // A new row changes the list, and with nothing selected the first by name is taken: "Older"
    // comes before "Three" and "Two".
    addProject("Three");
    settle();
    EXPECT_EQ(view->selection(), one);
    EXPECT_EQ(shownProjectName(), "Older");
}

// The arrow keys walk the project list: each project's board comes up beside
// it while the keyboard stays in the list, so that the next key goes on walking
// rather than into the board just shown.
TEST_F(RootViewTest, TheKeyboardStaysInTheListWhileTheArrowsWalkIt)
{
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        addProject(name);
    show();
    view->activateWindow();
    // QApplication::focusWidget() is null while no window is active, so this has to come before
    // the keys are sent.
    QApplication::setActiveWindow(view.get());
    QListWidget* list = view->projectList();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(shownProjectName(), "Alpha");
    // The steps build on each other, starting from Alpha in row 0: down to Beta, down to Gamma, up
    // to Beta, then Home back to Alpha.
    const struct {
        Qt::Key key;
        const char* shown;
    } walk[] = {{Qt::Key_Down, "Beta"}, {Qt::Key_Down, "Gamma"}, {Qt::Key_Up, "Beta"}, {Qt::Key_Home, "Alpha"}};
    for (const auto& step : walk) {
        SCOPED_TRACE(step.shown);
        // The key goes to whatever has the focus, not to the list directly. If a new board had
        // taken the keyboard, the next step would go astray as it would for a user.
        QTest::keyClick(QApplication::focusWidget(), step.key);
        settle();
        // A second turn of the loop, so that a focus change queued during the first has also
        // happened before the checks.
        settle();
        EXPECT_EQ(shownProjectName(), step.shown);
        EXPECT_EQ(view->selection()->name(), step.shown);
        EXPECT_EQ(QApplication::focusWidget(), list)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
}

TEST_F(RootViewTest, NewProjectSheetCreatesAndSelectsOrShowsTheRefusal)
{
    addProject("Existing");
    show();
    // The first button is "Start a blank project". click() also works while the empty state is not
    // on show, as here, where "Existing" is selected.
    view->emptyState()->findChildren<QPushButton*>().first()->click();
    // A QPointer, because the test goes on to check that the sheet has been deleted.
    QPointer<NewProjectSheet> sheet = view->newProjectSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->createButton()->isEnabled());
    // A space, tabs and a no-break space all count as blank. Return is tried as well, since it
    // could otherwise submit the form past the disabled button.
    for (const QString blank : {" ", "\t \t", "\u00a0"}) {
        sheet->nameField()->setText(blank);
        EXPECT_FALSE(sheet->createButton()->isEnabled()) << blank.toStdString();
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        EXPECT_TRUE(sheet->isVisible());
    }

    // Line breaks are not blank to the button, but they are to the service.
    sheet->nameField()->setText("\n\n");
    EXPECT_TRUE(sheet->createButton()->isEnabled());
    sheet->createButton()->click();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->problem(), QString("A name, title or comment cannot be empty."));
    EXPECT_EQ(sheet->problemLabel()->text(), "A name, title or comment cannot be empty.");
    // Plain text keeps the label from reading anything in a refusal as markup.
    EXPECT_EQ(sheet->problemLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(context.count<Project>(), 1);

    sheet->nameField()->setText("  Website relaunch  ");
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    // deleteLater() takes effect only when its event is delivered. Sending those events by hand
    // makes the QPointer null now instead of at some later turn of the loop.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull());
    ASSERT_NE(view->selection(), nullptr);
    EXPECT_EQ(view->selection()->name(), "Website relaunch");
    // The outer spaces are trimmed, and without a prefix the key is the first six characters of
    // the name in capitals.
    EXPECT_EQ(view->selection()->key(), "WEBSIT");
    EXPECT_EQ(view->selection()->columns().size(), 5);
    EXPECT_EQ(listedNames(), QStringList({"Existing", "Website relaunch"}));
    EXPECT_TRUE(view->projectList()->item(1)->isSelected());
}

TEST_F(RootViewTest, APrefixIsPassedOnAsTyped)
{
    show();
    struct Case {
        QString name, prefix, key;
    };
    // A prefix keeps its letters and digits in capitals, six at most: "frc-1" gives FRC1 and "ab
    // cd ef gh" stops at ABCDEF. An empty prefix falls back to the name, as in OPS. A prefix of
    // spaces does not: it gives TKT, as does the name "%%%", which has nothing usable in it.
    for (const Case& c : {Case{"Forecasts", "frc-1", "FRC1"}, Case{"Letters", "ab cd ef gh", "ABCDEF"},
                          Case{"Spaces", "   ", "TKT"}, Case{"Ops", "", "OPS"}, Case{"%%%", "", "TKT"}}) {
        NewProjectSheet* sheet = openSheet();
        sheet->nameField()->setText(c.name);
        sheet->prefixField()->setText(c.prefix);
        sheet->create();
        settle();
        ASSERT_NE(view->selection(), nullptr);
        EXPECT_EQ(view->selection()->key(), c.key) << c.prefix.toStdString();
    }
}

TEST_F(RootViewTest, CancelAfterARefusalOpensEmptyNextTime)
{
    show();
    NewProjectSheet* sheet = openSheet();
    // A line break gets past the sheet's own check and is refused by the service, which leaves a
    // problem on the sheet for the next opening to be free of.
    sheet->nameField()->setText("\n");
    sheet->prefixField()->setText("ABC");
    sheet->create();
    ASSERT_TRUE(sheet->problem());
    sheet->cancelButton()->click();
    settle();
    // Runs the pending delete, so that the sheet opened next cannot be the cancelled one.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->newProjectSheet(), nullptr);
    NewProjectSheet* again = openSheet();
    EXPECT_TRUE(again->nameField()->text().isEmpty());
    EXPECT_TRUE(again->prefixField()->text().isEmpty());
    EXPECT_FALSE(again->problemLabel()->isVisible());
    EXPECT_EQ(context.count<Project>(), 0);
}

TEST_F(RootViewTest, DeletingClearsTheSelectionAndSelectsTheFirstByName)
{
    Project* alpha = addProject("Alpha");
    Project* bravo = addProject("Bravo");
    Project* charlie = addProject("Charlie");
    // Gives Alpha something to take with it: the ticket count has to be 0 once the project is
    // deleted.
    service.createTicket(*alpha, "t", "", TicketPriority::medium, nullptr, nullptr, std::nullopt, {}, Instant::now());
    show();
    view->select(charlie);

    // Cancel deletes nothing.
    view->confirmDelete(*bravo);
    QMessageBox* box = view->deleteConfirmation();
    EXPECT_EQ(box->text(), "Delete this project and all its tickets?");
    EXPECT_EQ(box->informativeText(), "This cannot be undone. Use Back up everything first if you want a copy.");
    box->button(QMessageBox::Cancel)->click();
    settle();
    EXPECT_EQ(context.count<Project>(), 3);
    EXPECT_EQ(view->selection(), charlie);

    // Deleting another project than the one shown still lands on the first.
    pressDelete(*bravo);
    EXPECT_EQ(listedNames(), QStringList({"Alpha", "Charlie"}));
    EXPECT_EQ(view->selection(), alpha);

    pressDelete(*alpha);
    EXPECT_EQ(context.count<Ticket>(), 0);
    // Charlie is now the only project left, and therefore the first by name.
    EXPECT_EQ(view->selection(), charlie);
    pressDelete(*charlie);
    EXPECT_EQ(view->selection(), nullptr);
    EXPECT_TRUE(showsEmptyState());

    // The deletions are saved, not only made in memory.
    context.rollback();
    // A rollback drops whatever was not saved, so a deletion made only in the context would bring
    // its project back here.
    EXPECT_EQ(context.count<Project>(), 0);
}

TEST_F(RootViewTest, TheRowMenuAsksBeforeDeleting)
{
    addProject("Alpha");
    // The id is kept rather than the pointer, because the project is looked up again after it has
    // been deleted.
    const QUuid bravo = addProject("Bravo")->id();
    show();
    QString entry;
    // Set up before the menu is asked for. The menu runs an event loop of its own inside the emit
    // below, and this timer fires within it to read the entry, choose it and end the loop.
    QTimer::singleShot(50, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* menu = qobject_cast<QMenu*>(w);
            if (menu && menu->isVisible()) {
                entry = menu->actions().first()->text();
                menu->actions().first()->trigger();
                // Triggering an action from code does not close its menu, and the emit below
                // returns only once the menu has closed.
                menu->close();
            }
        }
    });
    const QRect row = view->projectList()->visualItemRect(view->projectList()->item(1));
    emit view->projectList()->customContextMenuRequested(row.center());
    EXPECT_EQ(entry, "Delete project\u2026");
    ASSERT_NE(view->deleteConfirmation(), nullptr);
    EXPECT_EQ(view->deleteConfirmation()->findChild<QPushButton*>("deleteButton")->text(), "Delete Bravo");
    EXPECT_EQ(context.count<Project>(), 2); // nothing happens before the user confirms
    view->deleteConfirmation()->findChild<QPushButton*>("deleteButton")->click();
    settle();
    EXPECT_EQ(context.object<Project>(bravo), nullptr);
}

TEST_F(RootViewTest, ARightClickOpensTheMenuWithoutChangingTheSelection)
{
    addProject("Alpha");
    addProject("Bravo");
    show();
    ASSERT_EQ(view->selection()->name(), "Alpha");
    QWidget* shownBefore = view->projectView();
    QListWidget* list = view->projectList();
    const QPoint onBravo = list->visualItemRect(list->item(1)).center();
    // Item views take the mouse on their viewport, and by default they select a row on the press,
    // whichever button it is. The press is therefore the moment at which the selection could
    // wrongly move.
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, onBravo);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, onBravo);
    settle();
    EXPECT_EQ(view->selection()->name(), "Alpha");
    // The same pointer means that the project view was not rebuilt, so whatever state it held is
    // still there.
    EXPECT_EQ(view->projectView(), shownBefore);
    EXPECT_TRUE(list->item(0)->isSelected());
    EXPECT_FALSE(list->item(1)->isSelected());
    // A left click still selects.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onBravo);
    EXPECT_EQ(view->selection()->name(), "Bravo");
}

TEST_F(RootViewTest, ALongNameIsShortenedOnTheDeleteButtonButTheVerbStays)
{
    // 29 characters eight times, less the last space, make a name of 231 characters.
    Project* project = addProject(QString("Quarterly platform migration ").repeated(8).trimmed());
    show();
    view->confirmDelete(*project);
    QPushButton* button = view->deleteConfirmation()->findChild<QPushButton*>("deleteButton");
    EXPECT_TRUE(button->text().startsWith("Delete Quarterly"));
    EXPECT_TRUE(button->text().endsWith(QChar(0x2026)));
    EXPECT_LT(button->sizeHint().width(), 400);
    // The tooltip carries the whole name that the button has cut short.
    EXPECT_EQ(button->toolTip(), plainToolTip(project->name()));
    view->deleteConfirmation()->button(QMessageBox::Cancel)->click();
}

// A store whose backup a restore would refuse is refused by Back up in its
// sentence, before the save panel asks where: nothing is written.
TEST_F(RootViewTest, BackUpRefusesAStoreTooLargeForOneBackupBeforeAskingWhere)
{
    Project* project = addProject("Atlas");
    // JSON writes each U+0001 as a six-character escape, so the three texts alone take 3 × 2,000 ×
    // 6 = 36,000 bytes. That is over the limit of 10,000 set first and under the 100,000 set
    // later. Unescaped, they would be only 6,000 and would pass the first limit.
    for (int n = 0; n < 3; ++n)
        service.createTicket(*project, QStringLiteral("T%1").arg(n), QString(2'000, u'\u0001'), TicketPriority::medium,
                             nullptr, nullptr, std::nullopt, {}, Instant::now());
    show();
    view->backupController().setRestoreLimits({.largestFile = 10'000});
    QAction* backUp = nullptr;
    for (QAction* action : view->newProjectMenuButton()->menu()->actions())
        if (action->text() == QString::fromUtf8("Back up everything\u2026"))
            backUp = action;
    ASSERT_NE(backUp, nullptr);
    backUp->trigger();
    EXPECT_EQ(view->errorAlert()->pending(), Backup::BackupError::tooLargeForOneBackup().sentence());
    EXPECT_EQ(view->backupPanel(), nullptr);
    ASSERT_NE(view->errorAlert()->alert(), nullptr);
    // Answers the alert before the second attempt, so that the panel is not asked for while a
    // message is still open.
    view->errorAlert()->alert()->button(QMessageBox::Ok)->click();
    settle();

    // Within the limits the panel asks where, as ever.
    view->backupController().setRestoreLimits({.largestFile = 100'000});
    backUp->trigger();
    ASSERT_NE(view->backupPanel(), nullptr);
    view->backupPanel()->close();
}

TEST_F(RootViewTest, BackupPanelsStartInTheFolderLastUsedAndAFailureNamesTheFile)
{
    rememberFolder(PanelKind::backup, "/no/such/folder/x.json"); // nothing usable remembered
    show();
    view->startBackup();
    // The remembered folder does not exist, so the panel falls back to the home folder.
    EXPECT_EQ(view->backupPanel()->directory().absolutePath(), QDir::homePath());

    QTemporaryDir folder;
    // The folder "gone" is never created, so the write is bound to fail, and the message has to
    // name both the file and that folder.
    const QString missing = folder.filePath("gone/backup.json");
    // Emitting the signal stands for the user's choice, so the dialog itself need not be worked.
    emit view->backupPanel()->fileSelected(missing);
    ASSERT_TRUE(view->errorAlert()->pending().has_value());
    const QString sentence = *view->errorAlert()->pending();
    EXPECT_TRUE(sentence.startsWith(QString::fromUtf8("\u201Cbackup.json\u201D couldn\u2019t be saved in the folder")))
        << sentence.toStdString();
    EXPECT_TRUE(sentence.contains(folder.filePath("gone"))) << sentence.toStdString();
    view->backupPanel()->close();

    const QString chosen = folder.filePath("backup.json");
    view->startBackup();
    emit view->backupPanel()->fileSelected(chosen);
    view->backupPanel()->close();
    view->startBackup();
    EXPECT_EQ(view->backupPanel()->directory().absolutePath(), QDir(folder.path()).absolutePath());
    view->backupPanel()->close();
    view->showRestorePicker();
    // Backup and restore share one remembered folder: a file saved through the first panel decides
    // where the second one opens.
    EXPECT_EQ(view->restorePanel()->directory().absolutePath(), QDir(folder.path()).absolutePath());
    view->restorePanel()->close();

    // A backup that could not be written leaves the folder of the last one that was.
    QTemporaryDir other;
    view->startBackup();
    // A name of 300 characters and its ending is longer than the 255 bytes that common file
    // systems allow. The write fails although the folder exists and can be written to.
    emit view->backupPanel()->fileSelected(other.filePath(QString(300, u'x') + QStringLiteral(".json")));
    view->backupPanel()->close();
    view->startBackup();
    EXPECT_EQ(view->backupPanel()->directory().absolutePath(), QDir(folder.path()).absolutePath());
    view->backupPanel()->close();
}

// The reason is the failed write's own, also when the disk took a part of the
// backup, and neither a part of it nor an empty file is left beside the old
// one, whether the backup fits the writer's buffer or not. A file-size limit
// reaches the failure without the right to mount a file system.
TEST_F(RootViewTest, BackUpOntoAFullFileSystemNamesTheFullDiskAndLeavesNothing)
{
    Project* project = addProject("Atlas");
    show();
    QAction* backUp = nullptr;
    for (QAction* action : view->newProjectMenuButton()->menu()->actions())
        if (action->text() == QString::fromUtf8("Back up everything\u2026"))
            backUp = action;
    ASSERT_NE(backUp, nullptr);

    const struct {
        qsizetype details;
        DiskLimit limit;
    } cases[] = {
        {200'000, DiskLimit::fileSize},
        {0, DiskLimit::fullDisk},
        {200'000, DiskLimit::fullDisk},
        {200'000, DiskLimit::fourKiBLeft},
    };
    qsizetype longTicket = 0;
    for (const auto& example : cases) {
        SCOPED_TRACE(int(example.limit));
        SCOPED_TRACE(example.details);
        if (example.details > longTicket) {
            service.createTicket(*project, "Long", QString(example.details, u'd'), TicketPriority::medium, nullptr,
                                 nullptr, std::nullopt, {}, Instant::now());
            longTicket = example.details;
        }
        QTemporaryDir folder;
        SmallFileSystem disk(QStringLiteral("256k"));
        // GTEST_SKIP() leaves the whole test, not just this round. The file-size case needs no
        // mount and stands first in the table, so it has already run by then.
        if (example.limit != DiskLimit::fileSize && !disk.isMounted())
            GTEST_SKIP() << "mounting a file system of its own is not allowed here";
        const QString path = example.limit == DiskLimit::fileSize ? folder.filePath("b.json") : disk.filePath("b.json");
        // Written before the limit is imposed, so that there is an earlier backup which the failed
        // one has to leave alone.
        writeOldFile(path);
        {
            // The limit lasts only for this block, and settle() runs inside it so that late work
            // meets it too. The checks after it run with the limit lifted.
            const ImposedLimit imposed(example.limit, disk);
            backUp->trigger();
            ASSERT_NE(view->backupPanel(), nullptr);
            emit view->backupPanel()->fileSelected(path);
            view->backupPanel()->close();
            settle();
        }
        ASSERT_TRUE(view->errorAlert()->pending().has_value());
        EXPECT_EQ(*view->errorAlert()->pending(),
                  QString::fromUtf8("\u201Cb.json\u201D couldn\u2019t be saved in the folder \u201C%1\u201D. %2.")
                      .arg(QFileInfo(path).absolutePath(), reasonFor(example.limit)));
        // filter() keeps every entry whose name contains "b.json", so a temporary file named after
        // the target would show up beside it.
        EXPECT_EQ(entriesLessFiller(QFileInfo(path).absolutePath()).filter(QStringLiteral("b.json")),
                  QStringList({"b.json"}));
        // The earlier backup still has its old content: it was neither truncated nor replaced.
        EXPECT_EQ(readWholeFile(path), "old file");
        if (view->errorAlert()->alert())
            view->errorAlert()->alert()->button(QMessageBox::Ok)->click();
        settle();
    }
}

TEST_F(RootViewTest, TheDeleteButtonShowsTheNameAsTyped)
{
    // Two special cases in one name: the ampersand has to be doubled for the button, while the
    // tags stay as they are.
    Project* project = addProject("R&D <b>lab</b>");
    show();
    view->confirmDelete(*project);
    QPushButton* button = view->deleteConfirmation()->findChild<QPushButton*>("deleteButton");
    // "&&" is how a button shows one "&" rather than underlining the next letter.
    EXPECT_EQ(button->text(), "Delete R&&D <b>lab</b>");
    view->deleteConfirmation()->button(QMessageBox::Cancel)->click();
}

TEST_F(RootViewTest, BackupNameIsTheLocalDayInPlainDigits)
{
    // Five past midnight tells the local day from the UTC day: east of Greenwich it is still 31
    // December in UTC.
    const QDateTime justAfterMidnight(QDate(2027, 1, 1), QTime(0, 5), Qt::LocalTime);
    EXPECT_EQ(BackupController::backupFileName(justAfterMidnight), "vendrimo-backup-2027-01-01");
    // The expected day is worked out by conversion, because it depends on the machine's time zone.
    // At UTC+13, noon on 31 October is already 1 November.
    const QDateTime utc(QDate(2026, 10, 31), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(BackupController::backupFileName(utc),
              "vendrimo-backup-" + utc.toLocalTime().date().toString(Qt::ISODate));
}

TEST_F(RootViewTest, RestoreSummaryReadsTheSameForAnyNumbers)
{
    EXPECT_EQ(BackupController::restoreSummary(2, 57, 3, 1),
              "Added 2 project(s) with 57 tickets and 3 saved forecasts. Nothing existing was changed. "
              "1 minor problem(s) were skipped.");
    // With nothing skipped the last sentence is left out altogether, rather than reporting 0
    // problems.
    EXPECT_EQ(BackupController::restoreSummary(0, 0, 0, 0),
              "Added 0 project(s) with 0 tickets and 0 saved forecasts. Nothing existing was changed.");
    // Large numbers come out as plain digits, without separators for the thousands, so the text
    // does not vary with the locale.
    EXPECT_EQ(BackupController::restoreSummary(1'200, 12345, 2'000'000, 8'000),
              "Added 1200 project(s) with 12345 tickets and 2000000 saved forecasts. Nothing existing was "
              "changed. 8000 minor problem(s) were skipped.");
}

TEST_F(RootViewTest, BackUpThroughThePanelAndRestoreTwice)
{
    QTemporaryDir dir;
    Project* project = addProject("Atlas");
    for (int i = 0; i < 3; ++i)
        service.createTicket(*project, QString("T%1").arg(i), "", TicketPriority::medium, nullptr, nullptr,
                             std::nullopt, {}, Instant::now());
    show();

    view->startBackup();
    QFileDialog* panel = view->backupPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
    const QString path = dir.filePath("backup.json");
    panel->selectFile(path);
    // QFileDialog keeps accept() protected while QDialog has it public. The cast makes the call
    // possible, and since the method is virtual, the file dialog's own version still runs.
    static_cast<QDialog*>(panel)->accept(); // as the Save button does
    settle();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\"vendrimo-backup\""));

    // Restoring with nothing selected ends on the first project by name.
    view->projectList()->clearSelection();
    view->showRestorePicker();
    QFileDialog* picker = view->restorePanel();
    ASSERT_NE(picker, nullptr);
    picker->selectFile(path);
    static_cast<QDialog*>(picker)->accept();
    settle();
    QMessageBox* alert = view->restoreAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "Backup restored");
    EXPECT_EQ(alert->informativeText(),
              "Added 1 project(s) with 3 tickets and 0 saved forecasts. Nothing existing was changed.");
    alert->button(QMessageBox::Ok)->click();
    settle();
    // The name Atlas is taken, so the restored project gets a suffix and the existing one keeps
    // its name.
    EXPECT_EQ(listedNames(), QStringList({"Atlas", "Atlas (restored)"}));
    // The selection lands on the project that was there before, which sorts first, and not on the
    // one just restored.
    EXPECT_EQ(view->selection(), project);

    view->restoreFrom(path);
    settle();
    EXPECT_EQ(view->restoreAlert()->informativeText(),
              "Added 1 project(s) with 3 tickets and 0 saved forecasts. Nothing existing was changed.");
    // The project itself and two copies: restoring the same file again adds another project
    // instead of merging with the earlier copy.
    EXPECT_EQ(context.count<Project>(), 3);
    EXPECT_EQ(view->selection(), project);
}

// A ticket holding more tags than any way in now brings, as a store of an
// older version may: its backup restores, and the summary counts the tags left out.
TEST_F(RootViewTest, RestoreCountsWhatItLeftOutAmongTheMinorProblems)
{
    QTemporaryDir dir;
    Project* project = addProject("Atlas");
    Ticket* ticket = service.createTicket(*project, "T", "", TicketPriority::medium, nullptr, nullptr, std::nullopt, {},
                                          Instant::now());
    QStringList tags;
    // Three more than the limit, which become the "3 minor problem(s)" of the summary. Each tag is
    // a different number, so none can drop out as a duplicate and spoil the count.
    for (qsizetype i = 0; i < TicketBounds::maxTags + 3; ++i)
        tags.append(QString::number(i));
    // Set on the ticket itself rather than through the service, and saved, so that the store
    // really holds too many tags when the backup is made.
    ticket->setTags(tags);
    context.save();
    show();

    QFile file(dir.filePath("backup.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Backup::makeBackup(context, Instant::now()));
    // Closing writes out what is still buffered, so the restore reads a complete file.
    file.close();
    view->restoreFrom(file.fileName());
    settle();
    ASSERT_NE(view->restoreAlert(), nullptr);
    EXPECT_EQ(view->restoreAlert()->informativeText(),
              "Added 1 project(s) with 1 tickets and 0 saved forecasts. Nothing existing was changed. "
              "3 minor problem(s) were skipped.");
}

TEST_F(RootViewTest, RestoreRefusalsGoToTheErrorAlert)
{
    QTemporaryDir dir;
    show();
    QByteArray newer = Backup::makeBackup(context, Instant::now());
    // Guards the replacement below. If the format number or the spacing changed, replace() would
    // find nothing, and the "newer" file would be an ordinary backup that restores.
    ASSERT_TRUE(newer.contains("\"version\" : 4"));
    newer.replace("\"version\" : 4", "\"version\" : 99");
    struct Case {
        QString name;
        QByteArray bytes;
        qint64 size; // grown as a sparse file when set
        QString sentence;
    };
    // Valid JSON of another format and text that is no JSON at all get the same sentence. In the
    // third case only the version is altered, so the version alone must cause that refusal.
    const QList<Case> cases{
        {"other.json", R"({"format": "something-else", "version": 1})", 0, "This file is not a Vendrimo backup."},
        {"broken.json", "{not json", 0, "This file is not a Vendrimo backup."},
        {"newer.json", newer, 0,
         "This backup was made by a newer version of Vendrimo (format 99). Update the app to restore it."},
        {"huge.json", "{", BackupController::maximumBackupBytes + 1,
         "This file is larger than 512 MB, more than a Vendrimo backup can be."},
    };
    for (const Case& c : cases) {
        QFile file(dir.filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Growing the file by resize() reaches one byte over the limit without writing that much
        // data. Its only written content is "{", which would earn the "not a Vendrimo backup"
        // sentence, so the size has to be judged first.
        if (c.size)
            file.resize(c.size);
        file.close();
        view->restoreFrom(file.fileName());
        EXPECT_EQ(view->errorAlert()->pending(), c.sentence) << c.name.toStdString();
        ASSERT_NE(view->errorAlert()->alert(), nullptr);
        view->errorAlert()->alert()->button(QMessageBox::Ok)->click();
        settle();
        // The alert announcing a finished restore must not appear after a refusal.
        EXPECT_EQ(view->restoreAlert(), nullptr);
    }
    // What is no file is refused at once and named, a pipe with no writer
    // too, which a read would wait on for good.
    const FifoInPlace fifo(dir.filePath("backup.json"));
    ASSERT_TRUE(fifo.made());
    const DeviceInPlace device(dir.filePath("zero.json"));
    ASSERT_TRUE(device.made());
    for (const QString& path : {dir.path(), fifo.path(), device.path()}) {
        SCOPED_TRACE(path.toStdString());
        view->restoreFrom(path);
        // A folder's path is split like a file's: its last part is the name, and the folder named
        // in the message is its parent.
        const QFileInfo info(path);
        EXPECT_EQ(view->errorAlert()->pending(),
                  QString::fromUtf8("\u201C%1\u201D in the folder \u201C%2\u201D could not be read. It is a folder, "
                                    "a device or a pipe, not a file.")
                      .arg(info.fileName(), info.absolutePath()));
        ASSERT_NE(view->errorAlert()->alert(), nullptr);
        view->errorAlert()->alert()->button(QMessageBox::Ok)->click();
        settle();
    }
    EXPECT_FALSE(fifo.waited()) << "the restore waited on the pipe";
    // Not one of the refused files or paths has left a project behind.
    EXPECT_EQ(context.count<Project>(), 0);
}

// The empty state's button goes with the empty state: the keyboard that
// pressed it lands in the project's board, and a shortcut to another view takes
// it there, so that a Space never presses the "Board" segment of a view left.
TEST_F(RootViewTest, TheKeyboardThatLoadsTheDemoLandsInItsBoardAndFollowsTheShortcuts)
{
    show();
    view->activateWindow();
    QApplication::setActiveWindow(view.get());
    QPushButton* loadDemo = nullptr;
    for (QPushButton* button : view->emptyState()->findChildren<QPushButton*>())
        if (button->text() == "Load the demo project")
            loadDemo = button;
    ASSERT_NE(loadDemo, nullptr);
    // The focus goes on a button that disappears with the empty state, so the keyboard has to be
    // given a new place.
    loadDemo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(loadDemo, Qt::Key_Space);
    settle();
    auto* window = qobject_cast<ProjectWindow*>(view->projectView());
    ASSERT_NE(window, nullptr);
    // Qt may leave nothing focused when the widget with the focus goes away. This is ruled out
    // before the pointer is used below.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Any widget inside the content will do; the test does not depend on which one takes the
    // focus.
    EXPECT_TRUE(window->content()->isAncestorOf(QApplication::focusWidget()))
        << QApplication::focusWidget()->metaObject()->className();

    // Where the keyboard was left on the mode control's "Board", Ctrl+6 takes
    // it into the iterations all the same.
    window->modeButton(ProjectViewMode::board)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_6, Qt::ControlModifier);
    settle();
    EXPECT_EQ(window->viewMode(), ProjectViewMode::iterations);
    EXPECT_TRUE(window->content()->isAncestorOf(QApplication::focusWidget()));

    // The segment chosen by the keyboard keeps it.
    QAbstractButton* list = window->modeButton(ProjectViewMode::list);
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Space);
    settle();
    EXPECT_EQ(window->viewMode(), ProjectViewMode::list);
    EXPECT_EQ(QApplication::focusWidget(), list);
}

TEST_F(RootViewTest, TabNeverStopsOnTheEmptyProjectList)
{
    show();
    view->activateWindow();
    QApplication::setActiveWindow(view.get());
    view->newProjectMenuButton()->setFocus(Qt::TabFocusReason);
    // Round the whole window: the "+" and the empty state's three buttons.
    QList<QWidget*> stops;
    // From the "+", four Tabs are enough for the three buttons and the way back to the "+". A
    // further stop anywhere would use up one of the four, and one of the checks below would fail.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << QApplication::focusWidget();
    }
    EXPECT_FALSE(stops.contains(view->projectList()));
    const QList<QPushButton*> emptyButtons = view->emptyState()->findChildren<QPushButton*>();
    for (QPushButton* button : emptyButtons)
        EXPECT_TRUE(stops.contains(button)) << button->text().toStdString();
    EXPECT_TRUE(stops.contains(view->newProjectMenuButton()));

    // With a project the list takes the focus, on its selected row.
    view->projectList()->setFocus(Qt::TabFocusReason);
    addProject("Website");
    settle();
    // The focus is asked for again, now that the list has a row to put it on.
    view->projectList()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(view->projectList()->hasFocus());
    // A valid current row gives the arrow keys a place to start from.
    EXPECT_TRUE(view->projectList()->currentIndex().isValid());
}
