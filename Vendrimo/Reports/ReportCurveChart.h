#pragma once

#include "Forecast/ForecastInput.h"
#include "Kit/ChartKit.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class QPainter;

// One point of the forecast curve: the smoothed number of simulated runs that
// finished in a week counted from the forecast day.
struct ReportWeekPoint {
    int64_t period = 0;
    double count = 0;

    friend bool operator==(const ReportWeekPoint&, const ReportWeekPoint&) = default;
};

// A dashed rule of the curve chart at a confidence level's number of weeks.
struct ReportLevelMarker {
    int64_t level = 0;
    double period = 0;
    QColor colour;

    friend bool operator==(const ReportLevelMarker&, const ReportLevelMarker&) = default;
};

// How the simulated runs of a "when" forecast spread over the weeks to come:
// a smooth filled curve, with dashed markers at the 50%, 85% and 95% levels
// labelled with their dates. The horizontal axis reads as days.
class ReportCurveChart {
public:
    explicit ReportCurveChart(WhenForecast forecast);

    // The histogram from one week before its first bin to one week after its
    // last, weeks without a bin at 0, smoothed with weights ¼, ½, ¼ (the ends
    // count themselves as their missing neighbour). Empty for no bins.
    static std::vector<ReportWeekPoint> points(const std::vector<HistogramBin>& histogram);
    // 50% green, 85% orange, 95% red, for each level the forecast has weeks for.
    std::vector<ReportLevelMarker> markers() const;
    // From the first point's week to the last; 0 to 1 without points.
    std::pair<double, double> domain() const;

    ChartKit::Chart chart() const;
    void paint(QPainter& painter, const QRectF& rect) const;

private:
    WhenForecast m_forecast;
};
