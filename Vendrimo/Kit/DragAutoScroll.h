#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QTimer>

class QAbstractScrollArea;

// Scrolls an area while a drag is held near one of its ends, so that what
// lies beyond (a column off the screen, the cards below the fold) can be
// reached by dragging, at any window size. The nearer the pointer is to the
// end, the faster it goes; it keeps going while the pointer is still, as
// drags send no moves then, and stops when the drag moves away, leaves or drops.
class DragAutoScroll : public QObject {
    Q_OBJECT
public:
    // How close to an end the drag has to come, and the most a tick scrolls.
    static constexpr int edge = 48;
    static constexpr int fastestStep = 24;
    static constexpr int tickMilliseconds = 16;

    DragAutoScroll(QAbstractScrollArea& area, Qt::Orientation orientation);

    // Where the drag is now, in the coordinates of the area's viewport.
    void dragMovedTo(QPoint position);
    void stop();
    bool isScrolling() const { return m_timer.isActive(); }

    // Pixels a tick scrolls with the pointer `distance` from the end it is
    // near: from fastestStep at the end itself down to 2 at `edge`; 0 farther.
    static int stepAt(int distance);

private:
    void tick();

    QAbstractScrollArea& m_area;
    Qt::Orientation m_orientation;
    QTimer m_timer;
    // A late tick (a busy machine) scrolls as far as the time it took, so the
    // speed stays what the pointer asks for.
    QElapsedTimer m_sinceTick;
    int m_step = 0; // signed: towards the start or the end
};
