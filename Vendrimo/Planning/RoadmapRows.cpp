/*
 * Turns a left press and release on the same row into one signal, looking rows up in the scene
 * shifted by sceneTop.
 */
#include "Planning/RoadmapRows.h"

#include <QMouseEvent>

#include <utility>

RoadmapRows::RoadmapRows(QWidget* parent) : QWidget(parent) {}

std::optional<RoadmapSceneItem> RoadmapRows::itemAt(double y) const
{
    return m_scene ? m_scene->itemAt(y + sceneTop()) : std::nullopt;
}

void RoadmapRows::mousePressEvent(QMouseEvent* event)
{
    const auto item = event->button() == Qt::LeftButton ? itemAt(event->position().y()) : std::nullopt;
    m_pressedRow = item ? item->row : -1;
}

void RoadmapRows::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before any check, so a release of whichever button ends the press.
    const int pressed = std::exchange(m_pressedRow, -1);
    if (event->button() != Qt::LeftButton || pressed < 0)
        return;
    // The item holds its own id, which stays valid if a slot replaces the scene.
    const auto item = itemAt(event->position().y());
    if (!item || item->row != pressed)
        return;
    if (item->isEpic)
        emit epicClicked(item->id);
    else
        emit milestoneClicked(item->id);
}
