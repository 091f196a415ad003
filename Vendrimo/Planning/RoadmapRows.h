#pragma once

#include "Planning/RoadmapScene.h"

#include <QUuid>
#include <QWidget>

#include <optional>

// What the roadmap's canvas and its label column share: the scene they read,
// which their view owns, and a click on a row (pressed and released on the
// same row with the left button), which asks for the row's epic or milestone.
class RoadmapRows : public QWidget {
    Q_OBJECT
public:
    explicit RoadmapRows(QWidget* parent = nullptr);

signals:
    void epicClicked(const QUuid& epic);
    void milestoneClicked(const QUuid& milestone);

protected:
    // The epic or milestone under a y of this widget.
    std::optional<RoadmapSceneItem> itemAt(double y) const;
    // The scene's y of this widget's top: what it is scrolled by.
    virtual double sceneTop() const { return 0; }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    const RoadmapScene* m_scene = nullptr;

private:
    int m_pressedRow = -1;
};
