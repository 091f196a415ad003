#pragma once

#include "Kit/PageContent.h"
#include "Kit/StatTile.h"
#include "Reports/ForecastAccuracy.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The page of the forecast accuracy report: for "when" and for "how many"
// forecasts, how often the work met each confidence level, and a table of
// the newest forecasts (ten and eight) with what became of them.
class AccuracyPage : public PageContent {
public:
    static constexpr int64_t whenRows = 10;
    static constexpr int64_t byDateRows = 8;

    explicit AccuracyPage(AccuracyReport report);

    // One tile per row: "85% LEVEL", "75%", "3 of 4 forecasts".
    static std::vector<StatTile> calibrationTiles(const std::vector<CalibrationRow>& rows, const QString& unit);
    // Green when the rate rounds up to the level, orange below.
    static QColor calibrationColour(const CalibrationRow& row);

    struct Cell {
        QString text;
        QColor colour;
    };
    // The cells of the tables' rows as shown, in order.
    std::vector<std::vector<Cell>> whenCells() const;
    std::vector<std::vector<Cell>> byDateCells() const;
    static QColor verdictColour(const WhenVerdict& verdict);
    // "2 older forecasts not shown"; none when every when-outcome is listed.
    std::optional<QString> olderText() const;

    static QString emptyText();
    static QString note();

    double heightFor(double width) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    double layOut(QPainter* painter, const QRectF& rect) const;

    AccuracyReport m_report;
};
