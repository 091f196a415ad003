#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "App/BrandingSettingsView.h"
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
