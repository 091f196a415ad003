/*
 * Scrolls an area on a timer while a drag rests near an end of its viewport. Each dragMovedTo
 * turns the pointer's place into a signed step and starts or stops the timer; tick applies that
 * step until the bar reaches its limit. Nothing here notices a drag that ends, so the owner has to
 * call stop.
 */
#include "Kit/DragAutoScroll.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

DragAutoScroll::DragAutoScroll(QAbstractScrollArea& area, Qt::Orientation orientation)
    : QObject(&area), m_area(area), m_orientation(orientation)
{
    m_timer.setInterval(tickMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &DragAutoScroll::tick);
}

int DragAutoScroll::stepAt(int distance)
{
    if (distance >= edge)
        return 0;
    // Squaring makes the speed build up gently: at distance 24 closeness is 0.5 and the step 24 ×
    // 0.25 = 6, while at 47 the product rounds to 0 and the floor of 2 applies.
    const double closeness = double(edge - std::max(distance, 0)) / edge;
    return std::max(2, int(std::lround(fastestStep * closeness * closeness)));
}

void DragAutoScroll::dragMovedTo(QPoint position)
{
    const bool across = m_orientation == Qt::Horizontal;
    const int along = across ? position.x() : position.y();
    const int length = across ? m_area.viewport()->width() : m_area.viewport()->height();
    // Outside the viewport the drag has left it sideways: nothing to scroll for.
    const int side = across ? position.y() : position.x();
    const int breadth = across ? m_area.viewport()->height() : m_area.viewport()->width();
    const QScrollBar* bar = across ? m_area.horizontalScrollBar() : m_area.verticalScrollBar();
    m_step = 0;
    if (side >= 0 && side < breadth && along >= 0 && along < length) {
        if (const int back = stepAt(along); back > 0 && bar->value() > bar->minimum())
            m_step = -back;
        else if (const int on = stepAt(length - 1 - along); on > 0 && bar->value() < bar->maximum())
            m_step = on;
    }
    if (m_step == 0) {
        m_timer.stop();
    } else if (!m_timer.isActive()) {
        // Restarted only along with the timer: a move during scrolling must not shorten the time
        // the next tick measures.
        m_sinceTick.start();
        m_timer.start();
    }
}

void DragAutoScroll::stop()
{
    m_timer.stop();
    m_step = 0;
}

void DragAutoScroll::tick()
{
    QScrollBar* bar = m_orientation == Qt::Horizontal ? m_area.horizontalScrollBar() : m_area.verticalScrollBar();
    // With a step of 6, a tick after 40 ms scrolls 6 × 40 / 16 = 15 pixels. The upper limit of 64
    // ms keeps a long stall from ending in one big jump.
    const qint64 elapsed = std::clamp<qint64>(m_sinceTick.restart(), tickMilliseconds, 4 * tickMilliseconds);
    bar->setValue(bar->value() + int(m_step * elapsed / tickMilliseconds));
    if (bar->value() == (m_step < 0 ? bar->minimum() : bar->maximum()))
        stop();
}
