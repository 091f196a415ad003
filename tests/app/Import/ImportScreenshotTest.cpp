/*
 * Takes one import sheet from empty through a loaded file to a finished import, saving a picture
 * at each stop, so each picture depends on the steps before it.
 */
#include "Import/ImportView.h"
#include "Kit/Appearance.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "ScreenshotSupport.h"

// Pictures of the import sheet in its three states.

using ImportScreenshots = ScreenshotTest;

TEST_F(ImportScreenshots, EmptyPreviewGuideAndDone)
{
    BoardFixture f;
    QTemporaryDir folder;

    ImportView view(f.context, *f.project);
    // The sheet lives on the stack, so Qt must not delete it when it closes.
    view.setAttribute(Qt::WA_DeleteOnClose, false);
    view.show();
    saveShot(&view, "import-empty");

    const QString path =
        folder.filePath("A ticket export from the old tracker with a really rather long file name, March 2026.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Two rows stay importable, the first and the one with P1, which falls back to Medium; the
    // empty title and the two bad dates skip theirs.
    file.write("title,column,priority,created_at,blocked,estimate\n"
               "Write spec,Done,High,2020-01-05,,3\n"
               ",Backlog,,,,\n"
               "Review the onboarding flow with the design team,In Progress,P1,,maybe,\n"
               "Ship,Backlog,,2026-13-01,,\n"
               "A title whose created_at is far too long to fit,Backlog,,"
               "\"the fifth of October in the year two thousand and twenty-six, at half past nine\",,\n");
    file.close();
    view.load(path);
    // The read runs in the background; a picture taken sooner could show its progress instead of
    // the preview.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isReading(); }));
    saveShot(&view, "import-preview");

    view.setShowingGuide(true);
    saveShot(&view, "import-guide");
    view.setShowingGuide(false);

    view.runImport();
    saveShot(&view, "import-done");
}
