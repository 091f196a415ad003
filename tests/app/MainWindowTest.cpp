/*
 * Shows the main window and checks its title and its least size.
 */
#include <gtest/gtest.h>

#include "MainWindow.h"

TEST(MainWindow, IsTitledAndAtLeastMinimumSize)
{
    MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), "Vendrimo");
    EXPECT_GE(window.width(), 900);
    EXPECT_GE(window.height(), 600);
}
