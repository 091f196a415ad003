/*
 * Each test works on its own StoreFixture, and the views are built on that fixture's context, so
 * test body and windows act on the same model objects. Failures are provoked on disk:
 * whileStoreLocked runs a lambda against the store's path, and a plain file stands where a folder
 * is needed. Results are read from the pending alert and from the model, which must hold its
 * earlier state again. Views are declared after the fixture, so they are destroyed before the
 * context they were given.
 */
#include "App/MainWindow.h"
#include "App/RootView.h"
#include "Kit/ErrorAlert.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "StoreFixture.h"

// What the windows of the shell do when a save or a file write fails under
// them, and the keys of the delete confirmation.

namespace {

const QString savedSentencePrefix = QStringLiteral("The changes could not be saved");

struct ShownRoot {
    explicit ShownRoot(ModelContext& context) : view(context)
    {
        view.resize(1000, 640);
        view.show();
        QApplication::setActiveWindow(&view);
        QApplication::processEvents();
    }
    RootView view;
};

} // namespace

TEST(SaveFailures, AnEditMadeJustBeforeQuittingIsSaved)
{
    StoreFixture f;
    const QUuid id = f.add(QStringLiteral("Draft"))->id();
    f.context.object<Ticket>(id)->setTitle(QStringLiteral("Final title"));
    // The edit must still be unsaved here, or the check after the quit signal would prove nothing.
    ASSERT_TRUE(f.context.hasChanges());
    // Long before the autosave timer would run, the application quits.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    // The direct call returns only after the slots have run, and no events are processed in
    // between, so the save must already be complete.
    EXPECT_FALSE(f.context.hasChanges());
    // Released before the path is opened again, so the title below is read from the store and not
    // from live objects.
    f.container.reset();

    auto reopened = Persistence::openContainer(f.path);
    const Ticket* ticket = reopened->mainContext().object<Ticket>(id);
    ASSERT_NE(ticket, nullptr);
    EXPECT_EQ(ticket->title(), "Final title");
}

TEST(SaveFailures, AFailedAutosaveShowsItsAlertAndUndoesTheEdit)
{
    StoreFixture f;
    Ticket* ticket = f.add(QStringLiteral("Kept title"));
    MainWindow window(f.context);
    window.show();
    QApplication::processEvents();
    ErrorAlert* alert = window.rootView()->errorAlert();
    whileStoreLocked(f.path, [&] {
        ticket->setTitle(QStringLiteral("Lost title"));
        // The wait stays inside the lock because the autosave has to fire while the store is held.
        // It ends as soon as the alert appears; a delay of 200 ms would allow up to 1000 ms.
        EXPECT_TRUE(QTest::qWaitFor([&] { return alert->pending().has_value(); }, 5 * f.context.autosaveDelay()));
    });
    ASSERT_TRUE(alert->pending().has_value());
    EXPECT_TRUE(alert->pending()->startsWith(savedSentencePrefix)) << alert->pending()->toStdString();
    // Read through the pointer taken before the failure, so the undo must restore this same
    // object.
    EXPECT_EQ(ticket->title(), "Kept title");
    EXPECT_FALSE(f.context.hasChanges());
}

TEST(SaveFailures, ABackupThatCannotBeWrittenSaysSoAndLeavesNoFile)
{
    StoreFixture f;
    ShownRoot shown(f.context);
    // A folder in the way of the file: writing fails even for root.
    QFile blocker(f.folder.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = f.folder.filePath(QStringLiteral("not-a-folder/backup.json"));

    shown.view.startBackup();
    QFileDialog* panel = shown.view.backupPanel();
    ASSERT_NE(panel, nullptr);
    panel->selectFile(path);
    // accept() is protected in QFileDialog but public in QDialog; being virtual, the call still
    // reaches the file dialog's own version.
    static_cast<QDialog*>(panel)->accept();
    QApplication::processEvents();
    ASSERT_TRUE(shown.view.errorAlert()->pending().has_value());
    EXPECT_TRUE(shown.view.errorAlert()->pending()->contains(QStringLiteral("couldn\u2019t be saved")))
        << shown.view.errorAlert()->pending()->toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

TEST(SaveFailures, TheBackupPanelProposesTheLocalDaysName)
{
    StoreFixture f;
    // Five minutes into the local new year: still the old year in UTC east of Greenwich.
    const QDateTime justAfterMidnight(QDate(2027, 1, 1), QTime(0, 5), Qt::LocalTime);
    RootView view(f.context, nullptr, Clock::fixed(Instant::fromDateTime(justAfterMidnight)));
    view.resize(1000, 640);
    view.show();
    QApplication::processEvents();
    view.startBackup();
    QFileDialog* panel = view.backupPanel();
    ASSERT_NE(panel, nullptr);
    // This is the object name inside Qt's own dialog; a native panel would have no such child.
    auto* nameField = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nameField, nullptr);
    // At UTC+1 the fixed instant is 23:05 on 31 December 2026 in UTC, so a name built from the UTC
    // date would end in 2026-12-31.
    EXPECT_EQ(nameField->text(), "vendrimo-backup-2027-01-01.json");
    panel->reject();
}

TEST(SaveFailures, AProjectWhoseDeletionCannotBeSavedComesBack)
{
    StoreFixture f;
    f.add(QStringLiteral("Stays"));
    ShownRoot shown(f.context);
    whileStoreLocked(f.path, [&] {
        shown.view.confirmDelete(*f.project);
        shown.view.deleteConfirmation()->findChild<QPushButton*>(QStringLiteral("deleteButton"))->click();
        QApplication::processEvents();
    });
    ASSERT_TRUE(shown.view.errorAlert()->pending().has_value());
    EXPECT_TRUE(shown.view.errorAlert()->pending()->startsWith(savedSentencePrefix));
    EXPECT_EQ(f.context.count<Project>(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.view.projectList()->count() == 1; }));
    // The ticket must return with its project, which the project count alone would not show.
    EXPECT_EQ(f.project->tickets().size(), 1);
}

TEST(SaveFailures, TheDeleteConfirmationDeletesOnlyOnItsButton)
{
    struct Case {
        const char* name;
        Qt::Key key;
    };
    for (const Case& c :
         {Case{"Return", Qt::Key_Return}, Case{"Enter", Qt::Key_Enter}, Case{"Escape", Qt::Key_Escape}}) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        ShownRoot shown(f.context);
        shown.view.confirmDelete(*f.project);
        QMessageBox* box = shown.view.deleteConfirmation();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, c.key);
        // Each key has to close the box, not merely leave the project alone.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.view.deleteConfirmation() == nullptr; }));
        QApplication::processEvents();
        EXPECT_EQ(f.context.count<Project>(), 1);
        // No alert means the project was never deleted, rather than restored after a failed save.
        EXPECT_FALSE(shown.view.errorAlert()->pending().has_value());
    }
}
