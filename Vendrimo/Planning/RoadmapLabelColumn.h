#pragma once

#include <QRectF>
#include <QUuid>
#include <QWidget>

struct RoadmapScene;

// The roadmap's label column: under a blank header as high as the canvas's,
// one cell per epic row (its colour, name, longest-chain mark and date range)
// and one per milestone row (its flag, name and day), level with the canvas
// rows. It follows the canvas's vertical scrolling but never its horizontal
// one, and paints only the cells in view. A click on a cell asks for its epic
// or milestone, as a click on the row does.
class RoadmapLabelColumn : public QWidget {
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

signals:
    void epicClicked(const QUuid& epic);
    void milestoneClicked(const QUuid& milestone);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    int rowAt(double y) const;

    const RoadmapScene* m_scene = nullptr;
    int m_offset = 0;
    int m_pressedRow = -1;
};
