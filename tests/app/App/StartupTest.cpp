/*
 * Runs the built program as a child process on temporary data folders and judges it by its exit
 * code, its standard error and the files it leaves; the last tests build the application or its
 * main window inside the test process instead. A child learns its folder from XDG_DATA_HOME, and
 * its store then lies at Vendrimo/Vendrimo.store below that. Where a child needs a store with
 * content, the test writes one first and lets the container go out of scope before the child
 * starts. Where the test process plays the first launch, it has to keep its event loop running
 * while it waits, or the child gets no answer.
 */
#include "App/ForecastApp.h"
#include "App/MainWindow.h"
#include "App/MaximiseOnLaunch.h"
#include "App/RootView.h"
#include "App/SingleInstance.h"
#include "Board/BoardService.h"
#include "Kit/ContentUnavailableView.h"
#include "Model/Persistence.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "FifoInPlace.h"

namespace {

// The program itself, started on a data folder of the test's choosing.
struct ProgramRun {
    // Stays -1 when the program did not start or had to be killed, so "not 0" proves a refusal
    // only together with `finished`.
    int exitCode = -1;
    QString standardError;
    // False when the program never started and also when it was still running at the time limit.
    bool finished = false;
};

// Blocks without running this process's event loop, so it suits tests in which the child needs no
// answer from here. A child that outlasts `waitMs` is killed, which is the expected course for a
// launch that should stay up.
ProgramRun runApplication(const QString& dataHome, int waitMs)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", dataHome);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(VENDRIMO_EXECUTABLE, {});
    ProgramRun run;
    if (!process.waitForStarted())
        return run;
    run.finished = process.waitForFinished(waitMs);
    if (!run.finished) {
        process.kill();
        // Waits for the kill to take effect, so that the child is gone and its error output is
        // complete before it is read.
        process.waitForFinished();
    } else {
        run.exitCode = process.exitCode();
    }
    run.standardError = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The program started and left running; the test ends it.
std::unique_ptr<QProcess> startApplication(const QString& dataHome)
{
    // The caller owns the process. QProcess's destructor kills a child that is still running, so a
    // test that stops at a failed ASSERT leaves none behind.
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", dataHome);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process->setProcessEnvironment(environment);
    process->start(VENDRIMO_EXECUTABLE, {});
    // Returns once the child runs, not once it is ready to answer; a test that needs its answer
    // has to wait for that separately.
    process->waitForStarted();
    return process;
}

// Waits with the event loop running, so this process can answer on its socket.
bool finishes(QProcess& process, int waitMs)
{
    // Gives true as soon as the child has ended. At the time limit it gives false and, unlike
    // runApplication, leaves the child running.
    return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, waitMs);
}

QByteArray fileBytes(const QString& path)
{
    // A file that is missing or cannot be opened reads as empty bytes, the same as an empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList folderEntries(const QString& folder)
{
    // Hidden entries count too, and QDir sorts by name, so two lists of an unchanged folder
    // compare equal.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(Startup, ASecondLaunchBringsTheFirstForwardAndLeavesTheStoreAlone)
{
    QTemporaryDir home;
    const QString folder = home.filePath("Vendrimo");
    const QString store = folder + "/Vendrimo.store";
    {
        // The container closes at the end of this block, so the bytes compared later are those of
        // a store this process no longer holds open.
        auto container = Persistence::openContainer(store);
        BoardService(container->mainContext())
            .createProject("Kept", std::nullopt, Instant::now(), ColumnTemplate::standard());
    }
    // This test process holds the folder as the first launch would.
    SingleInstance first(folder);
    // The claim has to stand before the second launch starts, or that launch would become the
    // primary itself and keep running.
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    int raised = 0;
    QObject::connect(&first, &SingleInstance::raiseRequested, [&] { ++raised; });
    // Both snapshots are taken after the claim, so whatever claiming adds to the folder is already
    // in them and any difference comes from the second launch.
    const QByteArray storeBefore = fileBytes(store);
    const QStringList entriesBefore = folderEntries(folder);

    auto second = startApplication(home.path());
    ASSERT_TRUE(finishes(*second, 15000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    EXPECT_EQ(raised, 1);
    // Compared inside EXPECT_TRUE so that a difference does not print the whole database.
    EXPECT_TRUE(fileBytes(store) == storeBefore);
    EXPECT_EQ(folderEntries(folder), entriesBefore);
}

TEST(Startup, AFirstLaunchKilledOutrightLeavesTheStoreUsable)
{
    QTemporaryDir home;
    const QString folder = home.filePath("Vendrimo");
    auto first = startApplication(home.path());
    SingleInstance probe(folder);
    // The probe never claims the folder, it only asks. A successful answer shows that the first
    // launch is up and listening, so the second cannot overtake it.
    ASSERT_TRUE(probe.askPrimaryToRaise(15000)) << first->readAllStandardError().toStdString();

    auto second = startApplication(home.path());
    ASSERT_TRUE(finishes(*second, 15000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    first->kill(); // SIGKILL: no chance to take its lock or socket away
    ASSERT_TRUE(finishes(*first, 5000));
    // The lock file outlives the killed process, so the third launch starts with a leftover in its
    // way.
    EXPECT_TRUE(QFileInfo::exists(SingleInstance::lockPath(folder)));

    auto third = startApplication(home.path());
    // Still running after two seconds means the third launch took the folder over; had it taken
    // the leftover lock for a live primary, it would have ended as the second did. The request
    // below shows that it answers as well.
    EXPECT_FALSE(finishes(*third, 2000)) << third->readAllStandardError().toStdString();
    EXPECT_TRUE(probe.askPrimaryToRaise(15000));
    third->kill();
    finishes(*third, 5000);
}

TEST(Startup, FirstLaunchCreatesThePrivateStoreAndKeepsRunning)
{
    QTemporaryDir home;
    const ProgramRun run = runApplication(home.path(), 3000);
    // Running into the three-second limit is the success here: an early end would mean that the
    // launch failed.
    EXPECT_FALSE(run.finished) << run.standardError.toStdString();
    const QFileInfo folder(home.filePath("Vendrimo"));
    EXPECT_TRUE(folder.isDir());
    // Fails if the group or others may list the folder or others may enter it: 0700 passes, 0755
    // does not.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
    EXPECT_TRUE(QFileInfo(home.filePath("Vendrimo/Vendrimo.store")).isFile());
}

TEST(Startup, AStoreThatCannotBeOpenedEndsWithTheReason)
{
    struct Case {
        const char* what;
        const char* blocker; // a file put where the store or its folder belongs
        const char* reason;
    };
    for (const Case& c : {Case{"no folder", "Vendrimo", "The folder for the database could not be created"},
                          Case{"not a database", "Vendrimo/Vendrimo.store", "The file is not a Vendrimo database."}}) {
        QTemporaryDir home;
        // Makes the parent of the blocker: for "Vendrimo" that is the temporary folder, already
        // there, and for "Vendrimo/Vendrimo.store" it is the Vendrimo folder.
        QDir(home.path()).mkpath(QFileInfo(home.filePath(c.blocker)).path());
        QFile blocker(home.filePath(c.blocker));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        // The file must have content, because SQLite takes an empty file for a new database and
        // would open it.
        blocker.write(QByteArray(4096, 'x'));
        blocker.close();

        const ProgramRun run = runApplication(home.path(), 10000);
        ASSERT_TRUE(run.finished) << c.what;
        EXPECT_NE(run.exitCode, 0) << c.what;
        EXPECT_TRUE(run.standardError.startsWith("The database could not be opened: "))
            << run.standardError.toStdString();
        EXPECT_TRUE(run.standardError.contains(c.reason)) << run.standardError.toStdString();
    }
}

// A pipe where the store, a file SQLite keeps beside it or the lock belongs
// is named and the program ends: the lock's read of a pipe waited for good.
TEST(Startup, APipeInTheDataFolderIsNamedAndNotWaitedOn)
{
    struct Case {
        const char* name;
        const char* sentence; // %1: the pipe's path
    };
    for (const Case& c : {Case{"Vendrimo.store", "The database file could not be opened (%1 is not a file)."},
                          Case{"Vendrimo.store-wal", "The database file could not be opened (%1 is not a file)."},
                          Case{"Vendrimo.store.lock", "The lock file beside the database, %1, is not a file."}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(QDir(home.path()).mkdir("Vendrimo"));
        const FifoInPlace fifo(home.filePath(QStringLiteral("Vendrimo/") + QString::fromLatin1(c.name)));
        ASSERT_TRUE(fifo.made());

        const ProgramRun run = runApplication(home.path(), 20000);
        EXPECT_TRUE(run.finished) << "the program is still running";
        // A program killed at the limit has no exit code of its own, so the remaining checks would
        // say nothing; the next case still runs.
        if (!run.finished)
            continue;
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.standardError.startsWith(QStringLiteral("The database could not be opened: ")
                                                 + QString::fromLatin1(c.sentence).arg(fifo.path())))
            << run.standardError.toStdString();
        EXPECT_FALSE(fifo.waited());
        // Naming the pipe is not enough: the program must not have replaced or removed it either.
        EXPECT_TRUE(fifo.isStillAPipe());
    }
}

TEST(Startup, AStoreTheUserCannotWriteIsRefusedWithTheReasonAndKeepsItsModes)
{
    // File modes stop no write of root's: as root the program runs as nobody.
    const bool root = ::geteuid() == 0;
    if (root && QStandardPaths::findExecutable("setpriv").isEmpty())
        GTEST_SKIP() << "running as root without setpriv, and root may write to a read-only store";
    // The same ids are spelled out in the setpriv arguments below, and the two must agree, or the
    // files would belong to a user other than the one the program runs as.
    const uid_t user = root ? 65534 : ::geteuid();
    const gid_t group = root ? 65534 : ::getegid();

    struct Case {
        mode_t folderMode;
        mode_t storeMode;
        // Says which path the message must name: the folder whenever it cannot be written, even if
        // the store cannot be either (0500 with 0400), and the store when it alone is read-only
        // (0700 with 0400).
        bool folderNamed;
        bool folderOfAnotherUser = false; // root's, while the program runs as nobody
    };
    for (const Case c : {Case{0500, 0400, true}, Case{0700, 0400, false}, Case{0755, 0600, true, true}}) {
        if (c.folderOfAnotherUser && !root)
            continue; // only root can hand a folder to another user
        // Under /tmp, where another user may enter.
        QTemporaryDir base(QStringLiteral("/tmp/vendrimo-readonly-XXXXXX"));
        ASSERT_TRUE(base.isValid());
        const QString folder = base.filePath("data/Vendrimo");
        const QString store = folder + "/Vendrimo.store";
        {
            auto container = Persistence::openContainer(store);
            BoardService(container->mainContext())
                .createProject("Kept", std::nullopt, Instant::now(), ColumnTemplate::standard());
        }
        // The child gets a home, configuration, cache and runtime folder of its own, because as
        // nobody it could not use those of root.
        for (const char* sub : {"home", "home/config", "home/cache", "home/runtime"})
            ASSERT_TRUE(QDir().mkpath(base.filePath(sub)));
        ::chmod(QFile::encodeName(base.path()).constData(), 0755);
        ::chmod(QFile::encodeName(base.filePath("home/runtime")).constData(), 0700);
        // Hands over everything below the base folder, hidden files included, but not the base
        // itself, which is why that needs a mode that lets others through.
        QDirIterator everything(base.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                QDirIterator::Subdirectories);
        while (everything.hasNext())
            ASSERT_EQ(::chown(QFile::encodeName(everything.next()).constData(), user, group), 0);
        // Has to follow the walk above, which gave this folder to the user as well.
        if (c.folderOfAnotherUser) {
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, 0), 0);
        }
        // The modes are narrowed only now that the store has been written, since creating it
        // needed write access to both.
        ASSERT_EQ(::chmod(QFile::encodeName(store).constData(), c.storeMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        const QByteArray storeBefore = fileBytes(store);

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", base.filePath("data"));
        environment.insert("HOME", base.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", base.filePath("home/config"));
        environment.insert("XDG_CACHE_HOME", base.filePath("home/cache"));
        environment.insert("XDG_RUNTIME_DIR", base.filePath("home/runtime"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        // setpriv changes the user and then becomes the program, so the exit code and the error
        // output read below are the program's own.
        if (root)
            process.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--", VENDRIMO_EXECUTABLE});
        else
            process.start(VENDRIMO_EXECUTABLE, {});
        ASSERT_TRUE(process.waitForFinished(15000)) << "a read-only store was opened";
        EXPECT_NE(process.exitCode(), 0);
        // Compares the whole output, so an additional warning or a second message fails the test
        // too.
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
                  "The database could not be opened: The database file could not be opened (you have no permission "
                  "to write to "
                      + (c.folderNamed ? folder : store) + ").\n");

        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
        // The mask drops the file type from st_mode and keeps the permission and special bits: a
        // folder at 040500 gives 0500.
        EXPECT_EQ(status.st_mode & 07777, c.folderMode) << "the folder gained a permission";
        ASSERT_EQ(::stat(QFile::encodeName(store).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.storeMode);
        EXPECT_TRUE(fileBytes(store) == storeBefore);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
}

TEST(Startup, OpensTheEmptyStateAndFindsTheStoreAgainNextTime)
{
    QTemporaryDir home;
    const QString path = home.filePath("Vendrimo/Vendrimo.store");
    {
        // The first application must be gone before the same path is opened again, hence the
        // block: the second one can then know the project only from the file.
        ForecastApp app(ForecastApp::openDatabase(path));
        app.show();
        QApplication::processEvents();
        MainWindow& window = app.mainWindow();
        EXPECT_EQ(window.windowTitle(), "Vendrimo");
        EXPECT_EQ(window.minimumSize(), QSize(900, 600));
        EXPECT_TRUE(window.rootView()->emptyState()->isVisible());
        BoardService(app.container().mainContext())
            .createProject("Kept", std::nullopt, Instant::now(), ColumnTemplate::standard());
    }
    ForecastApp again(ForecastApp::openDatabase(path));
    again.show();
    QApplication::processEvents();
    // Nothing is selected by the test: the project stored by the first run has to be picked at
    // start.
    ASSERT_NE(again.mainWindow().rootView()->selection(), nullptr);
    EXPECT_EQ(again.mainWindow().rootView()->selection()->name(), "Kept");
}

TEST(Startup, TheMainWindowFillsItsScreenOnceShortlyAfterActivation)
{
    auto container = Persistence::makeContainer(true);
    MainWindow window(container->mainContext());
    window.resize(900, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QRect available = window.screen()->availableGeometry();
    // Being active is not enough to fill the screen at once; the size still holds here because the
    // delay is running.
    EXPECT_EQ(window.size(), QSize(900, 600));
    // The offscreen screen may already place the window at its top left: the
    // height is what tells that the fill has happened.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry().height() == available.height(); },
                                MaximiseOnLaunch::delayMs + 2000));
    // The frame the window system draws fits in the free area too (this
    // screen is narrower than the window's minimum width, which still holds).
    EXPECT_EQ(window.frameGeometry().topLeft(), available.topLeft());
    EXPECT_EQ(window.frameGeometry().height(), available.height());
    // Width less frame width is the frame's share as a negative number, so the sum is the content
    // width that fits the screen. With a content of 900, a frame of 904 and 800 available it is
    // 796, and the minimum of 900 wins.
    EXPECT_EQ(window.width(), std::max(900, window.width() - window.frameGeometry().width() + available.width()));

    // It happens once: later activations leave the user's size alone.
    window.resize(950, 650);
    // Hiding and showing makes the window active afresh, which would start a second fill if the
    // first were not remembered.
    window.hide();
    window.show();
    QApplication::setActiveWindow(&window);
    QTest::qWait(MaximiseOnLaunch::delayMs + 200);
    EXPECT_EQ(window.size(), QSize(950, 650));
}

TEST(Startup, AFullScreenOrClosedWindowIsLeftAlone)
{
    auto container = Persistence::makeContainer(true);
    {
        MainWindow window(container->mainContext());
        window.showFullScreen();
        QApplication::setActiveWindow(&window);
        // Gives the change to full screen time to settle, so that `before` holds the final
        // geometry.
        QTest::qWait(50);
        const QRect before = window.geometry();
        QTest::qWait(MaximiseOnLaunch::delayMs + 200);
        EXPECT_TRUE(window.windowState() & Qt::WindowFullScreen);
        EXPECT_EQ(window.geometry(), before);
    }
    // Closed after it became active and before the delay ran out: it keeps
    // the size it had and is not shown again.
    MainWindow closing(container->mainContext());
    // The window lives on the stack and is read after closing, so Qt must not delete it.
    closing.setAttribute(Qt::WA_DeleteOnClose, false);
    closing.resize(910, 610);
    closing.show();
    QApplication::setActiveWindow(&closing);
    // The window must have become active first, or no delay would be running when it closes and
    // the test would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&closing));
    closing.close();
    QTest::qWait(MaximiseOnLaunch::delayMs + 200);
    EXPECT_FALSE(closing.isVisible());
    EXPECT_EQ(closing.size(), QSize(910, 610));
}
