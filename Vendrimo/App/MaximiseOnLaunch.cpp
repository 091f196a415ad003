/*
 * Grows a window to its screen's free area once, shortly after it first becomes active: an event
 * filter waits for that moment, removes itself and starts a one-shot timer that does the resizing.
 */
#include "App/MaximiseOnLaunch.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

MaximiseOnLaunch::MaximiseOnLaunch(QWidget* window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

bool MaximiseOnLaunch::eventFilter(QObject* watched, QEvent* event)
{
    // A Show event counts too, but either event only while the window is already active; the event
    // itself is still passed on.
    if (!m_done && watched == m_window && (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        && m_window->isActiveWindow()) {
        m_done = true;
        m_window->removeEventFilter(this);
        scheduleFill();
    }
    return QObject::eventFilter(watched, event);
}

void MaximiseOnLaunch::scheduleFill()
{
    QPointer<QWidget> window = m_window;
    QTimer::singleShot(delayMs, this, [window] {
        if (window && window->isVisible())
            fillScreen(window);
    });
}

void MaximiseOnLaunch::fillScreen(QWidget* window)
{
    if (window->windowState() & Qt::WindowFullScreen)
        return;
    QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
        return;
    }
    // The free area holds the window's frame too; the decorations the window
    // manager draws are known once the window is on screen.
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    // setGeometry places the area inside the frame, so the frame's thickness comes off first: a
    // frame at (0, 0) around an inner area at (1, 30) gives margins of 1 left and 30 top.
    const QMargins decorations(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                               frame.bottom() - inner.bottom());
    window->setGeometry(screen->availableGeometry().marginsRemoved(decorations));
}
