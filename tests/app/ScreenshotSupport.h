#pragma once

// Pictures of the windows for a person to look at, written only when
// VENDRIMO_SCREENSHOTS names a folder (run under xvfb-run with
// QT_QPA_PLATFORM=xcb to see them as a desktop draws them).

#include <QApplication>
#include <QDir>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

inline QString shotFolder() { return qEnvironmentVariable("VENDRIMO_SCREENSHOTS"); }

// What the widget shows once it has settled, as `name`.png in the shot folder.
inline void saveShot(QWidget* widget, const QString& name)
{
    QTest::qWait(150);
    QApplication::processEvents();
    ASSERT_TRUE(widget->grab().save(QDir(shotFolder()).filePath(name + ".png")));
}
