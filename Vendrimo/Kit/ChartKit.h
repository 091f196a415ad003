#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "CivilDate.h"

class QPaintDevice;
class QPainter;

// Charts drawn by our own hand on QPainter, the same on screen and on a PDF
// page. A chart is a value: two scales and a list of marks. layoutChart()
// works out where everything goes (a value tests read); drawChart() paints that
// layout into any rectangle of any painter. Texts are drawn with drawText, so
// a PDF keeps them as text. No model or view class is known here.
namespace ChartKit {

// How values along one direction are placed.
enum class ScaleKind {
    linear,   // numbers
    category, // one band per name, in order; a mark's value is the band's index
    date,     // seconds since 1970; ticks fall on whole UTC days
};

struct Scale {
    ScaleKind kind = ScaleKind::linear;
    // Fixed ends; without them the scale spans its marks (a value scale always
    // includes 0 and is rounded up to a nice tick).
    std::optional<std::pair<double, double>> domain;
    QStringList categories; // category scales only

    // The axis along the scale.
    QString title;
    // About this many values are marked, whatever the span; fewer where their
    // labels would otherwise run into one another.
    int desiredTicks = 5;
    // Counted things (tickets, runs): the ticks fall on whole numbers only.
    bool wholeNumbers = false;
    bool grid = true; // a grid line at each tick
    bool showAxis = true;
    // The label of a tick value; empty text leaves the tick unlabelled. By
    // default numbers are written with six significant digits.
    std::function<QString(double)> label;
    // Values that stand for days (a date scale's, weeks after a day, or the
    // bands of a category scale): the day of a value, invalid where there is
    // none. Such ticks are labelled by `dayText`, every one with its year once
    // the labelled days fall in more than one year, so that a reader places
    // each tick whichever of them are shown, however far apart they are. A date
    // scale without it, or a label of its own, labels the UTC day.
    std::function<QDate(double)> day;
    // How a tick's day is written; by default "5 Oct", or "5 Oct 2026".
    std::function<QString(QDate, bool withYear)> dayText;
};

// Whether labels of these days carry their year: some two of them fall in
// different years, so that a day and month alone would not place them.
bool daysNeedYear(const std::vector<QDate>& days);

// Makes `scale` a category scale of one band per day (weeks by their last day,
// say), named "5 Oct" and labelled by the rule of every axis of days.
void setDayBands(Scale& scale, const std::vector<CivilDate>& days);

// One line of an annotation, in its own font and colour.
struct AnnotationLine {
    QString text;
    QFont font;
    QColor colour;
};

enum class AnnotationPlace {
    top,         // centred above the mark's top end
    topTrailing, // above the mark, its right end at the mark's right end
    topLeading,  // above the mark, its left end at the mark's left end
    trailing,    // right of the mark, vertically centred
};

struct Annotation {
    std::vector<AnnotationLine> lines; // stacked, centred on one another
    AnnotationPlace place = AnnotationPlace::top;
    double spacing = 2; // points between the mark and the text
};

struct BarMark {
    double position = 0; // along the category (or linear) scale of its base
    double value = 0;    // its length along the value scale
    double base = 0;     // where it starts along the value scale
    QColor colour;
    std::optional<Annotation> annotation;
};

enum class Interpolation { straight, smooth };

// A line through points in order, optionally with the area below it filled
// down to `lower` (one value per point; empty is the axis at 0).
struct Series {
    std::vector<QPointF> points;
    std::vector<double> lower;
    QColor colour;
    double lineWidth = 2;   // 0 draws no line
    double areaOpacity = 0; // 0 fills no area
    Interpolation interpolation = Interpolation::straight;
};

struct PointMark {
    QPointF point;
    QColor colour;
    double size = 40; // the symbol's area in square points
};

enum class RuleDirection { vertical, horizontal };

// A line across the whole plot at one value, optionally dashed.
struct RuleMark {
    RuleDirection direction = RuleDirection::vertical;
    double value = 0;
    QColor colour;
    double width = 1;
    std::vector<double> dashes; // on, off, ... in points; empty is solid
    std::optional<Annotation> annotation;
};

struct LegendEntry {
    QString label;
    QColor colour;
};

enum class BarDirection { vertical, horizontal };

struct Chart {
    Scale x;
    Scale y;
    // Bars stand on the x scale and grow along y, or lie on y and grow along x.
    BarDirection barDirection = BarDirection::vertical;
    std::vector<BarMark> bars;
    std::vector<Series> series;
    std::vector<PointMark> points;
    // Drawn last, over everything. A rule's text keeps clear of the points
    // and of the texts of the rules before it: it slides along its rule (to
    // the other side of a level one, the other hand of an upright one), and
    // is left out where no room is left. It keeps clear of the bars where it
    // can, and otherwise stands over one on its halo.
    std::vector<RuleMark> rules;
    std::vector<LegendEntry> legend; // shown below the plot when not empty

    QFont font; // tick labels, axis titles and the legend
    QColor textColour = QColor(0x6B, 0x72, 0x80);
    QColor gridColour = QColor(0xE3, 0xE6, 0xEA);
    double topPadding = 0; // room above the plot, for annotations
    // Drawn around the texts of rules, so that a bar or point under one does
    // not run through its letters; none when invalid.
    QColor textHalo;
};

struct Tick {
    double value = 0;
    double position = 0; // x or y in the chart's coordinates
    QString label;
    QRectF labelRect; // empty when unlabelled, or for a category's band, left out for lack of room
};

struct PlacedText {
    QString text;
    QFont font;
    QColor colour;
    QRectF rect;
};

struct PlacedRule {
    QLineF line;
    std::vector<PlacedText> annotation;
};

struct PlacedBar {
    QRectF rect;
    std::vector<PlacedText> annotation;
};

struct PlacedLegendEntry {
    QRectF swatch;
    PlacedText label;
};

// Where everything of a chart goes inside a rectangle.
struct ChartLayout {
    QRectF bounds;
    QRectF plot;
    std::pair<double, double> xDomain;
    std::pair<double, double> yDomain;
    std::vector<Tick> xTicks;
    std::vector<Tick> yTicks;
    // Across the plot at the ticks of each scale that has a grid.
    std::vector<QLineF> grid;
    std::optional<PlacedText> xTitle;
    std::optional<PlacedText> yTitle; // drawn turned a quarter to the left
    std::vector<PlacedBar> bars;      // in the order of Chart::bars
    std::vector<PlacedRule> rules;    // in the order of Chart::rules
    std::vector<PlacedLegendEntry> legend;

    // Chart coordinates of a value on either scale.
    double xPosition(double value) const;
    double yPosition(double value) const;
};

// Evenly spaced round values (steps of 1, 2, 2.5 or 5 times a power of ten)
// covering lo to hi, about `desired` of them; with `wholeNumbers`, steps of
// at least 1 and never 2.5.
std::vector<double> niceTicks(double lo, double hi, int desired, bool wholeNumbers = false);
// The smallest tick of that spacing at or above `value`.
double niceCeiling(double value, int desired, bool wholeNumbers = false);

// Text measured for `device` (a PDF writer measures differently from the
// screen); null measures for the screen.
ChartLayout layoutChart(const Chart& chart, const QRectF& bounds, const QPaintDevice* device = nullptr);
void drawChart(QPainter& painter, const Chart& chart, const ChartLayout& layout);
// Both in one: lays the chart out for the painter's device and draws it.
void drawChart(QPainter& painter, const Chart& chart, const QRectF& bounds);

} // namespace ChartKit
