#pragma once

#include "Planning/RoadmapRows.h"

#include <QRectF>
#include <QUuid>

// The roadmap's label column: under a blank header as high as the canvas's,
// one cell per epic row (its colour, name, longest-chain mark and date range)
// and one per milestone row (its flag, name and day), level with the canvas
// rows. It follows the canvas's vertical scrolling but never its horizontal
// one, and paints only the cells in view. A click on a cell asks for its epic
// or milestone, as a click on the row does.
class RoadmapLabelColumn : public RoadmapRows {
    Q_OBJECT
public:
    explicit RoadmapLabelColumn(int width, QWidget* parent = nullptr);

    void setScene(const RoadmapScene* scene);
    // The canvas's vertical scroll position.
    void setVerticalOffset(int offset);

    // Where a row's cell is drawn now, in this widget's coordinates.
    QRectF cellRect(int row) const;
    // Where the longest-chain mark of an epic row is drawn; empty without one.
    QRectF chainMarkRect(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    double sceneTop() const override { return m_offset; }

    int m_offset = 0;
};
