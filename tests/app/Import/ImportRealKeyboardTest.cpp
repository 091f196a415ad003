#include "App/MainWindow.h"
#include "App/ProjectWindow.h"
#include "App/RootView.h"
#include "Formats/ZipArchive.h"
#include "Import/ImportView.h"
#include "Import/TicketFileRead.h"
#include "Kit/BackgroundRun.h"
#include "Kit/ElidedNamesLabel.h"
#include "Model/ReadControl.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

#include "BoardFixture.h"
#include "HeldRead.h"
#include "LargeTicketFiles.h"
#include "RealDesktop.h"
#include "ScreenshotSupport.h"
#include "ShownReading.h"

// A long read of a chosen file as a user meets it on a desktop: the sheet
// keeps answering, and Escape pressed on the keyboard stops the read, then
// closes the sheet. In a second run of this program on a display of its own
// with openbox, at a laptop's size and on a small screen.
namespace {

const char* innerMarker = "VENDRIMO_IMPORT_REAL_KEYBOARD";

void runOnScreen(QSize size) { runOnDesktop(innerMarker, size, QStringLiteral("ImportRealKeyboard.Inner")); }

// The whole screen, window frames included, when pictures are asked for.
void shootScreen(const QString& name) { shootScreen(QStringLiteral("import"), name); }

} // namespace

TEST(ImportRealKeyboard, OnALaptopScreen)
{
    if (qEnvironmentVariableIsSet(innerMarker))
        GTEST_SKIP() << "runs the keys in a second process";
    runOnScreen(QSize(1440, 900));
}

TEST(ImportRealKeyboard, OnASmallScreen)
{
    if (qEnvironmentVariableIsSet(innerMarker))
        GTEST_SKIP() << "runs the keys in a second process";
    runOnScreen(QSize(1024, 700));
}

TEST(ImportRealKeyboard, Inner)
{
    if (!qEnvironmentVariableIsSet(innerMarker))
        GTEST_SKIP() << "the second process of ImportRealKeyboard";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    Desktop desktop;
    RealInput& input = desktop.input;
    ASSERT_TRUE(input.isConnected());

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path =
        folder.filePath("A ticket export from the old tracker with every project since 2019, March 2026.xlsx");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Within the rows a workbook may hold: a read the Escape did not stop
    // would end with its rows, not in a refusal.
    file.write(ZipArchive::stored(LargeTicketFiles::teamsWorkbookParts(99'000)));
    file.close();

    BoardFixture f;
    MainWindow window(f.context);
    ASSERT_TRUE(launches(window));
    auto* project = qobject_cast<ProjectWindow*>(window.rootView()->projectView());
    ASSERT_NE(project, nullptr);
    project->openImport();
    ImportView* import = project->importView();
    ASSERT_TRUE(becomesActive(import));
    // The read is held just past the file's bytes until the Escape is in, so
    // that the key reaches a sheet whose read is under way however the
    // machine shares its time out.
    HeldRead hold({TicketFileRead::fileShare + 0.01});
    import->setReadWatcher(hold.watcher());
    ShownReading shown(import);
    ASSERT_TRUE(import->chooseButton()->hasFocus());
    ASSERT_TRUE(input.key(Qt::Key_Return));
    ASSERT_TRUE(becomesActive(import->openPanel()));
    ASSERT_TRUE(input.type(path));
    ASSERT_TRUE(input.key(Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor([&] { return import->openPanel() == nullptr && import->isActiveWindow(); }));
    ASSERT_TRUE(import->isReading());
    const std::shared_ptr<const ReadControl> control = import->readControl();

    // While the read is held, the sheet shows where it stands, the bar drawn
    // on the screen at the figure of the sentence beside it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hold.gaveWay() || hold.held(); }, 120'000))
        << "the read never came past the file's bytes";
    ASSERT_FALSE(hold.gaveWay()) << "the window waited for the held read";
    const int figure = ImportView::readingPercent(*hold.held());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.last() == figure && shown.comparedAt(figure); }, 60'000))
        << "the window showed " << shown.last() << "% while the read was held at " << figure << '%';
    EXPECT_TRUE(import->chooseButton()->hasFocus());
    EXPECT_TRUE(shown.disagreements().isEmpty()) << shown.disagreements().join(u'\n').toStdString();
    shootScreen("reading");

    // The first Escape stops the read and leaves the sheet with the keyboard
    // on "Choose file…"; the second closes it. The window takes the key while
    // the read is held, and the read's work, let go, ends short of the file's
    // end.
    ASSERT_TRUE(input.key(Qt::Key_Escape));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !import->isReading(); }, 60'000)) << "Escape stops the read";
    EXPECT_TRUE(control->stopped());
    EXPECT_TRUE(hold.held()) << "the stop waited for the read to move on";
    hold.letGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !import->readRun()->isRunning(); }, 120'000));
    EXPECT_FALSE(hold.gaveWay()) << "the window waited for the held read";
    EXPECT_LT(control->fraction(), 1.0) << "the read ran to its end";
    EXPECT_TRUE(import->isVisible());
    EXPECT_FALSE(import->parsed());
    EXPECT_TRUE(import->chooseButton()->hasFocus());
    shootScreen("stopped");
    ASSERT_TRUE(input.key(Qt::Key_Escape));
    ASSERT_TRUE(QTest::qWaitFor([&] { return project->importView() == nullptr; })) << "then closes the sheet";
    EXPECT_TRUE(f.project->tickets().empty());
}
