#include "Kit/KeyboardRules.h"
#include "Kit/WheelRule.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "TestEnvironment.h"

namespace {

// Fails a test that leaves a window shown, and hides it: a sheet left open
// (modal, with no window of its own to be modal to) takes the input of every
// later test in the process, and one left over a dead store calls into it.
class OpenWindowCheck final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { m_before = shownWindows(); }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::string left;
        for (QWidget* window : shownWindows()) {
            if (std::find(m_before.begin(), m_before.end(), window) != m_before.end())
                continue;
            left += std::string(left.empty() ? "" : ", ") + window->metaObject()->className();
            window->hide();
        }
        EXPECT_TRUE(left.empty()) << "the test left windows shown: " << left;
    }

    static std::vector<QPointer<QWidget>> shownWindows()
    {
        std::vector<QPointer<QWidget>> shown;
        for (QWidget* window : QApplication::topLevelWidgets())
            // A tool tip hides itself on its own time.
            if (window->isVisible() && window->windowType() != Qt::ToolTip)
                shown.emplace_back(window);
        return shown;
    }

    std::vector<QPointer<QWidget>> m_before;
};

} // namespace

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
    ::testing::UnitTest::GetInstance()->listeners().Append(new OpenWindowCheck);
    return RUN_ALL_TESTS();
}
