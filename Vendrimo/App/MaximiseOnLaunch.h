#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Once per main window: shortly after the window first becomes active it is
// made to fill the free area of its screen (the screen without panels and
// docks), so a first launch does not open in a small box. A full-screen
// window is left alone, and so is a window closed in the meantime.
class MaximiseOnLaunch : public QObject {
    Q_OBJECT
public:
    // Watches `window`, which owns the watcher.
    explicit MaximiseOnLaunch(QWidget* window);

    // How long after activation the window grows, in milliseconds: long
    // enough for the window system to have placed the window first.
    static constexpr int delayMs = 600;

    // Fills the window's screen (or the primary screen) now. Where programs may
    // not place their windows (Wayland) the window is maximised instead.
    static void fillScreen(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleFill();

    QPointer<QWidget> m_window;
    bool m_done = false;
};
