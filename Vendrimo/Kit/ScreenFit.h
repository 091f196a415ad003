#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

// Every window and sheet opens inside the free area of its screen, frame and
// title bar included: at its own size where the screen has room, smaller
// where it has not (its content scrolls then), so that no button of it lies
// beyond the screen's edge.

// Where a window asking for `wanted` (its inner area) goes in `room` when the
// window manager adds `frame` around it: the size cut to what the room holds
// less the frame, then moved as little as it takes to lie wholly inside.
QRect fittedGeometry(const QRect& wanted, const QMargins& frame, const QRect& room);

// Fits `window` to the available area of its screen now, lowering its minimum
// (and, for a window of fixed size, its maximum) where the screen is smaller;
// a window not shown yet is only sized, its place is chosen as it shows.
void fitToScreen(QWidget& window);

// Whether the window manager's frame around `window` is known: a window
// manager frames a window some time after it shows, and while it reparents
// the window the platform may report a frame that does not hold the window.
bool isFramed(const QWidget& window);

// Fits every window of the application as it is first shown and whenever it
// is shown again, and once more when its frame becomes known; installed once
// on the application object.
class ScreenFit : public QObject {
public:
    explicit ScreenFit(QObject* application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shown, fitted to a frame guessed from another window, not framed yet.
    std::vector<QPointer<QWidget>> m_unframed;
};
