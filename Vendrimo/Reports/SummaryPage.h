#pragma once

#include "Kit/PageContent.h"
#include "Kit/StatTile.h"
#include "Reports/ReportData.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

// The first page of the full project report: the ticket counts as tiles, and
// when the remaining work will be done: the dates at each confidence level,
// the chance of the agreed date, the curve and how the forecast was made.
class SummaryPage : public PageContent {
public:
    // `colours` holds one tile colour per level, by position.
    SummaryPage(ReportData data, std::vector<int64_t> levels, std::vector<QColor> colours);

    std::vector<StatTile> countTiles() const;
    // "When will the remaining 10 tickets be done?", counted from the summary.
    QString question() const;
    // One tile for each level the forecast has a date for.
    std::vector<StatTile> levelTiles() const;
    // "Commitment 31 Oct 2026: 72% chance of finishing by then."
    std::optional<QString> commitmentText() const;
    // "Based on 10,000 simulations. 9 of 12 weekly counts are finished work; …"
    static QString methodText(const WhenForecast& forecast);

    static QString noForecastText();
    static QString nothingRemainsText();
    static QString inconclusiveText();

    double heightFor(double width) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    double layOut(QPainter* painter, const QRectF& rect) const;

    ReportData m_data;
    std::vector<int64_t> m_levels;
    std::vector<QColor> m_colours;
};
