#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include "Reports/BrandingSettingsView.h"
#include "App/RootView.h"
#include "Board/BoardService.h"
#include "Model/Models.h"
#include "App/HelpView.h"
#include "App/MainWindow.h"
#include "Model/Persistence.h"

namespace {

QList<QWidget*> visibleWindows(const char* objectName)
{
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName() == objectName)
            found.append(w);
    }
    return found;
}

} // namespace

TEST(MainWindow, IsTitledAndAtLeastMinimumSize)
{
    auto container = Persistence::makeContainer(true);
    MainWindow window(container->mainContext());
    window.show();
    EXPECT_EQ(window.windowTitle(), "Vendrimo");
    EXPECT_GE(window.width(), 900);
    EXPECT_GE(window.height(), 600);
}

TEST(MainWindow, HelpMenuOpensTheOneHelpWindow)
{
    auto container = Persistence::makeContainer(true);
    MainWindow window(container->mainContext());
    window.show();
    auto* action = window.findChild<QAction*>("helpAction");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "Vendrimo Help");
    EXPECT_TRUE(action->shortcuts().contains(QKeySequence("Ctrl+?")));
    EXPECT_TRUE(action->shortcuts().contains(QKeySequence(Qt::Key_F1)));

    EXPECT_TRUE(visibleWindows("help").isEmpty());
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Question, Qt::ControlModifier);
    EXPECT_EQ(visibleWindows("help").size(), 1);
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_F1);
    action->trigger();
    const QList<QWidget*> helps = visibleWindows("help");
    ASSERT_EQ(helps.size(), 1);
    EXPECT_EQ(helps.first()->windowTitle(), "Vendrimo Help");
    EXPECT_EQ(helps.first()->size(), QSize(980, 680));

    // Closing and opening again starts afresh.
    auto* help = static_cast<HelpWindow*>(helps.first());
    QTest::keyClicks(help->view()->searchField(), "epic");
    help->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(visibleWindows("help").isEmpty());
    HelpWindow* reopened = window.showHelp();
    EXPECT_TRUE(reopened->view()->query().isEmpty());
    EXPECT_EQ(reopened->view()->selection(), QString("start"));
}

TEST(MainWindow, SettingsShowTheBrandingForm)
{
    auto container = Persistence::makeContainer(true);
    MainWindow window(container->mainContext());
    window.show();
    auto* action = window.findChild<QAction*>("settingsAction");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence("Ctrl+,"));
    action->trigger();
    action->trigger();
    const QList<QWidget*> settings = visibleWindows("settings");
    ASSERT_EQ(settings.size(), 1);
    EXPECT_NE(settings.first()->findChild<BrandingSettingsView*>(), nullptr);
}

TEST(MainWindow, TheTitleNamesTheSelectedProject)
{
    auto container = Persistence::makeContainer(true);
    BoardService service(container->mainContext());
    Project* bravo = service.createProject("Bravo", std::nullopt, Instant::now(), ColumnTemplate::standard());
    Project* alpha = service.createProject("Alpha", std::nullopt, Instant::now(), ColumnTemplate::standard());
    MainWindow window(container->mainContext());
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Alpha \u2014 Vendrimo"));
    window.rootView()->select(bravo);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Bravo \u2014 Vendrimo"));
    bravo->setName("Bravo two");
    container->mainContext().save();
    QApplication::processEvents();
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Bravo two \u2014 Vendrimo"));
    window.rootView()->select(nullptr);
    EXPECT_EQ(window.windowTitle(), "Vendrimo");
    (void)alpha;
}

TEST(MainWindow, ClosingTheMainWindowClosesHelpAndSettingsSoTheApplicationEnds)
{
    auto container = Persistence::makeContainer(true);
    MainWindow window(container->mainContext());
    window.show();
    QPointer<HelpWindow> help = window.showHelp();
    QPointer<SettingsWindow> settings = window.showSettings();
    // Neither keeps the application running on its own.
    EXPECT_FALSE(help->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_FALSE(settings->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_TRUE(window.testAttribute(Qt::WA_QuitOnClose));
    window.close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(help.isNull());
    EXPECT_TRUE(settings.isNull());
}

TEST(MainWindow, HelpAndSettingsOpenOverTheMainWindowAndCloseFromTheKeyboard)
{
    auto container = Persistence::makeContainer(true);
    MainWindow window(container->mainContext());
    window.resize(1000, 700);
    window.move(40, 30);
    window.show();
    const QRect screen = window.screen()->availableGeometry();
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(keys.toString().toStdString());
        for (QWidget* opened : std::initializer_list<QWidget*>{window.showHelp(), window.showSettings()}) {
            QPointer<QWidget> shown = opened;
            // Wholly on screen, or on one too small for it, from its top left corner.
            EXPECT_TRUE(screen.contains(shown->frameGeometry())
                        || (shown->width() > screen.width() && screen.contains(shown->frameGeometry().topLeft())))
                << shown->objectName().toStdString();
            EXPECT_TRUE(shown->geometry().intersects(window.geometry())) << shown->objectName().toStdString();
            QApplication::setActiveWindow(shown);
            QTest::keySequence(shown.data(), keys);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(shown.isNull());
        }
    }
}
