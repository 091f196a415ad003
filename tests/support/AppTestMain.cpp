#include "Kit/KeyboardRules.h"
#include "Kit/WheelRule.h"

#include <QApplication>

#include <cstdlib>
#include <gtest/gtest.h>

#include "TestEnvironment.h"

int main(int argc, char** argv)
{
    ScratchHome home;
    // View tests never need a display; a test that needs real drag and drop
    // sets its own platform before this runs (QT_QPA_PLATFORM already set).
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vendrimo");
    // The application's own rules, so that views are tested as users meet them.
    installWheelRule(app);
    installKeyboardRules(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
