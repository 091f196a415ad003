#pragma once

// Pictures of the windows for a person to look at, written only when
// VENDRIMO_SCREENSHOTS names a folder (run under xvfb-run with
// QT_QPA_PLATFORM=xcb to see them as a desktop draws them).

#include "Board/BoardService.h"
#include "Board/DemoProject.h"
#include "Kit/Appearance.h"
#include "Model/Instant.h"
#include "Model/ModelContext.h"
#include "Model/Persistence.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <memory>

inline QString shotFolder() { return qEnvironmentVariable("VENDRIMO_SCREENSHOTS"); }

// What the widget shows once it has settled, as `name`.png in the shot folder.
inline void saveShot(QWidget* widget, const QString& name)
{
    QTest::qWait(150);
    QApplication::processEvents();
    ASSERT_TRUE(widget->grab().save(QDir(shotFolder()).filePath(name + ".png")));
}

// The application's appearance for one test that looks at pixels, the
// previous one back afterwards for the tests after it in the same run.
class AppliedAppearance {
public:
    AppliedAppearance() { applyAppearance(*qApp); }
    ~AppliedAppearance()
    {
        qApp->setStyleSheet(m_sheet);
        qApp->setStyle(QStyleFactory::create(m_style));
        qApp->setFont(m_font);
        qApp->setPalette(m_palette);
    }
    AppliedAppearance(const AppliedAppearance&) = delete;
    AppliedAppearance& operator=(const AppliedAppearance&) = delete;

private:
    QString m_sheet = qApp->styleSheet();
    QString m_style = qApp->style()->name();
    QFont m_font = qApp->font();
    QPalette m_palette = qApp->palette();
};

// What every picture test starts from: skipped unless the shot folder is
// named, which is then made; the application's appearance applied.
class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (shotFolder().isEmpty())
            GTEST_SKIP() << "set VENDRIMO_SCREENSHOTS to a folder to take the pictures";
        QDir().mkpath(shotFolder());
        applyAppearance(*qApp);
    }
};

// The same with the demo project, built as of now in a store in memory.
class DemoScreenshotTest : public ScreenshotTest {
protected:
    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!IsSkipped())
            project = DemoProject::build(service, now);
    }

    std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    BoardService service{context};
    const Instant now = Instant::now();
    Project* project = nullptr;
};
