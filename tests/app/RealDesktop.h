#pragma once

#include "App/MainWindow.h"
#include "Kit/ScreenFit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <string>

#include "ManagedDisplay.h"
#include "RealInput.h"
#include "ScreenshotSupport.h"
#include "SecondRun.h"

// What the tests of keys and clicks on a desktop share: a second run of this
// program on a display of its own with openbox (`marker` tells the second run
// that it is one), the application laid out as at launch, and the keyboard
// and mouse of that display.

// The whole screen, window frames included, as `prefix`-`name`-WxH.png, when
// pictures are asked for.
inline void shootScreen(const QString& prefix, const QString& name)
{
    if (shotFolder().isEmpty())
        return;
    QTest::qWait(200);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QString file = QStringLiteral("%1-%2-%3x%4.png")
                             .arg(prefix, name)
                             .arg(screen->geometry().width())
                             .arg(screen->geometry().height());
    EXPECT_TRUE(screen->grabWindow(0).save(QDir(shotFolder()).filePath(file)));
}

inline void runOnDesktop(const char* marker, QSize size, const QString& inner, int timeoutMs = 120000)
{
    ManagedDisplay display(size);
    ASSERT_TRUE(display.failure().isEmpty()) << display.failure().toStdString();
    expectPassesInSecondRun(marker, inner, display.environment(), timeoutMs);
}

// Whether `window` comes up as the window with the keyboard.
inline bool becomesActive(QWidget* window)
{
    return window && QTest::qWaitFor([&] { return window->isVisible() && window->isActiveWindow(); }, 10000);
}

// The second run's desktop: the application as it looks and lays out at
// launch, and the keyboard and mouse of the display.
struct Desktop {
    Desktop() { new ScreenFit(qApp); }
    AppliedAppearance appearance;
    RealInput input;
};

// Whether the main window comes up as the window with the keyboard.
inline bool launches(MainWindow& window)
{
    window.show();
    window.raise();
    window.activateWindow();
    return becomesActive(&window);
}

// What keeps the control with the keyboard out of the user's sight, or ""
// when all of it shows: a scroll area around it whose viewport does not hold
// its whole rectangle, or the window's edge.
inline std::string keyboardOutOfSight()
{
    const QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return "nothing has the keyboard";
    const QWidget* window = focused->window();
    const QRect inWindow(focused->mapTo(window, QPoint()), focused->size());
    for (const QWidget* part = focused->parentWidget(); part && part != window; part = part->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(part);
        if (!area || !area->viewport()->isAncestorOf(focused))
            continue;
        const QRect viewport(area->viewport()->mapTo(window, QPoint()), area->viewport()->size());
        if (!viewport.contains(inWindow))
            return QStringLiteral("%1 \"%2\" shows %3,%4 %5 x %6 of its rectangle at %7,%8 %9 x %10")
                .arg(QString::fromLatin1(area->metaObject()->className()), area->objectName())
                .arg(viewport.x())
                .arg(viewport.y())
                .arg(viewport.width())
                .arg(viewport.height())
                .arg(inWindow.x())
                .arg(inWindow.y())
                .arg(inWindow.width())
                .arg(inWindow.height())
                .toStdString();
    }
    if (!window->rect().contains(inWindow))
        return "it lies past the window's edge";
    return {};
}

// The control with the keyboard, as a failure names it: its class, its
// object name and, for a button, its text or tip.
inline std::string focusDescription()
{
    const QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return "nothing";
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(focused))
        text = button->text().isEmpty() ? button->toolTip() : button->text();
    return QStringLiteral("%1 \"%2\" %3")
        .arg(QString::fromLatin1(focused->metaObject()->className()), focused->objectName(), text)
        .toStdString();
}
