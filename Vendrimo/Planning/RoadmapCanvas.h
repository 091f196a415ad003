#pragma once

#include "Planning/RoadmapRows.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <limits>
#include <utility>
#include <vector>

// The roadmap's timeline: month and week ticks in the header, one row per
// dated epic (track, progress, outline, due marker, captions, forecast band),
// one row per milestone (a flag and its captions), the "waits for" arrows
// above the rows and the line of today. It paints only what the exposed
// rectangle shows, found by row index and day arithmetic, so a scroll frame
// costs the same on a range of fifty years as on one of a month.
//
// It reads the scene its view owns and keeps nothing of its own; a click on a
// row asks for its epic or milestone, the arrows take no clicks.
class RoadmapCanvas : public RoadmapRows {
    Q_OBJECT
public:
    explicit RoadmapCanvas(QWidget* parent = nullptr);

    // The scene outlives the canvas or is replaced before it goes.
    void setScene(const RoadmapScene* scene);

    // Where the parts of a row are drawn, in canvas coordinates: the epic's
    // bar (empty without an end), its forecast band (empty without one) and
    // a milestone's flag.
    QRectF barRect(int row) const;
    QRectF bandRect(int row) const;
    // The texts drawn beside an epic's bar or start mark, and under its band.
    QStringList captionTexts(int row) const;
    QString bandText(int row) const;
    // The texts drawn beside a milestone's flag.
    QStringList milestoneTexts(int milestone) const;

    // The texts of a row (an epic's captions and band text, a milestone's
    // name and detail), each a stack of lines centred at (x, centreY).
    using TextLines = std::vector<std::pair<QString, QFont>>;
    struct TextStack {
        double x = 0;
        double centreY = 0;
        TextLines lines;
    };
    std::vector<TextStack> textStacks(int row) const;
    // Where each line of those texts is drawn. The canvas reaches past the
    // range's end where a text would be cut there.
    std::vector<QRectF> textRects(int row) const;
    // The stretches of today's line between `top` and `bottom`: it breaks
    // off where it would run through a text of the header or of a row.
    std::vector<std::pair<double, double>> todayLine(double top, double bottom) const;

    // The left end of the part in view: the month that began before it keeps
    // its name there, where the scroll would cut it.
    void setVisibleLeft(double x);

    // A text of the header, where it is drawn.
    struct HeaderLabel {
        enum class Kind { month, weekDay, today };
        Kind kind = Kind::month;
        QString text;
        QRectF rect;
    };
    // The header's texts for the stretch from `fromX` to `toX`: the months'
    // names, the weeks' first days and "Today", which outranks a month's
    // name: that moves on past it, and is left out where its month has no
    // room left for it, as it is where it would reach the next month's line
    // or the canvas's end. No two of them overlap; none is cut off.
    std::vector<HeaderLabel> headerLabels(double fromX = 0, double toX = std::numeric_limits<double>::infinity()) const;

    // How many rows the last paint drew: what a scroll frame cost.
    int rowsPainted() const { return m_rowsPainted; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void paintHeader(QPainter& painter, const QRectF& exposed, const std::vector<HeaderLabel>& labels) const;
    HeaderLabel todayLabel() const;
    void paintEpicRow(QPainter& painter, const RoadmapEpicRow& row, double centreY) const;
    void paintMilestoneRow(QPainter& painter, int index, double centreY) const;
    void paintArrow(QPainter& painter, const RoadmapArrow& arrow) const;
    double rowCentre(int row) const;

    double m_visibleLeft = 0;
    mutable int m_rowsPainted = 0;
};
